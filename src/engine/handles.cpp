#include "engine/handles.h"

#include <SDL.h>
#include <SDL_mixer.h>

// unique_ptr calls a deleter only for a handle that is not null.

namespace
{
// Quitting SDL destroys every window, renderer, texture and cursor and closes every controller; a handle held by a
// process-wide object that outlives it must not be released twice.
bool isVideoRunning()
{
    return SDL_WasInit( SDL_INIT_VIDEO ) != 0;
}
} // namespace

void HandleDeleter::operator()( SDL_Cursor* cursor ) const
{
    if ( isVideoRunning() ) {
        SDL_FreeCursor( cursor );
    }
}

void HandleDeleter::operator()( SDL_Renderer* renderer ) const
{
    if ( isVideoRunning() ) {
        SDL_DestroyRenderer( renderer );
    }
}

void HandleDeleter::operator()( SDL_RWops* stream ) const
{
    SDL_RWclose( stream );
}

void HandleDeleter::operator()( SDL_Surface* surface ) const
{
    SDL_FreeSurface( surface );
}

void HandleDeleter::operator()( SDL_Texture* texture ) const
{
    if ( isVideoRunning() ) {
        SDL_DestroyTexture( texture );
    }
}

void HandleDeleter::operator()( SDL_Window* window ) const
{
    if ( isVideoRunning() ) {
        SDL_DestroyWindow( window );
    }
}

void HandleDeleter::operator()( _SDL_GameController* controller ) const
{
    if ( SDL_WasInit( SDL_INIT_GAMECONTROLLER ) != 0 ) {
        SDL_GameControllerClose( controller );
    }
}

void HandleDeleter::operator()( Mix_Chunk* chunk ) const
{
    Mix_FreeChunk( chunk );
}

void HandleDeleter::operator()( _Mix_Music* music ) const
{
    Mix_FreeMusic( music );
}

void HandleDeleter::operator()( std::FILE* file ) const
{
    std::fclose( file );
}

void HandleDeleter::operator()( char* text ) const
{
    SDL_free( text );
}
