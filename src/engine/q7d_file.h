#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/pixel_budget.h"

class ROStreamBuf;

// Decoders of the ".q7d" blocks stored (gzip-compressed) in the resource archives. The kind of a block is told by
// the start of its entry name. All integers are little-endian. No decoder throws or logs: bad data gives false or
// an empty result.
//
// Raw bitmap ("bitmap_raw."): format (16 bits, 1), reserved (16 bits, 0), height (32), width (32), data size (32,
//   the number of bytes that follow), then red, green, blue per pixel, row by row. Pixels get alpha 0.
// Image list ("layers.", "animation."): count (16 bits, at least 1), then count palette pictures
//   (readPaletteImage in engine/image_tool.h).
// Font ("font."): format (16 bits, 1), first character code F (8), 3 unused bytes, glyph count G (8), then G glyphs:
//   width (32), height (32), x (32 signed), y (32 signed), width x height coverage bytes. The block must end after
//   the last glyph. Sprite c is character c: F empty sprites come first. Glyph pixels are black with the coverage
//   as alpha.
// Sound ("sound."): type (16 bits). Type 1: 17 unused bytes, then a complete audio file. Any other type: 2 unused
//   bytes, channels (8), sample rate (32), 4 unused bytes, block align (16), then 8-bit samples.
// Actor sequence ("actor_sequence."): 2 unused bytes, version (16); when the version is above 2 a count C (16) and
//   4 x C unused bytes; then an image list and a trailer that is not used.

// What an entry holds, told by the start of its name.
enum class EntryKind
{
    BITMAP_RAW,     // "bitmap_raw."
    LAYERS,         // "layers."
    ANIMATION,      // "animation."
    FONT,           // "font."
    SOUND,          // "sound."
    ACTOR_SEQUENCE, // "actor_sequence."
    OTHER
};

EntryKind getEntryKind( const std::string& name );
// Whether decodeImages decodes entries of this kind.
bool isPictureKind( EntryKind kind );

// The sprites of a picture, animation or font entry; empty for other names, empty bytes or bad data, and for an
// entry whose pictures hold more than MAX_ENTRY_PIXELS together (then the budget passed in is exceeded).
// The name must not be empty.
[[nodiscard]] std::vector<Sprite> decodeImages( const std::string& name, const std::vector<uint8_t>& bytes );
[[nodiscard]] std::vector<Sprite> decodeImages( const std::string& name, const std::vector<uint8_t>& bytes,
                                                PixelBudget& budget );

// The decoders of one entry's pictures take every picture's pixels from the budget before allocating them.
// Appends one sprite at (0, 0).
[[nodiscard]] bool readBitmapRaw( ROStreamBuf& stream, std::vector<Sprite>& sprites, PixelBudget& budget );
// Appends count sprites; the pictures' names are dropped.
[[nodiscard]] bool readImageList( ROStreamBuf& stream, std::vector<Sprite>& sprites, PixelBudget& budget );
// Appends F empty sprites and G glyphs.
[[nodiscard]] bool readFont( ROStreamBuf& stream, std::vector<Sprite>& sprites, PixelBudget& budget );
[[nodiscard]] bool readGlyph( ROStreamBuf& stream, Sprite& sprite, PixelBudget& budget );

// A complete audio file for a "sound." entry (raw samples become a RIFF WAVE file); empty for other names, empty
// bytes or bad data. The name must not be empty.
[[nodiscard]] std::vector<uint8_t> decodeSound( const std::string& name, const std::vector<uint8_t>& bytes );
// Appends the audio file to out. False when the header is cut short, when the samples or the byte rate (sample
// rate x block align) do not fit the WAVE header's 32-bit fields.
[[nodiscard]] bool readSound( ROStreamBuf& stream, std::vector<uint8_t>& out );

// Appends the frames of an actor sequence.
[[nodiscard]] bool readActorSequence( ROStreamBuf& stream, std::vector<Sprite>& sprites, PixelBudget& budget );

// Whether a "layers." or "actor_sequence." entry decodes; true for empty bytes and for every other name.
[[nodiscard]] bool checkEntry( const std::string& name, const std::vector<uint8_t>& bytes );
[[nodiscard]] bool checkEntry( const std::string& name, const std::vector<uint8_t>& bytes, PixelBudget& budget );
