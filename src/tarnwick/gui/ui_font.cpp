// Fonts and the drawing of one line of glyphs.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "engine/check.h"
#include "engine/image.h"
#include "tarnwick/game/game_assets.h"
#include "tarnwick/gui/ui_text.h"

namespace
{
using tarnwick::FontSize;
using tarnwick::FontType;
using tarnwick::ImageId;

constexpr uint8_t LINE_BREAK = 10;
constexpr uint8_t SPACE = 32;
constexpr uint8_t QUESTION_MARK = 63;

struct FontSizeMetrics
{
    int32_t rowHeight;
    int32_t spaceWidth;
};

// Must equal the number of FontSize values, because isValidSize admits each value below it as an
// index into fontSizeMetrics and into the widths kept by getEllipsisWidth.
constexpr size_t FONT_SIZE_COUNT = 5;
// Indexed by the numeric value of FontSize, so the enumeration fixes the order of the rows: NORMAL
// is 1 and gets a row height of 17 and a space of 6.
constexpr std::array<FontSizeMetrics, FONT_SIZE_COUNT> fontSizeMetrics{
    { { 11, 4 }, { 17, 6 }, { 33, 8 }, { 15, 8 }, { 15, 8 } }
};

constexpr int32_t MAX_CHAR_CODE = 255;

const char* const ELLIPSIS = "...";

// A cast can put any value from 0 to 255 into a FontSize, so this is tested before each array
// access; 5 is the first value refused.
bool isValidSize( const FontSize size )
{
    return static_cast<size_t>( size ) < FONT_SIZE_COUNT;
}

// Glyphs of the codes that the font size draws; others show as "?".
const Sprite& getDrawnGlyph( const uint8_t character, const FontType& fontType )
{
    // Callers handle space and line break themselves, so the lower test catches the remaining
    // codes: a tab, 9, shows as "?". No byte exceeds the limit of 255, but an invalid size has the
    // limit 0 and turns every code into "?".
    if ( character < 33 || character > tarnwick::getMaxCharCode( fontType.size ) ) {
        return tarnwick::getCharSprite( QUESTION_MARK, fontType );
    }
    return tarnwick::getCharSprite( character, fontType );
}

// Both button sizes are drawn from fonts whose glyphs all start left of the pen.
void checkGlyphOffset( const FontType& _fontType, const Sprite& image )
{
    ENGINE_CHECK( ( _fontType.size != FontSize::BUTTON_RELEASED && _fontType.size != FontSize::BUTTON_PRESSED &&
                    image.x() >= 0 ) ||
                  image.x() < 0 );
}
} // namespace

