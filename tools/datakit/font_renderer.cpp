/*
 * Turns a font file into coverage masks with FreeType, either as a set of code page glyphs fitted
 * to a row height or as one line of text. Both paths open the face, set its pixel size and copy
 * each rendered character, because FreeType reuses a single glyph slot. The ink is measured
 * against the baseline over the whole set before anything is placed, since the baseline's row
 * depends on the highest glyph. Placing also turns FreeType's upward heights into rows counted
 * downward.
 */
#include "datakit/font_renderer.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
const char* const FONT_DIRECTORIES[] = { "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu",
                                         "/usr/share/fonts/TTF", "/usr/local/share/fonts" };

constexpr uint32_t REPLACEMENT_CHARACTER = 0xFFFD;

// Code page 1252 differs from Latin-1 only in 0x80 to 0x9F; 0 marks the five undefined codes.
const uint16_t CODE_PAGE_1252_HIGH_CONTROLS[32] = { 0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178 };

// Code 0x80 becomes 0x20AC, 0x81 finds a 0 in the table and becomes 0xFFFD, and 0xE9 lies outside
// the table's range and stays as it is.
uint32_t toUnicode( uint8_t code )
{
    if ( code >= 0x80 && code < 0xA0 ) {
        const uint32_t mapped = CODE_PAGE_1252_HIGH_CONTROLS[code - 0x80];
        return mapped != 0 ? mapped : REPLACEMENT_CHARACTER;
    }
    return code;
}

struct LibraryDeleter
{
    void operator()( FT_Library library ) const { FT_Done_FreeType( library ); }
};

struct FaceDeleter
{
    void operator()( FT_Face face ) const { FT_Done_Face( face ); }
};

using LibraryPointer = std::unique_ptr<FT_LibraryRec_, LibraryDeleter>;
using FacePointer = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

// The order of the members matters: they are destroyed in reverse, so the face goes before its
// library. FT_Done_FreeType also frees the faces still open, and the face's deleter would then
// free it a second time.
struct OpenFace
{
    LibraryPointer library;
    FacePointer face;
};

std::optional<OpenFace> openFace( const std::string& fontPath )
{
    FT_Library rawLibrary = nullptr;
    if ( FT_Init_FreeType( &rawLibrary ) != 0 ) {
        return std::nullopt;
    }
    OpenFace result;
    // Owned from here on, so that the library is released when the face does not open.
    result.library.reset( rawLibrary );
    FT_Face rawFace = nullptr;
    if ( FT_New_Face( rawLibrary, fontPath.c_str(), 0, &rawFace ) != 0 ) {
        return std::nullopt;
    }
    result.face.reset( rawFace );
    return result;
}

// One rendered character before it is placed in the row.
struct RenderedGlyph
{
    int32_t left{ 0 };
    int32_t top{ 0 };
    int32_t advance{ 0 };
    int32_t width{ 0 };
    int32_t rows{ 0 };
    std::vector<uint8_t> coverage;
};

