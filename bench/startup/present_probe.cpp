// Preloaded into a program (LD_PRELOAD) to time its start-up from outside, identically for any SDL2 program: it
// wraps a few SDL entry points and writes, to the file named by STARTUP_PROBE_OUTPUT, one "name microseconds" line
// per milestone, the time counted on the monotonic clock from STARTUP_PROBE_EXEC_NS (the moment just before exec).
// The last milestone is the first present whose frame is not all black: read back from the renderer before the
// real present, on a few rows only, so that the probe adds next to nothing to the program's memory. With it comes
// the processor time the program had used by then, all threads together.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <SDL.h>

namespace
{
constexpr int SAMPLED_ROWS = 16;
constexpr int MAX_ROW_WIDTH = 8192;

uint32_t rowPixels[MAX_ROW_WIDTH];
bool isNonBlackSeen = false;
int presentCount = 0;

int64_t microsecondsSinceExec()
{
    timespec now{};
    clock_gettime( CLOCK_MONOTONIC, &now );
    const char* start = std::getenv( "STARTUP_PROBE_EXEC_NS" );
    const int64_t startNs = start != nullptr ? std::strtoll( start, nullptr, 10 ) : 0;
    const int64_t nowNs = static_cast<int64_t>( now.tv_sec ) * 1000000000 + now.tv_nsec;
    return ( nowNs - startNs ) / 1000;
}

// The processor time of all the program's threads so far: unlike the time since exec, it hardly grows when other
// programs load the machine.
int64_t processorMicroseconds()
{
    timespec used{};
    clock_gettime( CLOCK_PROCESS_CPUTIME_ID, &used );
    return static_cast<int64_t>( used.tv_sec ) * 1000000 + used.tv_nsec / 1000;
}

// Appended and closed at once: the program may be ended at any moment after its first frame.
void record( const char* milestone, const int64_t elapsed )
{
    const char* path = std::getenv( "STARTUP_PROBE_OUTPUT" );
    if ( path == nullptr ) {
        return;
    }
    FILE* file = std::fopen( path, "a" );
    if ( file == nullptr ) {
        return;
    }
    std::fprintf( file, "%s %lld\n", milestone, static_cast<long long>( elapsed ) );
    std::fclose( file );
}

void record( const char* milestone )
{
    record( milestone, microsecondsSinceExec() );
}

// The processor time of each of the program's threads so far, summed by thread name ("thread-NAME microseconds"):
// where the time goes besides the main thread, such as the renderer's and the audio device's threads.
void recordThreadTimes()
{
    DIR* tasks = opendir( "/proc/self/task" );
    if ( tasks == nullptr ) {
        return;
    }
    std::map<std::string, int64_t> byName;
    while ( const dirent* task = readdir( tasks ) ) {
        if ( task->d_name[0] == '.' ) {
            continue;
        }
        const std::string folder = std::string( "/proc/self/task/" ) + task->d_name;
        char name[64] = {};
        long long runNs = 0;
        FILE* comm = std::fopen( ( folder + "/comm" ).c_str(), "r" );
        if ( comm != nullptr ) {
            if ( std::fgets( name, sizeof( name ), comm ) != nullptr ) {
                name[std::strcspn( name, "\n" )] = '\0';
            }
            std::fclose( comm );
        }
        FILE* schedstat = std::fopen( ( folder + "/schedstat" ).c_str(), "r" );
        if ( schedstat != nullptr ) {
            if ( std::fscanf( schedstat, "%lld", &runNs ) != 1 ) {
                runNs = 0;
            }
            std::fclose( schedstat );
        }
        // Numbered threads of one kind (a renderer's workers) count together.
        std::string kind = name;
        while ( !kind.empty() && ( ( kind.back() >= '0' && kind.back() <= '9' ) || kind.back() == '-' ) ) {
            kind.pop_back();
        }
        byName[std::strcmp( task->d_name, std::to_string( getpid() ).c_str() ) == 0 ? "main" : kind] += runNs / 1000;
    }
    closedir( tasks );
    for ( const auto& [kind, microseconds] : byName ) {
        record( ( "thread-" + kind ).c_str(), microseconds );
    }
}

template <typename Function>
Function realFunction( const char* name )
{
    return reinterpret_cast<Function>( dlsym( RTLD_NEXT, name ) );
}

bool isFrameNonBlack( SDL_Renderer* renderer )
{
    int width = 0;
    int height = 0;
    if ( SDL_GetRendererOutputSize( renderer, &width, &height ) != 0 || width < 1 || height < 1 ) {
        return false;
    }
    if ( width > MAX_ROW_WIDTH ) {
        width = MAX_ROW_WIDTH;
    }
    for ( int row = 0; row < SAMPLED_ROWS; ++row ) {
        const SDL_Rect line{ 0, height * ( 2 * row + 1 ) / ( 2 * SAMPLED_ROWS ), width, 1 };
        if ( SDL_RenderReadPixels( renderer, &line, SDL_PIXELFORMAT_ARGB8888, rowPixels,
                                   static_cast<int>( sizeof( rowPixels ) ) ) != 0 ) {
            return false;
        }
        for ( int x = 0; x < width; ++x ) {
            if ( ( rowPixels[x] & 0x00FFFFFF ) != 0 ) {
                return true;
            }
        }
    }
    return false;
}

// Runs once the program's libraries are loaded, before its own static initialisation ends.
__attribute__( ( constructor ) ) void recordLoaded()
{
    record( "libraries-loaded" );
}
} // namespace