namespace tarnwick
{
int32_t getFontHeight( const FontSize size )
{
    if ( !ENGINE_CHECK( isValidSize( size ) ) ) {
        return 0;
    }
    return fontSizeMetrics[static_cast<size_t>( size )].rowHeight;
}

int32_t getSpaceCharWidth( const FontSize size )
{
    if ( !ENGINE_CHECK( isValidSize( size ) ) ) {
        return 0;
    }
    return fontSizeMetrics[static_cast<size_t>( size )].spaceWidth;
}

int32_t getMaxCharCode( const FontSize size )
{
    if ( !ENGINE_CHECK( isValidSize( size ) ) ) {
        return 0;
    }
    return MAX_CHAR_CODE;
}

// SMALL has a separate asset for each of its three variants, while the variants accepted for
// another size share one. LARGE with variant 3 gives the same asset as with variant 0; with
// variant 1 it breaks out to the failing check.
ImageId getFontImageId( const FontType& fontType )
{
    const uint8_t variant = fontType.variant;
    switch ( fontType.size ) {
    case FontSize::SMALL:
        if ( variant == 0 ) {
            return ImageId::FONT_PROSE_ANTIQUE_14;
        }
        if ( variant == 1 ) {
            return ImageId::FONT_PROSE_ANTIQUE_16;
        }
        if ( variant == 2 ) {
            return ImageId::FONT_PROSE_ANTIQUE_18;
        }
        break;
    case FontSize::NORMAL:
        if ( variant <= 4 ) {
            return ImageId::FONT_PROSE_ANTIQUE_20;
        }
        break;
    case FontSize::LARGE:
        if ( variant == 0 || variant == 3 || variant == 4 ) {
            return ImageId::FONT_PROSE_ANTIQUE_26;
        }
        break;
    case FontSize::BUTTON_RELEASED:
    case FontSize::BUTTON_PRESSED:
        if ( variant <= 1 ) {
            return ImageId::FONT_PROSE_ANTIQUE_10;
        }
        break;
    }

    // Reached by a refused variant or a size that matches no case. The NONE result then makes
    // getCharSprite fall back to the empty sprite.
    const bool isKnownFontType = false;
    ENGINE_CHECK( isKnownFontType );
    return ImageId::NONE;
}

const Sprite& getCharSprite( const uint8_t character, const FontType& fontType )
{
    const ImageId fontId = character > SPACE ? getFontImageId( fontType ) : ImageId::NONE;
    // The catalogue answers ImageId::NONE with the empty sprite.
    return getSprite( fontId, character );
}

int32_t getCharWidth( const uint8_t character, const FontType& fontType )
{
    if ( character == SPACE ) {
        return getSpaceCharWidth( fontType.size );
    }
    if ( character == LINE_BREAK ) {
        return 0;
    }
    const Sprite& glyph = getDrawnGlyph( character, fontType );
    // x is part of the advance even when negative: x -1 and width 9 give 8. renderText moves its
    // pen by the same sum, which keeps measured and drawn text in step.
    return glyph.x() + glyph.width();
}

int32_t getTextWidth( const uint8_t* text, const int32_t count, const FontType& fontType,
                      const bool keepTrailingSpaces )
{
    int32_t width = 0;
    // Width of the spaces met since the last visible character, added once another one follows.
    // With spaces of 6 and letters of 8, "a b " measures 8 + 6 + 8 = 22, or 28 when trailing
    // spaces are kept.
    int32_t heldBackSpaces = 0;
    for ( int32_t i = 0; i < count; ++i ) {
        const uint8_t character = text[i];
        if ( keepTrailingSpaces ) {
            width += getCharWidth( character, fontType );
        } else if ( character == SPACE ) {
            heldBackSpaces += getCharWidth( character, fontType );
        } else if ( character != LINE_BREAK ) {
            width += heldBackSpaces + getCharWidth( character, fontType );
            heldBackSpaces = 0;
        }
    }
    return width;
}

int32_t getMaxCharacterCount( const uint8_t* text, const int32_t count, const FontType& fontType,
                              const int32_t maxWidth )
{
    if ( maxWidth <= 0 ) {
        return 0;
    }
    int32_t width = 0;
    for ( int32_t i = 0; i < count; ++i ) {
        width += getCharWidth( text[i], fontType );
        // A width equal to the limit still fits. With a limit of 20 and characters of 8, the sums
        // are 8, 16 and 24, so the count is 2.
        if ( width > maxWidth ) {
            return i;
        }
    }
    return count;
}

int32_t getEllipsisWidth( const FontType& fontType )
{
    if ( !ENGINE_CHECK( isValidSize( fontType.size ) ) ) {
        return 0;
    }
    // Measured with the first font type of each size that asks.
    static std::array<std::optional<int32_t>, FONT_SIZE_COUNT> widths;
    std::optional<int32_t>& width = widths[static_cast<size_t>( fontType.size )];
    if ( !width ) {
        width = getTextWidth( reinterpret_cast<const uint8_t*>( ELLIPSIS ), 3, fontType, false );
    }
    return *width;
}

int32_t renderText( const uint8_t* text, const int32_t count, const int32_t x, const int32_t y, Image& output,
                    const Rect& roi, const FontType& fontType )
{
    // The pen runs in 64 bits so that far-off positions cannot overflow.
    int64_t penX = x;
    const int64_t roiRight = static_cast<int64_t>( roi.x ) + roi.width;
    const int64_t roiBottom = static_cast<int64_t>( roi.y ) + roi.height;

    for ( int32_t i = 0; i < count; ++i ) {
        const uint8_t character = text[i];
        if ( character == SPACE ) {
            penX += getSpaceCharWidth( fontType.size );
            continue;
        }
        if ( character == LINE_BREAK ) {
            continue;
        }

        const Sprite& glyph = getDrawnGlyph( character, fontType );
        checkGlyphOffset( fontType, glyph );

        // The glyph's rectangle, cut to the region of interest; the source offset follows the cut.
        int64_t left = penX + glyph.x();
        int64_t top = static_cast<int64_t>( y ) + glyph.y();
        int64_t right = left + glyph.width();
        int64_t bottom = top + glyph.height();
        int64_t sourceX = 0;
        int64_t sourceY = 0;
        if ( left < roi.x ) {
            // Columns cut off on the left are skipped in the glyph too. With roi.x 10, the pen at
            // 7 and a glyph of x 1 and width 6, left is 8 and right 14: two source columns are
            // skipped and four are drawn from 10.
            sourceX = roi.x - left;
            left = roi.x;
        }
        if ( top < roi.y ) {
            sourceY = roi.y - top;
            top = roi.y;
        }
        if ( left <= roiRight && top <= roiBottom ) {
            right = std::min( right, roiRight );
            bottom = std::min( bottom, roiBottom );
            // A glyph wholly outside the region has no extent left after the cuts and is dropped
            // here, so blit gets only positive sizes.
            if ( right > left && bottom > top ) {
                blit( glyph, static_cast<int32_t>( sourceX ), static_cast<int32_t>( sourceY ), output,
                      static_cast<int32_t>( left ), static_cast<int32_t>( top ), static_cast<int32_t>( right - left ),
                      static_cast<int32_t>( bottom - top ) );
            }
        }

        // The pen also passes glyphs that the region hides, so later positions and the returned x
        // do not depend on roi.
        penX += glyph.x() + glyph.width();
    }
    return static_cast<int32_t>( penX );
}
} // namespace tarnwick
