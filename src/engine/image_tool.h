#pragma once

#include <cstdint>
#include <string>

#include "engine/pixel_budget.h"

class ROStreamBuf;
class Sprite;

// The largest width or height of a palette picture; the game's largest pictures are screen-sized (1280 x 1024).
constexpr int32_t MAX_PALETTE_IMAGE_DIMENSION = 8192;

// Decodes one palette picture with per-row spans (an element of an image list) into the sprite, positioned at its
// top-left edge, and its name (all bytes kept). A picture whose four edges are all 0 decodes as an empty sprite.
//
// Layout, little-endian: palette size (16 bits, 1 to 256), transparent count T (16 bits, below the palette size),
// palette (3 bytes red, green, blue per entry), name length (16 bits) and name, image type (8 bits: 4 adds
// alpha nibbles), x1, y1, x2, y2 (32 bits signed, right and bottom exclusive), one line entry per row
// (startX 16 bits signed, endX 16 bits signed, offset 32 bits = span pixels of all rows above), the palette
// indices of every row's span, then for type 4 the alpha nibbles (low nibble first) and, when T > 0, a block of
// (total + 131) / 128 bytes that is skipped. Missing index and alpha bytes read as 0.
//
// False when a rule is broken, the data ends early or the picture's pixels do not fit the budget (taken from it
// before they are allocated); the sprite's contents are then undefined. The form without a budget has a whole
// entry's budget of its own.
[[nodiscard]] bool readPaletteImage( ROStreamBuf& stream, Sprite& sprite, std::string& name, PixelBudget& budget );
[[nodiscard]] bool readPaletteImage( ROStreamBuf& stream, Sprite& sprite, std::string& name );
