/*
 * Owns a uniquely named directory for the lifetime of one object, and moves whole files between
 * disk and memory.
 */
#include "support/scoped_temp_directory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

ScopedTempDirectory::ScopedTempDirectory()
{
    // mkdtemp overwrites the six X's in place, so it needs a writable string; the result is stored
    // only once the call has succeeded.
    std::string pattern = ( std::filesystem::temp_directory_path() / "tarnwick-test-XXXXXX" ).string();
    if ( mkdtemp( pattern.data() ) == nullptr ) {
        throw std::runtime_error( "cannot create a temporary directory" );
    }
    _path = pattern;
}

ScopedTempDirectory::~ScopedTempDirectory()
{
    // With an error_code a failed removal is reported rather than thrown, and an exception leaving
    // a destructor would end the test program.
    std::error_code error;
    std::filesystem::remove_all( _path, error );
}

bool writeFileBytes( const std::string& path, const std::vector<uint8_t>& bytes )
{
    std::ofstream file( path, std::ios::binary | std::ios::trunc );
    file.write( reinterpret_cast<const char*>( bytes.data() ), static_cast<std::streamsize>( bytes.size() ) );
    return static_cast<bool>( file );
}

std::vector<uint8_t> readFileBytes( const std::string& path )
{
    // An unreadable file gives an empty vector, just as an empty file does.
    std::ifstream file( path, std::ios::binary );
    return std::vector<uint8_t>( std::istreambuf_iterator<char>( file ), std::istreambuf_iterator<char>() );
}

std::string readFileText( const std::string& path )
{
    std::ifstream file( path, std::ios::binary );
    return std::string( std::istreambuf_iterator<char>( file ), std::istreambuf_iterator<char>() );
}
