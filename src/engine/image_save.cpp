#include <cstring>
#include <memory>

#include <SDL.h>

#include "engine/handles.h"
#include "engine/image.h"

bool save( const Image& image, const std::string& path )
{
    if ( image.empty() ) {
        return false;
    }

    // Red and blue masks swapped against the pixel layout: the file holds byte 0 as blue and byte 2 as red.
    const SurfacePtr surface(
        SDL_CreateRGBSurface( 0, image.width(), image.height(), 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000 ) );
    if ( !surface ) {
        return false;
    }

    const size_t rowBytes = static_cast<size_t>( image.width() ) * sizeof( uint32_t );
    if ( static_cast<size_t>( surface->pitch ) == rowBytes ) {
        std::memcpy( surface->pixels, image.pixels(), rowBytes * image.height() );
    } else {
        for ( int32_t row = 0; row < image.height(); ++row ) {
            std::memcpy( static_cast<uint8_t*>( surface->pixels ) + static_cast<size_t>( row ) * surface->pitch,
                         image.pixels() + static_cast<size_t>( row ) * image.width(), rowBytes );
        }
    }

    SDL_RWops* file = SDL_RWFromFile( path.c_str(), "wb" );
    if ( file == nullptr ) {
        return false;
    }

    // SDL closes the file.
    return SDL_SaveBMP_RW( surface.get(), file, 1 ) == 0;
}
