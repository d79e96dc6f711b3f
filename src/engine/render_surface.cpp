/*
 * Turns images into 32-bit SDL surfaces and copies their pixels into surfaces that already exist.
 * Creating a surface goes through createImageSurface, which allocates it and then hands the whole
 * image area to copyImageToSurface, the one place where pixels are written. The caller owns a
 * returned surface through its SurfacePtr, and a null one means that nothing was made.
 */
#include "engine/render_surface.h"

#include <cstring>
#include <string>

#include <SDL.h>

#include "engine/check.h"
#include "engine/logging.h"
#include "engine/sdl_failure.h"

SurfacePtr BaseSDLRenderer::generateIconSurface( const Image& image )
{
    if ( !ENGINE_CHECK( !image.empty() ) ) {
        return nullptr;
    }

    return createImageSurface( image, "BaseSDLRenderer::generateIconSurface" );
}

SurfacePtr BaseSDLRenderer::createImageSurface( const Image& image, const char* operation )
{
    // The masks put red in the lowest byte of a pixel's value and alpha in the highest: opaque red
    // is 0xFF0000FF.
    SurfacePtr surface(
        SDL_CreateRGBSurface( 0, image.width(), image.height(), 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000 ) );
    if ( !surface ) {
        logError( operation, "Failed to create a surface of " + std::to_string( image.width() ) + " x " +
                                 std::to_string( image.height() ) + " size for cursor. The error: " + SDL_GetError() );
        return nullptr;
    }

    copyImageToSurface( image, surface.get(), { 0, 0, image.width(), image.height() } );
    return surface;
}

void BaseSDLRenderer::copyImageToSurface( const Image& image, SDL_Surface* surface, const Rect& roi )
{
    if ( !ENGINE_CHECK( surface != nullptr && !image.empty() ) ) {
        return;
    }
    if ( surface->format->BitsPerPixel != 32 ) {
        return;
    }
    // Rows are written one image width apart: a smaller surface would be overrun.
    if ( !ENGINE_CHECK( surface->w == image.width() && surface->h >= image.height() &&
                        surface->pitch == static_cast<int>( image.width() * sizeof( uint32_t ) ) ) ) {
        return;
    }

    bool isLocked = false;
    if ( SDL_MUSTLOCK( surface ) ) {
        const int code = SDL_LockSurface( surface );
        if ( code != 0 ) {
            // The pixels of a surface that must be locked are not there to write to.
            logError( "BaseSDLRenderer::copyImageToSurface", "Failed to lock surface" + describeSdlFailure( code ) );
            return;
        }
        isLocked = true;
    }

    auto* target = static_cast<uint32_t*>( surface->pixels );
    const size_t imageWidth = static_cast<size_t>( image.width() );

    if ( roi.width == image.width() && roi.height == image.height() ) {
        // One block will do because the pitch check above has ruled out padding between the rows.
        std::memcpy( target, image.pixels(), imageWidth * image.height() * sizeof( uint32_t ) );
    } else {
        // The area must lie inside the image, as nothing here clips it. In an image 64 wide, an
        // area at x 2, y 3 starts at pixel 3 * 64 + 2 = 194.
        const uint32_t* source = image.pixels() + static_cast<size_t>( roi.y ) * imageWidth + roi.x;
        const size_t rowBytes = static_cast<size_t>( roi.width ) * sizeof( uint32_t );
        for ( int32_t row = 0; row < roi.height; ++row ) {
            std::memcpy( target, source, rowBytes );
            source += imageWidth;
            target += imageWidth;
        }
    }

    if ( isLocked ) {
        SDL_UnlockSurface( surface );
    }
}
