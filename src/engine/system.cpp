#include "engine/system.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

#if defined( _WIN32 )
#include <io.h>
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>
#include <emscripten/threading.h>
#include <pthread.h>
#endif

#if defined( __GLIBC__ )
#include <malloc.h>
#endif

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

#if defined( _WIN32 )
// Text in the given code page to wide characters; false for input that is not valid in it.
bool toWideCharacters( const std::string& text, const UINT codePage, std::wstring& wide )
{
    const int size =
        MultiByteToWideChar( codePage, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>( text.size() ), nullptr, 0 );
    if ( size <= 0 ) {
        return false;
    }

    wide.resize( static_cast<size_t>( size ) );
    return MultiByteToWideChar( codePage, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>( text.size() ),
                                wide.data(), size ) == size;
}

// Wide characters to the given code page; false when a character has no exact form there. The ANSI code page
// neither substitutes a look-alike (best fit) nor the default character: either would silently change a name.
bool fromWideCharacters( const std::wstring& wide, const UINT codePage, std::string& text )
{
    const bool isUtf8 = ( codePage == CP_UTF8 );
    const DWORD flags = isUtf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefaultCharacter = FALSE;
    BOOL* usedDefault = isUtf8 ? nullptr : &usedDefaultCharacter;

    const int size = WideCharToMultiByte( codePage, flags, wide.data(), static_cast<int>( wide.size() ), nullptr, 0,
                                          nullptr, usedDefault );
    if ( size <= 0 || usedDefaultCharacter ) {
        return false;
    }

    text.resize( static_cast<size_t>( size ) );
    return WideCharToMultiByte( codePage, flags, wide.data(), static_cast<int>( wide.size() ), text.data(), size,
                                nullptr, usedDefault ) == size &&
           !usedDefaultCharacter;
}

// The variable's value as the process's environment holds it, in wide characters: as the parent process passed it
// or as it was set since, not the C library's copy, which may have been made from the narrow environment with
// look-alike substitutes. False when the variable is not set.
bool readWideEnvironmentValue( const char* name, std::wstring& value )
{
    std::wstring wideName;
    const std::string nameText( name );
    if ( nameText.empty() || !toWideCharacters( nameText, CP_ACP, wideName ) ) {
        return false;
    }

    value.assign( 256, L'\0' );
    while ( true ) {
        SetLastError( ERROR_SUCCESS );
        const DWORD length =
            GetEnvironmentVariableW( wideName.c_str(), value.data(), static_cast<DWORD>( value.size() ) );
        if ( length == 0 ) {
            // Nothing copied: the variable is not set, or its value is empty.
            const bool isSet = ( GetLastError() != ERROR_ENVVAR_NOT_FOUND );
            value.clear();
            return isSet;
        }
        if ( length < value.size() ) {
            value.resize( length );
            return true;
        }
        // The buffer was too small: the length asked for counts the terminating zero. The value may change in
        // between, so the call is made again.
        value.assign( length, L'\0' );
    }
}

bool convertThroughWideCharacters( const std::string& text, const CodePageDirection direction, std::string& result )
{
    const bool toUtf8 = ( direction == CodePageDirection::LOCAL_TO_UTF8 );
    std::wstring wide;
    return toWideCharacters( text, toUtf8 ? CP_ACP : CP_UTF8, wide ) &&
           fromWideCharacters( wide, toUtf8 ? CP_UTF8 : CP_ACP, result );
}
#endif

// Paths are local-code-page strings outside and the platform's native path type inside.
std::filesystem::path toNativePath( const std::string& path )
{
#if defined( _WIN32 )
    // Every byte sequence of a single-byte ANSI code page is valid; a broken multi-byte one names nothing.
    std::wstring wide;
    if ( !path.empty() && toWideCharacters( path, CP_ACP, wide ) ) {
        return std::filesystem::path( wide );
    }
    return {};
#else
    return std::filesystem::path( path );
#endif
}

std::string fromNativePath( const std::filesystem::path& path )
{
#if defined( _WIN32 )
    // Wide characters to UTF-8, then to the ANSI code page.
    std::string utf8;
    if ( path.empty() || !fromWideCharacters( path.native(), CP_UTF8, utf8 ) ) {
        return {};
    }
    return convertCodePage( utf8, CodePageDirection::UTF8_TO_LOCAL );
#else
    return path.string();
#endif
}

