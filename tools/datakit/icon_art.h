#pragma once

#include <cstdint>
#include <vector>

#include "datakit/canvas.h"

namespace datakit
{
inline constexpr int32_t ICON_MIN_SIZE = 16;
inline constexpr int32_t ICON_MAX_SIZE = 1024;

// The engine's icon, size x size pixels: the menu's crest (a red shield with a gold tower) on a rounded tile of
// evening sky over dark hills, with a gold rim. The corners outside the tile are transparent.
Canvas paintIcon( int32_t size );

// Red, green, blue and alpha bytes of the canvas, row by row, alpha straight (not premultiplied).
std::vector<uint8_t> toRgbaBytes( const Canvas& canvas );
} // namespace datakit
