#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/image.h"

// The pixel of an image at (x, y); the caller keeps the point inside the image.
inline uint32_t pixelAt( const Image& image, int32_t x, int32_t y )
{
    return image.pixels()[static_cast<size_t>( y ) * image.width() + x];
}