// Makes the file's contents reach the disk before it replaces another.
bool flushToDisk( std::FILE* file )
{
#if defined( _WIN32 )
    return _commit( _fileno( file ) ) == 0;
#else
    return fsync( fileno( file ) ) == 0;
#endif
}

// Replaces the target by the source in one step.
bool replaceFile( const std::string& source, const std::string& target )
{
#if defined( _WIN32 )
    const std::filesystem::path sourcePath = toNativePath( source );
    const std::filesystem::path targetPath = toNativePath( target );
    return !sourcePath.empty() && !targetPath.empty() &&
           MoveFileExW( sourcePath.c_str(), targetPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH ) !=
               0;
#else
    std::error_code error;
    std::filesystem::rename( source, target, error );
    return !error;
#endif
}

void ( *fileReplaceObserver )( FileReplaceStep step, const std::string& path ) = nullptr;

void reportStep( const FileReplaceStep step, const std::string& path )
{
    if ( fileReplaceObserver != nullptr ) {
        fileReplaceObserver( step, path );
    }
}

// The text with its lines ended as the system's text files end them: a carriage return before every newline on
// Windows (one already there is kept), the text itself elsewhere.
std::string withSystemLineEnds( const std::string& text )
{
#if defined( _WIN32 )
    std::string result;
    result.reserve( text.size() + text.size() / 16 );
    for ( size_t i = 0; i < text.size(); ++i ) {
        if ( text[i] == '\n' && ( i == 0 || text[i - 1] != '\r' ) ) {
            result += '\r';
        }
        result += text[i];
    }
    return result;
#else
    return text;
#endif
}

// Writes the temporary file of the target path, with the system's line ends.
bool writeWholeFile( const std::string& path, const std::string& text, const std::string& targetPath )
{
    const std::string contents = withSystemLineEnds( text );
    FilePtr file( std::fopen( path.c_str(), "wb" ) );
    if ( file == nullptr ) {
        return false;
    }
    reportStep( FileReplaceStep::TEMPORARY_OPENED, targetPath );

    if ( !contents.empty() && std::fwrite( contents.data(), 1, contents.size(), file.get() ) != contents.size() ) {
        return false;
    }
    reportStep( FileReplaceStep::CONTENTS_WRITTEN, targetPath );

    // Data still in the buffer can fail to reach the disk: every step must report success.
    if ( std::fflush( file.get() ) != 0 || !flushToDisk( file.get() ) ) {
        return false;
    }
    reportStep( FileReplaceStep::CONTENTS_SYNCED, targetPath );

    if ( std::fclose( file.release() ) != 0 ) {
        return false;
    }
    reportStep( FileReplaceStep::TEMPORARY_CLOSED, targetPath );
    return true;
}

// In a browser the per-user files live in memory and the page copies them to the browser's own storage; a file
// that was just saved is handed over at once, so that it outlives the tab. Elsewhere the file is on disk already.
void keepSavedFile()
{
#ifdef __EMSCRIPTEN__
    // clang-format off
    MAIN_THREAD_ASYNC_EM_ASM( { if ( Module[ "onUserFileSaved" ] ) Module[ "onUserFileSaved" ](); } );
    // clang-format on
#endif
}
} // namespace

#ifdef __EMSCRIPTEN__
// The input the engine reads is handed to SDL by the browser's event listeners, which run only while the engine
// waits. Listeners of the capture phase on the window see every such event before SDL's own do; each wakes the
// waiting engine from a task of its own, so that SDL has queued the event by then. Installed at the first wait.
// clang-format off
EM_ASYNC_JS( void, waitForPageInput, ( int limitMs ), {
    let idle = Module[ "engineIdle" ];
    if ( !idle ) {
        idle = Module[ "engineIdle" ] = { wake: null, waits: 0 };
        const wakeSoon = () => {
            const wake = idle.wake;
            if ( wake ) {
                setTimeout( wake, 0 );
            }
        };
        const types = [ "keydown", "keyup", "keypress", "mousedown", "mouseup", "mousemove", "wheel", "mouseenter",
                        "mouseleave", "touchstart", "touchmove", "touchend", "touchcancel", "focus", "blur", "resize",
                        "fullscreenchange", "visibilitychange", "pointerlockchange" ];
        for ( const type of types ) {
            window.addEventListener( type, wakeSoon, { capture: true, passive: true } );
        }
        // The page wakes the engine after input that it makes itself.
        Module[ "wakeEngine" ] = wakeSoon;
    }
    idle.waits += 1;
    await new Promise( ( resolve ) => {
        const done = () => {
            if ( idle.wake === done ) {
                idle.wake = null;
                clearTimeout( timer );
                resolve();
            }
        };
        const timer = setTimeout( done, limitMs );
        idle.wake = done;
    } );
} );
// clang-format on
#endif

