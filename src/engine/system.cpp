#include "engine/system.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

#include <unistd.h>

#include <SDL.h>

#include "engine/check.h"
#include "engine/handles.h"
#include "engine/tools.h"

namespace
{
using DirectoryCache = std::map<std::string, std::string>;

std::string getCachedDirectory( DirectoryCache& cache, const std::string& appName )
{
    const auto found = cache.find( appName );
    if ( found != cache.end() ) {
        return found->second;
    }

    return cache.emplace( appName, getUserDirectory( appName ) ).first->second;
}

void ( *fileReplaceObserver )( FileReplaceStep step, const std::string& path ) = nullptr;

void reportStep( const FileReplaceStep step, const std::string& path )
{
    if ( fileReplaceObserver != nullptr ) {
        fileReplaceObserver( step, path );
    }
}

// Writes the temporary file of the target path.
bool writeWholeFile( const std::string& path, const std::string& contents, const std::string& targetPath )
{
    FilePtr file( std::fopen( path.c_str(), "w" ) );
    if ( file == nullptr ) {
        return false;
    }
    reportStep( FileReplaceStep::TEMPORARY_OPENED, targetPath );

    if ( !contents.empty() && std::fwrite( contents.data(), 1, contents.size(), file.get() ) != contents.size() ) {
        return false;
    }
    reportStep( FileReplaceStep::CONTENTS_WRITTEN, targetPath );

    // Data still in the buffer can fail to reach the disk: every step must report success.
    if ( std::fflush( file.get() ) != 0 || fsync( fileno( file.get() ) ) != 0 ) {
        return false;
    }
    reportStep( FileReplaceStep::CONTENTS_SYNCED, targetPath );

    if ( std::fclose( file.release() ) != 0 ) {
        return false;
    }
    reportStep( FileReplaceStep::TEMPORARY_CLOSED, targetPath );
    return true;
}
} // namespace

std::string getConfigDirectory( const std::string& appName )
{
    thread_local DirectoryCache cache;
    return getCachedDirectory( cache, appName );
}

std::string getDataDirectory( const std::string& appName )
{
    thread_local DirectoryCache cache;
    return getCachedDirectory( cache, appName );
}

std::string getUserDirectory( const std::string& appName )
{
    if ( const char* home = std::getenv( "HOME" ); home != nullptr ) {
        return concatPath( home, "." + appName );
    }

    if ( const char* appData = std::getenv( "APPDATA" ); appData != nullptr ) {
        return concatPath( appData, appName );
    }

    const std::string appNameUtf8 = convertCodePage( appName, CodePageDirection::LOCAL_TO_UTF8 );
    const SdlTextPtr path( SDL_GetPrefPath( "", appNameUtf8.c_str() ) );
    if ( path == nullptr ) {
        return {};
    }

    return convertCodePage( path.get(), CodePageDirection::UTF8_TO_LOCAL );
}

std::string concatPath( const std::string& left, const std::string& right )
{
    return ( std::filesystem::path( left ) / std::filesystem::path( right ) ).string();
}

bool createDirectories( const std::string& path )
{
    std::error_code error;
    return std::filesystem::create_directories( path, error );
}

bool isDirectory( const std::string& path )
{
    if ( path.empty() ) {
        return false;
    }

    std::error_code error;
    return std::filesystem::is_directory( path, error );
}

bool isRegularFile( const std::string& path )
{
    if ( path.empty() ) {
        return false;
    }

    std::error_code error;
    return std::filesystem::is_regular_file( path, error );
}

void listFilesBySuffix( const std::string& directory, const std::string& suffix, std::vector<std::string>& files )
{
    if ( directory.empty() ) {
        return;
    }

    for ( const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator( directory ) ) {
        std::error_code error;
        if ( !entry.is_regular_file( error ) ) {
            continue;
        }

        const std::string name = entry.path().filename().string();
        if ( suffix.empty() || endsWithIgnoringCase( name, suffix ) ) {
            files.emplace_back( entry.path().string() );
        }
    }
}

bool replaceFileContents( const std::string& path, const std::string& contents )
{
    if ( path.empty() ) {
        return false;
    }

    const std::string temporaryPath = path + ".tmp";
    if ( !writeWholeFile( temporaryPath, contents, path ) ) {
        std::remove( temporaryPath.c_str() );
        return false;
    }

    std::error_code error;
    std::filesystem::rename( temporaryPath, path, error );
    if ( error ) {
        std::remove( temporaryPath.c_str() );
        return false;
    }
    reportStep( FileReplaceStep::RENAMED, path );

    return true;
}

void setFileReplaceObserver( void ( *observer )( FileReplaceStep step, const std::string& path ) )
{
    fileReplaceObserver = observer;
}

std::string convertCodePage( const std::string& text, CodePageDirection direction )
{
    // The local code page is UTF-8 on the systems this engine targets, so both directions are the identity.
    ENGINE_CHECK( direction == CodePageDirection::LOCAL_TO_UTF8 || direction == CodePageDirection::UTF8_TO_LOCAL );
    return text;
}

tm getLocalTime( time_t time )
{
    tm result;
    std::memset( &result, 0, sizeof( result ) );

    if ( !ENGINE_CHECK( localtime_r( &time, &result ) != nullptr ) ) {
        std::memset( &result, 0, sizeof( result ) );
    }

    return result;
}
