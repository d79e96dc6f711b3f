#pragma once

#include <cstdio>
#include <memory>

// Owning pointers for the C handles of SDL, SDL_mixer and the C library: each is released by its library's own
// function when the pointer goes, so no early return leaks one. Null handles are never passed to the libraries.

struct SDL_Cursor;
struct SDL_Renderer;
struct SDL_RWops;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
struct _SDL_GameController;
struct Mix_Chunk;
struct _Mix_Music;

struct HandleDeleter
{
    void operator()( SDL_Cursor* cursor ) const;
    void operator()( SDL_Renderer* renderer ) const;
    void operator()( SDL_RWops* stream ) const;
    void operator()( SDL_Surface* surface ) const;
    void operator()( SDL_Texture* texture ) const;
    void operator()( SDL_Window* window ) const;
    void operator()( _SDL_GameController* controller ) const;
    void operator()( Mix_Chunk* chunk ) const;
    void operator()( _Mix_Music* music ) const;
    // A close that can fail (data still buffered for writing) must be done by hand: fclose( file.release() ).
    void operator()( std::FILE* file ) const;
    // Text allocated by SDL.
    void operator()( char* text ) const;
};

using CursorPtr = std::unique_ptr<SDL_Cursor, HandleDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, HandleDeleter>;
using RWopsPtr = std::unique_ptr<SDL_RWops, HandleDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, HandleDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, HandleDeleter>;
using WindowPtr = std::unique_ptr<SDL_Window, HandleDeleter>;
using GameControllerPtr = std::unique_ptr<_SDL_GameController, HandleDeleter>;
using ChunkPtr = std::unique_ptr<Mix_Chunk, HandleDeleter>;
using MusicPtr = std::unique_ptr<_Mix_Music, HandleDeleter>;
using FilePtr = std::unique_ptr<std::FILE, HandleDeleter>;
using SdlTextPtr = std::unique_ptr<char, HandleDeleter>;
