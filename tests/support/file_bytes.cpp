/*
 * Reads and writes whole files in binary mode, reporting failure through the return value alone.
 */
#include "support/file_bytes.h"

#include <fstream>
#include <iterator>

bool writeFileBytes( const std::string& path, const std::vector<uint8_t>& bytes )
{
    std::ofstream file( path, std::ios::binary | std::ios::trunc );
    file.write( reinterpret_cast<const char*>( bytes.data() ), static_cast<std::streamsize>( bytes.size() ) );
    return static_cast<bool>( file );
}

std::vector<uint8_t> readFileBytes( const std::string& path )
{
    // A file that cannot be opened yields no characters, so the result is empty.
    std::ifstream file( path, std::ios::binary );
    return std::vector<uint8_t>( std::istreambuf_iterator<char>( file ), std::istreambuf_iterator<char>() );
}