#ifdef __EMSCRIPTEN__
namespace
{
// Settles a change of the page's full screen from the engine's loop (see watchPageFullScreen).
void settlePageFullScreen( bool hasWaited );
} // namespace
#endif

void pauseIdleLoop( const int32_t waitLimitMs )
{
#ifdef __EMSCRIPTEN__
    if ( SDL_HasEvents( SDL_FIRSTEVENT, SDL_LASTEVENT ) ) {
        settlePageFullScreen( false );
        return;
    }
    const int32_t longestWaitMs = 1000;
    waitForPageInput( waitLimitMs < 0 ? longestWaitMs : std::min( waitLimitMs, longestWaitMs ) );
    settlePageFullScreen( true );
#else
    static_cast<void>( waitLimitMs );
    SDL_Delay( 1 );
#endif
}

void prepareWorkerThread()
{
#ifdef __EMSCRIPTEN__
    pthread_setcancelstate( PTHREAD_CANCEL_DISABLE, nullptr );
#endif
}

bool areWorkersOnMainThread()
{
#ifdef __EMSCRIPTEN__
    // The browser build's objects are linked twice: with threads, and without them.
    return emscripten_has_threading_support() == 0;
#else
    return false;
#endif
}

long callFromEventLoop( void ( *run )( void* ), void* argument )
{
#ifdef __EMSCRIPTEN__
    return emscripten_set_timeout( run, 0, argument );
#else
    static_cast<void>( run );
    static_cast<void>( argument );
    return 0;
#endif
}

void cancelCallFromEventLoop( const long handle )
{
#ifdef __EMSCRIPTEN__
    emscripten_clear_timeout( handle );
#else
    static_cast<void>( handle );
#endif
}

uint32_t getPlatformWindowFlags()
{
#ifdef __EMSCRIPTEN__
    return SDL_WINDOW_ALLOW_HIGHDPI;
#else
    return 0;
#endif
}

bool canFullScreenChangeDisplayMode()
{
#ifdef __EMSCRIPTEN__
    return false;
#else
    return true;
#endif
}

bool isSoftwareRendererFallbackAllowed()
{
#ifdef __EMSCRIPTEN__
    return true;
#else
    return false;
#endif
}

#ifdef __EMSCRIPTEN__
namespace
{
void ( *pageFullScreenToggle )() = nullptr;
void ( *pageFullScreenSettle )() = nullptr;
bool isPageFullScreenSettleDue = false;

// Both run while the engine's loop waits for input (see waitForPageInput): nothing that waits itself, such as saving
// a file (a file's sync waits for the browser's storage), may run here; the loop settles the change when it wakes.
EM_BOOL onPageFullScreenControl( int /* eventType */, const EmscriptenMouseEvent* /* event */, void* /* data */ )
{
    if ( pageFullScreenToggle != nullptr ) {
        pageFullScreenToggle();
        isPageFullScreenSettleDue = true;
    }
    return EM_FALSE;
}

EM_BOOL onPageFullScreenChange( int /* eventType */, const EmscriptenFullscreenChangeEvent* /* event */,
                                void* /* data */ )
{
    isPageFullScreenSettleDue = true;
    return EM_FALSE;
}

// Whether the page left its game-alone view by itself (at the player's Escape) since the last call.
// clang-format off
EM_JS( int, takePageGameAloneChange, (), {
    const changed = Module[ "gameAloneChanged" ] === true;
    Module[ "gameAloneChanged" ] = false;
    return changed ? 1 : 0;
} );

EM_JS( int, showGameAloneOnPageJs, ( int alone ), {
    if ( document.fullscreenEnabled || document.webkitFullscreenEnabled || !Module[ "showGameAlone" ] ) {
        return 0;
    }
    Module[ "showGameAlone" ]( alone !== 0 );
    return 1;
} );

EM_JS( int, isGameAloneOnPageJs, (), {
    return document.documentElement.classList.contains( "game-only" ) ? 1 : 0;
} );
// clang-format on

void settlePageFullScreen( const bool hasWaited )
{
    if ( pageFullScreenSettle == nullptr ) {
        return;
    }
    const bool isPageChanged = hasWaited && takePageGameAloneChange() != 0;
    if ( isPageFullScreenSettleDue || isPageChanged ) {
        isPageFullScreenSettleDue = false;
        pageFullScreenSettle();
    }
}
} // namespace
#endif

