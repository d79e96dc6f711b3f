#include "support/temp_directory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

TempDirectory::TempDirectory()
{
    std::string pattern = ( std::filesystem::temp_directory_path() / "tarnwick-test-XXXXXX" ).string();
    if ( mkdtemp( pattern.data() ) != nullptr ) {
        _path = pattern;
    }
}

TempDirectory::~TempDirectory()
{
    if ( !_path.empty() ) {
        std::error_code error;
        std::filesystem::remove_all( _path, error );
    }
}

std::string TempDirectory::file( const std::string& name ) const
{
    return ( std::filesystem::path( _path ) / name ).string();
}

std::string readTextFile( const std::string& path )
{
    std::ifstream stream( path, std::ios::binary );
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

void writeTextFile( const std::string& path, const std::string& text )
{
    std::ofstream stream( path, std::ios::binary | std::ios::trunc );
    stream << text;
}
