#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "datakit/canvas.h"
#include "datakit/font_writer.h"

namespace datakit
{
// Where each glyph starts relative to the pen.
enum class GlyphOrigin
{
    // At the face's own left bearing (never right of the pen's bearing); most glyphs start at x >= 0.
    BEARING,
    // Always left of the pen (x < 0), as the engine expects of its button fonts.
    LEFT_OF_PEN
};

// A bitmap font of code page 1252, character codes 32 to 255.
struct CodePageFont
{
    std::vector<Glyph> glyphs; // glyphs[i] is the character code 32 + i
    int32_t pixelSize{ 0 };
    int32_t baseline{ 0 }; // distance from the row's top to the baseline
};

inline constexpr uint8_t FIRST_FONT_CODE = 32;
inline constexpr int32_t FONT_GLYPH_COUNT = 224;

// The full path of a font file of the system's DejaVu fonts (package fonts-dejavu-core); empty when absent.
std::string findFontFile( const std::string& fileName );

// Renders the codes 32 to 255 (code page 1252, each mapped to its Unicode character) with FreeType at the
// largest pixel size whose glyphs all fit between the top and the bottom of a row of rowHeight pixels.
// Every glyph has pixels (a space is a blank strip as wide as its advance), so the engine's reader takes
// each of them; the advance x + width is the face's advance unless the ink reaches past it.
// Codes that code page 1252 leaves undefined show the replacement character. Empty when FreeType fails.
std::optional<CodePageFont> renderCodePageFont( const std::string& fontPath, int32_t rowHeight, GlyphOrigin origin );

// A text line rendered at the pixel size into a coverage mask as large as its ink, plus a margin;
// baseline receives the baseline's row in the mask. Empty when FreeType fails.
std::optional<Mask> renderTextMask( const std::string& fontPath, int32_t pixelSize, const std::string& text,
                                    int32_t margin, int32_t& baseline );
} // namespace datakit
