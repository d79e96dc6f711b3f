// Preloaded into a program (LD_PRELOAD) to time its start-up from outside, identically for any SDL2 program: it
// wraps a few SDL entry points and writes, to the file named by STARTUP_PROBE_OUTPUT, one "name microseconds" line
// per milestone, the time counted on the monotonic clock from STARTUP_PROBE_EXEC_NS (the moment just before exec).
// The last milestone is the first present whose frame is not all black: read back from the renderer before the
// real present, on a few rows only, so that the probe adds next to nothing to the program's memory. With it comes
// the processor time the program had used by then, all threads together.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <dlfcn.h>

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

void SDL_RenderPresent( SDL_Renderer* renderer )
{
    static const auto real = realFunction<void ( * )( SDL_Renderer* )>( "SDL_RenderPresent" );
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
    }
}
}
