#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tarnwick/game/game_assets.h"

// A small font for text tests, stored under every font entry of the catalogue. It holds the codes 33 to 126
// (the codes 127 and up lie beyond it). Glyph pixels are black; the coverage of column c and row r is
// 255 - 40 c - 5 r, so a glyph blended over white shows 40 c + 5 r in each colour byte.
namespace syntheticfont
{
inline constexpr uint8_t FIRST_CODE = 33;
inline constexpr uint8_t LAST_CODE = 126;

// Most glyphs: 5 x 7 at (0, 2), advance 5.
inline constexpr int32_t WIDTH = 5;
inline constexpr int32_t HEIGHT = 7;
inline constexpr int32_t TOP = 2;

// Exceptions: "j" starts 2 left of the pen (advance 3), "-" is 3 wide, "." 2 wide, "?" 6 wide, "W" 20 wide
// and fully covered, "T" reaches the row's top (y 0, height 9), "g" reaches down (y 4, height 9), "|" is
// 3 x 12 at (0, 0).
int32_t advance( uint8_t code );
int32_t glyphX( uint8_t code );
int32_t glyphY( uint8_t code );
int32_t glyphWidth( uint8_t code );
int32_t glyphHeight( uint8_t code );

// The coverage byte of a pixel of the glyph.
uint8_t coverage( uint8_t code, int32_t column, int32_t row );

// Stored damaged, so that the small size's variant 2 has no glyphs.
inline constexpr tarnwick::ImageId DAMAGED_FONT = tarnwick::ImageId::FONT_PROSE_ANTIQUE_18;

// The font entry (before compression). With glyphsLeftOfPen every glyph starts one pixel further left, as the
// button fonts must.
std::vector<uint8_t> fontEntry( bool glyphsLeftOfPen );

// Writes the game's two archives into directory/data: the main one holds the font under every font entry
// (DAMAGED_FONT's damaged) and nothing else, the music one a single unrelated entry. False when a file cannot be
// written.
bool writeDataDirectory( const std::string& directory );
} // namespace syntheticfont