extern "C" {
int SDL_Init( Uint32 flags )
{
    static const auto real = realFunction<int ( * )( Uint32 )>( "SDL_Init" );
    // What a program does before it starts SDL is its own.
    record( "sdl-init-called" );
    const int result = real( flags );
    record( "sdl-initialised" );
    return result;
}

SDL_AudioDeviceID SDL_OpenAudioDevice( const char* device, int isCapture, const SDL_AudioSpec* desired,
                                       SDL_AudioSpec* obtained, int allowedChanges )
{
    static const auto real =
        realFunction<SDL_AudioDeviceID ( * )( const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int )>(
            "SDL_OpenAudioDevice" );
    const SDL_AudioDeviceID id = real( device, isCapture, desired, obtained, allowedChanges );
    record( "audio-opened" );
    return id;
}

SDL_Window* SDL_CreateWindow( const char* title, int x, int y, int w, int h, Uint32 flags )
{
    static const auto real =
        realFunction<SDL_Window* (*)( const char*, int, int, int, int, Uint32 )>( "SDL_CreateWindow" );
    SDL_Window* window = real( title, x, y, w, h, flags );
    record( "window-created" );
    return window;
}

SDL_Renderer* SDL_CreateRenderer( SDL_Window* window, int index, Uint32 flags )
{
    static const auto real = realFunction<SDL_Renderer* (*)( SDL_Window*, int, Uint32 )>( "SDL_CreateRenderer" );
    SDL_Renderer* renderer = real( window, index, flags );
    record( "renderer-created" );
    return renderer;
}

SDL_Texture* SDL_CreateTexture( SDL_Renderer* renderer, Uint32 format, int access, int w, int h )
{
    static const auto real =
        realFunction<SDL_Texture* (*)( SDL_Renderer*, Uint32, int, int, int )>( "SDL_CreateTexture" );
    SDL_Texture* texture = real( renderer, format, access, w, h );
    record( "texture-created" );
    return texture;
}

// The program's first draw call marks the end of its own work on the first frame; what follows until the present is
// the renderer's.
int SDL_RenderCopy( SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect* target )
{
    static const auto real =
        realFunction<int ( * )( SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect* )>( "SDL_RenderCopy" );
    static bool isFirst = true;
    if ( isFirst ) {
        isFirst = false;
        record( "first-draw" );
    }
    return real( renderer, texture, source, target );
}

void SDL_RenderPresent( SDL_Renderer* renderer )
{
    static const auto real = realFunction<void ( * )( SDL_Renderer* )>( "SDL_RenderPresent" );
    if ( presentCount == 0 ) {
        record( "first-present-called" );
    }
    const bool isFirstNonBlack = !isNonBlackSeen && isFrameNonBlack( renderer );
    real( renderer );
    if ( isNonBlackSeen ) {
        return;
    }
    ++presentCount;
    if ( presentCount == 1 ) {
        record( "first-present" );
    }
    if ( isFirstNonBlack ) {
        isNonBlackSeen = true;
        record( "first-non-black-present" );
        record( "processor-time-at-first-non-black-present", processorMicroseconds() );
        recordThreadTimes();
        // For profiles of the start-up alone.
        if ( std::getenv( "STARTUP_PROBE_EXIT_AT_FIRST_FRAME" ) != nullptr ) {
            _exit( 0 );
        }
    }
}
}