bool renderCharacter( FT_Face face, uint32_t character, RenderedGlyph& glyph )
{
    // A character that the face lacks is no failure: FreeType then renders the face's
    // missing-glyph shape.
    if ( FT_Load_Char( face, character, FT_LOAD_RENDER ) != 0 ) {
        return false;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // The pixel mode matters only when there are rows to copy, so a blank glyph such as a space
    // passes in any mode.
    if ( bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0 ) {
        return false;
    }
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    // The advance comes in 1/64 pixel; adding 32 rounds it to the nearest pixel, so 610 (9.53
    // pixels) gives 10.
    glyph.advance = static_cast<int32_t>( ( slot->advance.x + 32 ) >> 6 );
    glyph.width = static_cast<int32_t>( bitmap.width );
    glyph.rows = static_cast<int32_t>( bitmap.rows );
    glyph.coverage.resize( static_cast<size_t>( glyph.width ) * glyph.rows );
    for ( int32_t row = 0; row < glyph.rows; ++row ) {
        // FreeType's rows lie pitch bytes apart, which may be more than the width; the copy is
        // packed without gaps.
        const uint8_t* source = bitmap.buffer + static_cast<ptrdiff_t>( row ) * bitmap.pitch;
        std::copy( source, source + glyph.width, glyph.coverage.begin() + static_cast<ptrdiff_t>( row ) * glyph.width );
    }
    return true;
}

bool renderAll( FT_Face face, int32_t pixelSize, std::vector<RenderedGlyph>& glyphs )
{
    if ( FT_Set_Pixel_Sizes( face, 0, static_cast<FT_UInt>( pixelSize ) ) != 0 ) {
        return false;
    }
    // Starts from fresh glyphs each time, as the caller runs this again with the same vector for
    // every size it tries.
    glyphs.assign( datakit::FONT_GLYPH_COUNT, RenderedGlyph{} );
    for ( int32_t i = 0; i < datakit::FONT_GLYPH_COUNT; ++i ) {
        const uint32_t character = toUnicode( static_cast<uint8_t>( datakit::FIRST_FONT_CODE + i ) );
        if ( !renderCharacter( face, character, glyphs[static_cast<size_t>( i )] ) ) {
            return false;
        }
    }
    return true;
}

// Highest top and lowest bottom of the ink, relative to the baseline (up is positive).
void measureInk( const std::vector<RenderedGlyph>& glyphs, int32_t& highest, int32_t& lowest )
{
    // Starting at 0 keeps the baseline itself within the range, so highest is never negative and
    // lowest never positive.
    highest = 0;
    lowest = 0;
    for ( const RenderedGlyph& glyph : glyphs ) {
        if ( glyph.rows > 0 ) {
            highest = std::max( highest, glyph.top );
            lowest = std::min( lowest, glyph.top - glyph.rows );
        }
    }
}

// With LEFT_OF_PEN, a glyph with left 1, width 5 and advance 8 gets x -1 and width 9, so x + width
// is still 8, and its ink starts at column 2 of the mask.
datakit::Glyph placeGlyph( const RenderedGlyph& rendered, int32_t baseline, datakit::GlyphOrigin origin )
{
    const int32_t minimumX = origin == datakit::GlyphOrigin::LEFT_OF_PEN ? -1 : 0;
    datakit::Glyph glyph;
    glyph.x = std::min( rendered.left, minimumX );
    // Blank columns pad the mask so that x + width, the engine's advance, is the face's advance.
    const int32_t inkRight = rendered.left + rendered.width;
    // The last term keeps the width at 1 or more, even for a glyph with neither ink nor advance.
    const int32_t right = std::max( { inkRight, rendered.advance, glyph.x + 1 } );
    glyph.width = right - glyph.x;
    // A blank glyph becomes one empty row just above the baseline, because writeFont refuses a
    // mask without pixels anywhere but at the end.
    if ( rendered.rows == 0 || rendered.width == 0 ) {
        glyph.height = 1;
        glyph.y = baseline - 1;
        glyph.coverage.assign( static_cast<size_t>( glyph.width ), 0 );
        return glyph;
    }
    glyph.height = rendered.rows;
    glyph.y = baseline - rendered.top;
    glyph.coverage.assign( static_cast<size_t>( glyph.width ) * glyph.height, 0 );
    // Never negative, as x is at most the left bearing; the width reaches at least to the ink's
    // right edge, so each copied row fits.
    const int32_t startColumn = rendered.left - glyph.x;
    for ( int32_t row = 0; row < rendered.rows; ++row ) {
        std::copy_n( rendered.coverage.begin() + static_cast<ptrdiff_t>( row ) * rendered.width, rendered.width,
                     glyph.coverage.begin() + static_cast<ptrdiff_t>( row ) * glyph.width + startColumn );
    }
    return glyph;
}
} // namespace

