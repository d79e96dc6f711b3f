// The floor of any SDL2 game's start-up, for the start-up benchmark: starts audio and video, opens an audio device,
// opens a window of the given size with an accelerated renderer scaled to that logical size and one streaming
// texture, presents one frame of a picture and waits until it is told to quit.
// Arguments: width height.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define SDL_MAIN_HANDLED
#include <SDL.h>

namespace
{
void fillSilence( void* /*userData*/, Uint8* stream, int length )
{
    SDL_memset( stream, 0, static_cast<size_t>( length ) );
}
} // namespace

int main( int argc, char** argv )
{
    SDL_SetMainReady();
    const int width = argc > 2 ? std::atoi( argv[1] ) : 800;
    const int height = argc > 2 ? std::atoi( argv[2] ) : 600;
    if ( width < 1 || height < 1 ) {
        std::fprintf( stderr, "usage: %s width height\n", argv[0] );
        return 2;
    }

    if ( SDL_Init( SDL_INIT_AUDIO | SDL_INIT_VIDEO ) != 0 ) {
        std::fprintf( stderr, "SDL_Init: %s\n", SDL_GetError() );
        return 1;
    }

    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 2048;
    wanted.callback = fillSilence;
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID audio = SDL_OpenAudioDevice( nullptr, 0, &wanted, &obtained, 0 );
    if ( audio != 0 ) {
        SDL_PauseAudioDevice( audio, 0 );
    }

    SDL_Window* window = SDL_CreateWindow( "bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                           SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE );
    SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer( window, -1, SDL_RENDERER_ACCELERATED ) : nullptr;
    if ( renderer == nullptr ) {
        std::fprintf( stderr, "window or renderer: %s\n", SDL_GetError() );
        SDL_Quit();
        return 1;
    }
    SDL_RenderSetLogicalSize( renderer, width, height );
    SDL_Texture* texture =
        SDL_CreateTexture( renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, width, height );
    if ( texture == nullptr ) {
        std::fprintf( stderr, "texture: %s\n", SDL_GetError() );
        SDL_Quit();
        return 1;
    }

    void* pixels = nullptr;
    int pitch = 0;
    if ( SDL_LockTexture( texture, nullptr, &pixels, &pitch ) == 0 ) {
        for ( int y = 0; y < height; ++y ) {
            uint32_t* row = reinterpret_cast<uint32_t*>( static_cast<uint8_t*>( pixels ) + y * pitch );
            for ( int x = 0; x < width; ++x ) {
                row[x] = 0xFF000000u | static_cast<uint32_t>( ( x ^ y ) & 0xFF ) << 8 | 0x40u;
            }
        }
        SDL_UnlockTexture( texture );
    }

    SDL_RenderClear( renderer );
    SDL_RenderCopy( renderer, texture, nullptr, nullptr );
    SDL_RenderPresent( renderer );

    // SIGTERM arrives as a quit event.
    SDL_Event event;
    while ( SDL_WaitEvent( &event ) != 0 ) {
        if ( event.type == SDL_QUIT ) {
            break;
        }
    }

    SDL_DestroyTexture( texture );
    SDL_DestroyRenderer( renderer );
    SDL_DestroyWindow( window );
    if ( audio != 0 ) {
        SDL_CloseAudioDevice( audio );
    }
    SDL_Quit();
    return 0;
}
