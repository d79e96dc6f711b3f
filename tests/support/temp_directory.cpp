/*
 * Owns a temporary directory, and reads and writes text files with exact control over their line
 * ends. The streams are opened in binary mode, so line ends change only in readTextLines and
 * withSystemLineEnds.
 */
#include "support/temp_directory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

TempDirectory::TempDirectory()
{
    std::string pattern = ( std::filesystem::temp_directory_path() / "tarnwick-test-XXXXXX" ).string();
    // On failure the path stays empty and nothing is thrown; the destructor then has nothing to
    // remove.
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
    // An absolute name would replace the directory instead of being joined to it.
    return ( std::filesystem::path( _path ) / name ).string();
}

std::string readTextFile( const std::string& path )
{
    std::ifstream stream( path, std::ios::binary );
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

std::string readTextLines( const std::string& path )
{
    const std::string bytes = readTextFile( path );
    std::string text;
    text.reserve( bytes.size() );
    for ( size_t i = 0; i < bytes.size(); ++i ) {
        // A carriage return goes only when a newline follows directly: "a\r\nb\rc" becomes
        // "a\nb\rc", and one at the very end stays.
        if ( !( bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ) ) {
            text += bytes[i];
        }
    }
    return text;
}

std::string withSystemLineEnds( const std::string& text )
{
#if defined( _WIN32 )
    std::string result;
    for ( const char character : text ) {
        if ( character == '\n' ) {
            result += '\r';
        }
        result += character;
    }
    return result;
#else
    return text;
#endif
}

void writeTextFile( const std::string& path, const std::string& text )
{
    std::ofstream stream( path, std::ios::binary | std::ios::trunc );
    stream << text;
}