namespace datakit
{
std::string findFontFile( const std::string& fileName )
{
    for ( const char* directory : FONT_DIRECTORIES ) {
        const std::filesystem::path path = std::filesystem::path( directory ) / fileName;
        // With an error code, a directory that does not exist counts as no match instead of
        // throwing.
        std::error_code error;
        if ( std::filesystem::is_regular_file( path, error ) ) {
            return path.string();
        }
    }
    return {};
}

std::optional<CodePageFont> renderCodePageFont( const std::string& fontPath, int32_t rowHeight, GlyphOrigin origin )
{
    if ( rowHeight < 4 ) {
        return std::nullopt;
    }
    std::optional<OpenFace> face = openFace( fontPath );
    if ( !face ) {
        return std::nullopt;
    }

    // The ink of a face spans about 1.2 of its pixel size: start a little above that and shrink.
    std::vector<RenderedGlyph> rendered;
    int32_t highest = 0;
    int32_t lowest = 0;
    // A row height of 22 starts at 22 * 10 / 11 + 1 = 21.
    int32_t pixelSize = rowHeight * 10 / 11 + 1;
    for ( ;; --pixelSize ) {
        // Every size tried renders the whole set anew; below 2 pixels the search gives up.
        if ( pixelSize < 2 || !renderAll( face->face.get(), pixelSize, rendered ) ) {
            return std::nullopt;
        }
        measureInk( rendered, highest, lowest );
        if ( highest - lowest <= rowHeight ) {
            break;
        }
    }

    CodePageFont font;
    font.pixelSize = pixelSize;
    // Spare rows are split above and below the ink: with a row of 20, highest 14 and lowest -4,
    // the ink takes 18, the baseline is 15 and the ink covers rows 1 to 18. An odd spare row goes
    // below.
    font.baseline = highest + ( rowHeight - ( highest - lowest ) ) / 2;
    for ( const RenderedGlyph& glyph : rendered ) {
        font.glyphs.push_back( placeGlyph( glyph, font.baseline, origin ) );
    }
    return font;
}

std::optional<Mask> renderTextMask( const std::string& fontPath, int32_t pixelSize, const std::string& text,
                                    int32_t margin, int32_t& baseline )
{
    std::optional<OpenFace> face = openFace( fontPath );
    if ( !face || FT_Set_Pixel_Sizes( face->face.get(), 0, static_cast<FT_UInt>( pixelSize ) ) != 0 ) {
        return std::nullopt;
    }
    std::vector<RenderedGlyph> glyphs;
    std::vector<int32_t> penPositions;
    int32_t pen = 0;
    int32_t highest = 0;
    int32_t lowest = 0;
    int32_t left = 0;
    int32_t right = 0;
    for ( const char character : text ) {
        RenderedGlyph glyph;
        // Each byte is used directly as the character code, without the code page table; the cast
        // keeps bytes from 0x80 up from turning negative where char is signed.
        if ( !renderCharacter( face->face.get(), static_cast<uint8_t>( character ), glyph ) ) {
            return std::nullopt;
        }
        if ( glyph.rows > 0 ) {
            highest = std::max( highest, glyph.top );
            lowest = std::min( lowest, glyph.top - glyph.rows );
            // Drops below 0 when ink reaches left of the starting pen position; the mask is
            // widened by that amount.
            left = std::min( left, pen + glyph.left );
            right = std::max( right, pen + glyph.left + glyph.width );
        }
        penPositions.push_back( pen );
        pen += glyph.advance;
        glyphs.push_back( std::move( glyph ) );
    }

    // The size is known only after all glyphs are measured, hence the second pass. An empty text
    // gives 2 * margin each way.
    Mask mask( right - left + 2 * margin, highest - lowest + 2 * margin );
    baseline = margin + highest;
    for ( size_t i = 0; i < glyphs.size(); ++i ) {
        const RenderedGlyph& glyph = glyphs[i];
        // Subtracting left puts the leftmost ink at column margin: with margin 2, left -1, pen 0
        // and a bearing of -1, this is 2 + 1 + 0 - 1 = 2.
        const int32_t originX = margin - left + penPositions[i] + glyph.left;
        const int32_t originY = baseline - glyph.top;
        for ( int32_t row = 0; row < glyph.rows; ++row ) {
            for ( int32_t column = 0; column < glyph.width; ++column ) {
                const float value =
                    static_cast<float>( glyph.coverage[static_cast<size_t>( row ) * glyph.width + column] ) / 255.0f;
                mask.add( originX + column, originY + row, value );
            }
        }
    }
    // Done once after the last glyph, since neighbouring glyphs can overlap and add to the same
    // pixel more than once.
    mask.clampValues();
    return mask;
}
} // namespace datakit
