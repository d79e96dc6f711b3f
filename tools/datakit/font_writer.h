#pragma once

#include <cstdint>
#include <vector>

namespace datakit
{
// One glyph as stored: its coverage mask (row-major, one byte per pixel) and its offset from the pen
// position (x) and from the top of the text row (y). The engine advances the pen by x + width.
struct Glyph
{
    int32_t width{ 0 };
    int32_t height{ 0 };
    int32_t x{ 0 };
    int32_t y{ 0 };
    std::vector<uint8_t> coverage;
};

// A "font." entry whose glyphs are the character codes firstCode, firstCode + 1, ...
// Empty when there are more than 255 glyphs, a size is negative or a mask does not match its size.
// The engine accepts a glyph without pixels only as the last one.
std::vector<uint8_t> writeFont( uint8_t firstCode, const std::vector<Glyph>& glyphs );
} // namespace datakit