void watchPageFullScreen( void ( *toggle )(), void ( *settle )() )
{
#ifdef __EMSCRIPTEN__
    pageFullScreenToggle = toggle;
    pageFullScreenSettle = settle;
    // A click is an event in which the browser grants the full screen.
    emscripten_set_click_callback( "#fullscreen", nullptr, EM_FALSE, &onPageFullScreenControl );
    emscripten_set_fullscreenchange_callback( EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE,
                                              &onPageFullScreenChange );
#else
    static_cast<void>( toggle );
    static_cast<void>( settle );
#endif
}

bool showGameAloneOnPage( const bool alone )
{
#ifdef __EMSCRIPTEN__
    return showGameAloneOnPageJs( alone ? 1 : 0 ) != 0;
#else
    static_cast<void>( alone );
    return false;
#endif
}

bool isGameAloneOnPage()
{
#ifdef __EMSCRIPTEN__
    return isGameAloneOnPageJs() != 0;
#else
    return false;
#endif
}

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

std::optional<std::string> getEnvironmentValue( const char* name )
{
#if defined( _WIN32 )
    std::wstring wide;
    if ( !readWideEnvironmentValue( name, wide ) ) {
        return std::nullopt;
    }
    // To the ANSI code page without best-fit look-alikes or the default character, as every text is.
    std::string local;
    if ( !wide.empty() && !fromWideCharacters( wide, CP_ACP, local ) ) {
        return std::nullopt;
    }
    return local;
#else
    const char* value = std::getenv( name );
    return value != nullptr ? std::optional<std::string>( value ) : std::nullopt;
#endif
}

bool isEnvironmentValueRefused( const char* name )
{
#if defined( _WIN32 )
    std::wstring wide;
    std::string local;
    return readWideEnvironmentValue( name, wide ) && !wide.empty() && !fromWideCharacters( wide, CP_ACP, local );
#else
    static_cast<void>( name );
    return false;
#endif
}

