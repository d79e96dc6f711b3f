/*
 * Reads and writes whole files in binary mode, reporting failure through the return value alone.
 */
#include "datakit/file_io.h"

#include <fstream>
#include <iterator>

namespace datakit
{
bool writeBinaryFile( const std::string& path, const std::vector<uint8_t>& bytes )
{
    std::ofstream file( path, std::ios::binary | std::ios::trunc );
    if ( !file ) {
        return false;
    }
    file.write( reinterpret_cast<const char*>( bytes.data() ), static_cast<std::streamsize>( bytes.size() ) );
    // Closing flushes what is still buffered, so a disk that fills up at the end shows in the
    // state tested next.
    file.close();
    return static_cast<bool>( file );
}

bool readBinaryFile( const std::string& path, std::vector<uint8_t>& bytes )
{
    std::ifstream file( path, std::ios::binary );
    if ( !file ) {
        return false;
    }
    bytes.assign( std::istreambuf_iterator<char>( file ), std::istreambuf_iterator<char>() );
    return !file.bad();
}
} // namespace datakit
