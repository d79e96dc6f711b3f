#pragma once

#include "engine/geometry.h"
#include "engine/handles.h"
#include "engine/image.h"

// Helpers shared by the SDL back end and the SDL cursor: SDL surfaces in the pixel layout of images.
class BaseSDLRenderer
{
public:
    // A 32-bit surface with the image's pixels and alpha; none for an empty image or when SDL fails.
    static SurfacePtr generateIconSurface( const Image& image );

    // The same for an image known to have pixels; a failure is logged under the operation's name.
    static SurfacePtr createImageSurface( const Image& image, const char* operation );

    // Copies the area roi of the image into a 32-bit surface as wide as the image. A whole-image area goes in one
    // block; otherwise the rows of roi are packed from the top of the surface, one image width apart.
    static void copyImageToSurface( const Image& image, SDL_Surface* surface, const Rect& roi );
};