std::string getUserDirectory( const std::string& appName )
{
    if ( const std::optional<std::string> home = getEnvironmentValue( "HOME" ) ) {
        return concatPath( *home, "." + appName );
    }

    if ( const std::optional<std::string> appData = getEnvironmentValue( "APPDATA" ) ) {
        return concatPath( *appData, appName );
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
    return fromNativePath( toNativePath( left ) / toNativePath( right ) );
}

std::string getParentDirectory( const std::string& path )
{
    return fromNativePath( toNativePath( path ).parent_path() );
}

bool createDirectories( const std::string& path )
{
    if ( path.empty() ) {
        return false;
    }

    std::error_code error;
    return std::filesystem::create_directories( toNativePath( path ), error );
}

bool isDirectory( const std::string& path )
{
    if ( path.empty() ) {
        return false;
    }

    std::error_code error;
    return std::filesystem::is_directory( toNativePath( path ), error );
}

bool isRegularFile( const std::string& path )
{
    if ( path.empty() ) {
        return false;
    }

    std::error_code error;
    return std::filesystem::is_regular_file( toNativePath( path ), error );
}

void listFilesBySuffix( const std::string& directory, const std::string& suffix, std::vector<std::string>& files )
{
    if ( directory.empty() ) {
        return;
    }

    for ( const std::filesystem::directory_entry& entry :
          std::filesystem::directory_iterator( toNativePath( directory ) ) ) {
        std::error_code error;
        if ( !entry.is_regular_file( error ) ) {
            continue;
        }

        const std::string name = fromNativePath( entry.path().filename() );
        if ( suffix.empty() || endsWithIgnoringCase( name, suffix ) ) {
            files.emplace_back( fromNativePath( entry.path() ) );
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

    if ( !replaceFile( temporaryPath, path ) ) {
        std::remove( temporaryPath.c_str() );
        return false;
    }
    reportStep( FileReplaceStep::RENAMED, path );

    keepSavedFile();
    return true;
}

void setFileReplaceObserver( void ( *observer )( FileReplaceStep step, const std::string& path ) )
{
    fileReplaceObserver = observer;
}

std::string convertCodePage( const std::string& text, CodePageDirection direction )
{
    if ( !ENGINE_CHECK( direction == CodePageDirection::LOCAL_TO_UTF8 ||
                        direction == CodePageDirection::UTF8_TO_LOCAL ) ) {
        return text;
    }

#if defined( _WIN32 )
    if ( text.empty() ) {
        return {};
    }

    // The same titles and names are converted over and over.
    thread_local std::map<CodePageDirection, std::map<std::string, std::string>> cache;
    std::map<std::string, std::string>& entries = cache[direction];
    const auto found = entries.find( text );
    if ( found != entries.end() ) {
        return found->second;
    }

    // A text that cannot be converted stays as it is, also for the next lookup.
    std::string& converted = entries.emplace( text, text ).first->second;
    if ( text.size() >= static_cast<size_t>( INT_MAX ) ) {
        return converted;
    }

    std::string result;
    if ( convertThroughWideCharacters( text, direction, result ) && !result.empty() ) {
        converted = std::move( result );
    }
    return converted;
#else
    // The local code page is UTF-8 here, so both directions are the identity.
    return text;
#endif
}

tm getLocalTime( time_t time )
{
    tm result;
    std::memset( &result, 0, sizeof( result ) );

#if defined( _WIN32 )
    const bool converted = ( localtime_s( &result, &time ) == 0 );
#else
    const bool converted = ( localtime_r( &time, &result ) != nullptr );
#endif
    if ( !ENGINE_CHECK( converted ) ) {
        std::memset( &result, 0, sizeof( result ) );
    }

    return result;
}

void returnLargeFreedBlocksAtOnce()
{
#if defined( __GLIBC__ )
    // A fixed threshold also stops the allocator from raising it to the size of each large block freed (a decoded
    // picture of a whole frame), after which blocks of that size would come from the heap and stay resident.
    mallopt( M_MMAP_THRESHOLD, 128 * 1024 );
#endif
}

void prepareBlockForWriting( void* data, const size_t size )
{
#if defined( __linux__ ) && defined( MADV_POPULATE_WRITE )
    constexpr size_t smallestPreparedSize = 256 * 1024;
    if ( data == nullptr || size < smallestPreparedSize ) {
        return;
    }
    const long pageSize = sysconf( _SC_PAGESIZE );
    if ( pageSize <= 0 ) {
        return;
    }
    const uintptr_t pageMask = ~( static_cast<uintptr_t>( pageSize ) - 1 );
    const uintptr_t begin = ( reinterpret_cast<uintptr_t>( data ) + static_cast<uintptr_t>( pageSize ) - 1 ) & pageMask;
    const uintptr_t end = ( reinterpret_cast<uintptr_t>( data ) + size ) & pageMask;
    // Kernels before 5.14 refuse the request; the pages then come one fault at a time, as without it.
    static_cast<void>( madvise( reinterpret_cast<void*>( begin ), end - begin, MADV_POPULATE_WRITE ) );
#else
    static_cast<void>( data );
    static_cast<void>( size );
#endif
}

std::vector<uint8_t> makeZeroedBytes( const size_t size )
{
    std::vector<uint8_t> bytes;
    bytes.reserve( size );
    prepareBlockForWriting( bytes.data(), size );
    bytes.resize( size );
    return bytes;
}

void releaseFreeMemory()
{
#if defined( __GLIBC__ )
    malloc_trim( 0 );
#endif
}
