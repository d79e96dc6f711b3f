#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "datakit/field_marks.h"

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

// A "font." entry whose glyphs are the character codes firstCode, firstCode + 1, ...; the three header bytes
// that readers skip hold unusedBytes. Empty when there are more than 255 glyphs, a size is negative, a mask does not
// match its size, or a glyph without pixels is not the last one (readers take such a glyph's coverage as all the
// bytes left).
// With marks, the start of each field (format, firstCharacter, unused, glyphCount, then glyph<k>.width, .height,
// .x, .y and .coverage) is added.
std::vector<uint8_t> writeFont( uint8_t firstCode, const std::vector<Glyph>& glyphs,
                                const std::array<uint8_t, 3>& unusedBytes = {}, FieldMarks* marks = nullptr );
} // namespace datakit
