// Measuring, line breaking and drawing of text on a small synthetic font (see support/synthetic_font.h):
// letters advance 5, "j" 3 (it starts 2 left of the pen), "-" 3, "." 2, "?" 6, "W" 20; the space is 4, 6 or 8
// wide by font size, and the codes 127 and up lie beyond the font.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/image.h"
#include "support/frame_comparison.h"
#include "support/pixel_at.h"
#include "support/synthetic_font.h"
#include "tarnwick/game/game_assets.h"
#include "tarnwick/game/game_language.h"
#include "tarnwick/game/settings.h"
#include "tarnwick/gui/ui_text.h"

using tarnwick::FontSize;
using tarnwick::FontType;
using tarnwick::ImageId;
using tarnwick::MultiFontText;
using tarnwick::Text;
using tarnwick::TextLineInfo;

namespace
{
// Registered while the globals are initialised, so the environment is in place before the first
// test runs. GoogleTest owns the object, which is why nothing here deletes it.
testing::Environment* const environment = testing::AddGlobalTestEnvironment( new SyntheticFontEnvironment );

const FontType SMALL{ FontSize::SMALL, 0 };
const FontType NORMAL{ FontSize::NORMAL, 0 };
const FontType LARGE{ FontSize::LARGE, 0 };

constexpr uint32_t WHITE = 0xFFFFFFFFu;

// The pointer leads into the string's own buffer and is valid only while that string lives; a
// temporary is enough for a single call. As unsigned bytes, a code such as "\xC8" reads as 200 and
// not as a negative number.
const uint8_t* bytes( const std::string& text )
{
    return reinterpret_cast<const uint8_t*>( text.data() );
}

int32_t count( const std::string& text )
{
    return static_cast<int32_t>( text.size() );
}

// A text that keeps its trailing spaces, as a text field does.
class KeptSpacesText : public Text
{
public:
    KeptSpacesText( std::string text, const FontType& fontType ) : Text( std::move( text ), fontType )
    {
        // With this flag a space that does not fit opens the next line instead of being counted on
        // the line before; TextThatKeepsItsTrailingSpaces below relies on it.
        _keepTrailingSpaces = true;
    }
};

// The opaque grey that a synthetic glyph pixel leaves on white.
uint32_t glyphOnWhite( uint8_t code, int32_t column, int32_t row )
{
    // Coverage darkens white towards black: a coverage of 55 leaves 200 in each colour byte, so
    // the pixel is 0xFFC8C8C8.
    const uint32_t grey = 255u - syntheticfont::coverage( code, column, row );
    return 0xFF000000u | grey << 16 | grey << 8 | grey;
}

// The fill has to be exactly WHITE, since paintedArea() is given the same value as the background
// to compare with.
Image whiteImage( int32_t width, int32_t height )
{
    Image image( width, height );
    image.fill( WHITE );
    return image;
}

// Only for failure messages: it prints each line as {offsetX, offsetY, lineWidth, characterCount},
// the same order as in the expected tables.
std::string describe( const std::vector<TextLineInfo>& lines )
{
    std::string text;
    for ( const TextLineInfo& line : lines ) {
        text += "{" + std::to_string( line.offsetX ) + ", " + std::to_string( line.offsetY ) + ", " +
                std::to_string( line.lineWidth ) + ", " + std::to_string( line.characterCount ) + "} ";
    }
    return text;
}
} // namespace

TEST( FontTest, MetricsAndFontsOfEachSize )
{
    struct Case
    {
        FontType fontType;
        int32_t rowHeight;
        int32_t spaceWidth;
        ImageId font;
    };
    // Row height and space width depend on the size alone, so a variant without a font still has
    // them: SMALL with variant 3 keeps 11 and 4 but gets ImageId::NONE. Valid variants need not be
    // contiguous: LARGE has a font for 0, 3 and 4 but none for 1. The last row casts a number to a
    // size that has no metrics, and everything is zero.
    const Case cases[] = {
        { { FontSize::SMALL, 0 }, 11, 4, ImageId::FONT_PROSE_ANTIQUE_14 },
        { { FontSize::SMALL, 1 }, 11, 4, ImageId::FONT_PROSE_ANTIQUE_16 },
        { { FontSize::SMALL, 2 }, 11, 4, ImageId::FONT_PROSE_ANTIQUE_18 },
        { { FontSize::SMALL, 3 }, 11, 4, ImageId::NONE },
        { { FontSize::NORMAL, 0 }, 17, 6, ImageId::FONT_PROSE_ANTIQUE_20 },
        { { FontSize::NORMAL, 4 }, 17, 6, ImageId::FONT_PROSE_ANTIQUE_20 },
        { { FontSize::NORMAL, 5 }, 17, 6, ImageId::NONE },
        { { FontSize::LARGE, 0 }, 33, 8, ImageId::FONT_PROSE_ANTIQUE_26 },
        { { FontSize::LARGE, 1 }, 33, 8, ImageId::NONE },
        { { FontSize::LARGE, 3 }, 33, 8, ImageId::FONT_PROSE_ANTIQUE_26 },
        { { FontSize::LARGE, 4 }, 33, 8, ImageId::FONT_PROSE_ANTIQUE_26 },
        { { FontSize::BUTTON_RELEASED, 1 }, 15, 8, ImageId::FONT_PROSE_ANTIQUE_10 },
        { { FontSize::BUTTON_PRESSED, 0 }, 15, 8, ImageId::FONT_PROSE_ANTIQUE_10 },
        { { FontSize::BUTTON_PRESSED, 2 }, 15, 8, ImageId::NONE },
        { { static_cast<FontSize>( 5 ), 0 }, 0, 0, ImageId::NONE },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( std::to_string( static_cast<int>( test.fontType.size ) ) + "/" +
                      std::to_string( test.fontType.variant ) );
        EXPECT_EQ( tarnwick::getFontHeight( test.fontType.size ), test.rowHeight );
        EXPECT_EQ( tarnwick::getSpaceCharWidth( test.fontType.size ), test.spaceWidth );
        EXPECT_EQ( tarnwick::getFontImageId( test.fontType ), test.font );
        // An unknown combination draws nothing (no glyph, zero width apart from the space), as a damaged font does.
        const bool hasGlyphs = test.font != ImageId::NONE && test.font != syntheticfont::DAMAGED_FONT;
        EXPECT_EQ( tarnwick::getCharSprite( 'a', test.fontType ).empty(), !hasGlyphs );
        // The button font's glyphs start one pixel further left.
        const int32_t advance = !hasGlyphs ? 0 : ( test.font == ImageId::FONT_PROSE_ANTIQUE_10 ? 4 : 5 );
        EXPECT_EQ( tarnwick::getCharWidth( 'a', test.fontType ), advance );
    }
}

TEST( FontTest, DamagedFontMeasuresOnlySpacesAndDrawsNothing )
{
    const FontType damaged{ FontSize::SMALL, 2 };
    // Guards the premise of the test: the damaged font does have an image id, so what follows is
    // about missing glyphs and not about an unknown font.
    ASSERT_EQ( tarnwick::getFontImageId( damaged ), syntheticfont::DAMAGED_FONT );
    EXPECT_TRUE( tarnwick::getCharSprite( 'a', damaged ).empty() );

    const Text text( "ab cd", damaged );
    // The four letters measure 0, which leaves the 4 of the small space. At a width of 3 that
    // space no longer fits and ends the first line, so there are two rows.
    EXPECT_EQ( text.width(), 4 );
    EXPECT_EQ( text.rows( 3 ), 2 );
    EXPECT_EQ( text.area(), Rect() );
    Image image = whiteImage( 20, 20 );
    text.drawInRoi( 0, 0, 20, image, { 0, 0, 20, 20 } );
    EXPECT_EQ( paintedArea( image, WHITE ), Rect() );
}

TEST( FontTest, CharacterWidths )
{
    struct Case
    {
        const char* rule;
        uint8_t code;
        FontType fontType;
        int32_t width;
    };
    const Case cases[] = {
        { "a glyph advances by x plus width", 'a', NORMAL, 5 },
        { "a glyph left of the pen advances less", 'j', NORMAL, 3 },
        { "the space has the size's width", ' ', SMALL, 4 },
        { "the space of the large size", ' ', LARGE, 8 },
        { "a line break has no width", '\n', NORMAL, 0 },
        { "a control code measures as ?", 7, NORMAL, 6 },
        { "code 32 and below draw no glyph of their own", 31, NORMAL, 6 },
        { "a code beyond the font has an empty glyph", 200, SMALL, 0 },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        EXPECT_EQ( tarnwick::getCharWidth( test.code, test.fontType ), test.width );
    }
    // The space has a width but no sprite: it moves the pen and paints nothing. The x of -2 for
    // "j" explains its advance, as 5 columns starting 2 left of the pen end 3 right of it.
    EXPECT_TRUE( tarnwick::getCharSprite( ' ', NORMAL ).empty() );
    EXPECT_TRUE( tarnwick::getCharSprite( 200, NORMAL ).empty() );
    EXPECT_EQ( tarnwick::getCharSprite( 'j', NORMAL ).x(), -2 );
}

TEST( FontTest, TextWidthAndFittingCharacters )
{
    struct Case
    {
        std::string text;
        int32_t width;
        int32_t widthWithTrailingSpaces;
        int32_t maxWidth;
        int32_t fitting;
    };
    // Normal size: space 6.
    const Case cases[] = {
        { "ab", 10, 10, 10, 2 }, { "ab  ", 10, 22, 16, 3 }, { "a b", 16, 16, 15, 2 }, { "a \nb", 16, 16, 11, 3 },
        { " a", 11, 11, 5, 0 },  { "ab\n", 10, 10, 0, 0 },  { "aWa", 30, 30, 24, 1 }, { "", 0, 0, 10, 0 },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( "\"" + test.text + "\"" );
        EXPECT_EQ( tarnwick::getTextWidth( bytes( test.text ), count( test.text ), NORMAL, false ), test.width );
        EXPECT_EQ( tarnwick::getTextWidth( bytes( test.text ), count( test.text ), NORMAL, true ),
                   test.widthWithTrailingSpaces );
        EXPECT_EQ( tarnwick::getMaxCharacterCount( bytes( test.text ), count( test.text ), NORMAL, test.maxWidth ),
                   test.fitting );
    }
    EXPECT_EQ( tarnwick::getEllipsisWidth( NORMAL ), 6 );
}

// Each expected line is {offsetX, offsetY, lineWidth, characterCount}. The counts of a case add up
// to the length of its text, because spaces and line breaks belong to a line even when its width
// leaves them out.
TEST( TextLayoutTest, LineBreaking )
{
    struct Case
    {
        const char* rule;
        std::string text;
        int32_t maxWidth;
        bool keepLastTrailingSpaces;
        std::vector<TextLineInfo> lines;
    };
    // Normal size: space 6, rows 17 apart.
    const Case cases[] = {
        { "a text that fits is one line", "ab cd", 100, false, { { 0, 0, 26, 5 } } },
        { "no limit: one line without trailing spaces", "ab  ", 0, false, { { 0, 0, 10, 4 } } },
        { "no limit, trailing spaces kept", "ab  ", 0, true, { { 0, 0, 22, 4 } } },
        { "trailing spaces of the last line kept", "ab  ", 100, true, { { 0, 0, 22, 4 } } },
        { "a line break ends the line and counts", "ab\ncd", 100, false, { { 0, 0, 10, 3 }, { 0, 17, 10, 2 } } },
        { "spaces before a line break are dropped", "ab  \ncd", 100, false, { { 0, 0, 10, 5 }, { 0, 17, 10, 2 } } },
        { "a space at the break counts but is not measured",
          "abc def",
          25,
          false,
          { { 0, 0, 15, 4 }, { 0, 17, 15, 3 } } },
        { "a space that does not fit ends the line", "abcd efg", 20, false, { { 0, 0, 20, 5 }, { 0, 17, 15, 3 } } },
        { "a word that does not fit moves to the next line",
          "ab cdef",
          25,
          false,
          { { 0, 0, 16, 3 }, { 0, 17, 20, 4 } } },
        { "a word wider than the line breaks where it stops fitting",
          "abcdefgh",
          22,
          false,
          { { 0, 0, 20, 4 }, { 0, 17, 20, 4 } } },
        { "a word with a hyphen breaks after the hyphen",
          "ab-cdefg",
          22,
          false,
          { { 0, 0, 13, 3 }, { 0, 17, 20, 4 }, { 0, 34, 5, 1 } } },
        { "a hyphen at the end of the line moves nothing",
          "abc-def",
          18,
          false,
          { { 0, 0, 18, 4 }, { 0, 17, 15, 3 } } },
        { "the first hyphen of the line counts",
          "a-b-cdef",
          22,
          false,
          { { 0, 0, 8, 2 }, { 0, 17, 8, 2 }, { 0, 34, 20, 4 } } },
        // The line is closed right after it, so the text ends with an empty line.
        { "a character wider than the line stays alone on it", "W", 10, false, { { 0, 0, 20, 1 }, { 0, 17, 0, 0 } } },
        { "a too-wide character after others starts its own line",
          "aWb",
          10,
          false,
          { { 0, 0, 5, 1 }, { 0, 17, 20, 1 }, { 0, 34, 5, 1 } } },
        { "spaces that do not fit end lines of their own",
          "a   b",
          10,
          false,
          { { 0, 0, 5, 2 }, { 0, 17, 0, 2 }, { 0, 34, 5, 1 } } },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( std::string( test.rule ) + ": \"" + test.text + "\"" );
        // The list must be new for each case: the function goes on from the last line it finds
        // there, as TextContinuesTheLastLineOfTheList shows.
        std::vector<TextLineInfo> lines;
        tarnwick::getTextLineInfos( Text( test.text, NORMAL ), lines, test.maxWidth, 17, test.keepLastTrailingSpaces );
        EXPECT_EQ( lines, test.lines ) << describe( lines );
    }
}

TEST( TextLayoutTest, TextThatKeepsItsTrailingSpaces )
{
    // The space that does not fit is not dropped: it starts the next line.
    std::vector<TextLineInfo> lines;
    // "abcd" fills the 20 exactly. The space then opens the second line, which measures 6 + 10 =
    // 16 with 3 characters. A plain Text would count that space on the first line, as in the "abcd
    // efg" case above.
    tarnwick::getTextLineInfos( KeptSpacesText( "abcd ef", NORMAL ), lines, 20, 17, false );
    const std::vector<TextLineInfo> expected{ { 0, 0, 20, 4 }, { 0, 17, 16, 3 } };
    EXPECT_EQ( lines, expected ) << describe( lines );

    // Without this the next text would continue behind " ef" instead of starting at the left. The
    // last argument is false below, yet the width is 16 and not 10: the text's own flag is enough
    // to keep the space.
    lines.clear();
    tarnwick::getTextLineInfos( KeptSpacesText( "ab ", NORMAL ), lines, 100, 17, false );
    EXPECT_EQ( lines, std::vector<TextLineInfo>( 1, TextLineInfo( 0, 0, 16, 3 ) ) ) << describe( lines );
}

TEST( TextLayoutTest, TextContinuesTheLastLineOfTheList )
{
    struct Case
    {
        const char* rule;
        std::string second;
        int32_t maxWidth;
        std::vector<TextLineInfo> lines;
    };
    // The first text, "abcd", ends at 20.
    const Case cases[] = {
        { "a text that fits goes on on the same row", "ef", 40, { { 0, 0, 20, 4 }, { 20, 0, 30, 2 } } },
        { "a word that does not fit behind it starts the next row",
          "efg",
          30,
          { { 0, 0, 20, 4 }, { 20, 0, 20, 0 }, { 0, 17, 15, 3 } } },
        { "without a limit it stays on the row", "efg", 0, { { 0, 0, 20, 4 }, { 20, 0, 35, 3 } } },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        std::vector<TextLineInfo> lines;
        // Both calls share one list; that is how the second text learns where the first one ended.
        tarnwick::getTextLineInfos( Text( "abcd", NORMAL ), lines, test.maxWidth, 17, true );
        tarnwick::getTextLineInfos( Text( test.second, NORMAL ), lines, test.maxWidth, 17, false );
        EXPECT_EQ( lines, test.lines ) << describe( lines );
    }
}

TEST( TextTest, MeasuresWrappedAndOnOneLine )
{
    // "aaaaaa" is 30 wide, "bb" and "cc" 10; at 40 the text takes two lines, the first ending in a space.
    Text text( "aaaaaa bb cc", NORMAL );
    // Without a limit everything is on one line: 30 + 6 + 10 + 6 + 10 = 62. A limit that is wide
    // enough must give the same width.
    EXPECT_EQ( text.width(), 62 );
    EXPECT_EQ( text.height(), 17 );
    EXPECT_EQ( text.rows( 40 ), 2 );
    EXPECT_EQ( text.height( 40 ), 34 );
    EXPECT_EQ( text.rows( 100 ), 1 );
    EXPECT_EQ( text.width( 100 ), 62 );

    // Balanced: the search runs above the widest word (30) and stops one above it.
    EXPECT_EQ( text.width( 40 ), 31 );
    // Balancing may narrow the text but must not add rows, so the width found above still gives
    // two.
    EXPECT_EQ( text.rows( 31 ), 2 );
    text.setBalanced( false );
    // Unbalanced, the width is that of the widest line. The "b" would reach 41, so "aaaaaa" stands
    // without its space at 30, wider than the 26 of "bb cc".
    EXPECT_EQ( text.width( 40 ), 30 );

    // At 40 "cc" moves down and the first line keeps its last space (32); two lines fit in 26.
    Text fourWords( "aa bb cc dd", NORMAL );
    // 26 is the width of "aa bb" and of "cc dd" (10 + 6 + 10). One pixel less and no two words
    // share a line, hence the four rows at 25.
    EXPECT_EQ( fourWords.width( 40 ), 26 );
    EXPECT_EQ( fourWords.rows( 26 ), 2 );
    EXPECT_EQ( fourWords.rows( 25 ), 4 );
    fourWords.setBalanced( false );
    EXPECT_EQ( fourWords.width( 40 ), 32 );

    // An empty text has no rows at all, rather than one blank row, so its height is 0 too.
    const Text empty( "", NORMAL );
    EXPECT_TRUE( empty.empty() );
    EXPECT_EQ( empty.width(), 0 );
    EXPECT_EQ( empty.width( 10 ), 0 );
    EXPECT_EQ( empty.height(), 0 );
    EXPECT_EQ( empty.rows( 10 ), 0 );
    EXPECT_EQ( empty.area(), Rect() );
}

TEST( TextTest, AreaCoversTheGlyphsOnOneLine )
{
    struct Case
    {
        std::string text;
        Rect area;
    };
    // The area starts at the topmost glyph row and not at the top of the text row: "a" alone
    // begins at y 2, while "aTg" begins at 0 and reaches down to 13. In " j" the width is 6 + 3 =
    // 9.
    const Case cases[] = {
        { "a", { 0, 2, 5, 7 } },
        // "T" reaches the row's top, "g" below the others.
        { "aTg", { 0, 0, 15, 13 } },
        // A space counts as "?"; "j" adds its advance.
        { " j", { 0, 2, 9, 7 } },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.text );
        EXPECT_EQ( Text( test.text, NORMAL ).area(), test.area );
    }
}

TEST( TextTest, FitToOneRowEndsWithAnEllipsis )
{
    Text fits( "abcdef", NORMAL );
    // "abcdef" is exactly 30 wide, so the limit itself still counts as fitting and no ellipsis is
    // added.
    fits.fitToOneRow( 30 );
    EXPECT_EQ( fits.text(), "abcdef" );

    // 24 is left for the letters next to "..." (6).
    Text longText( "abcdefghij", NORMAL );
    // Four letters take 20 of the 24, and a fifth would need 25. The result is 26 wide, below the
    // limit, because only whole letters are kept.
    longText.fitToOneRow( 30 );
    EXPECT_EQ( longText.text(), "abcd..." );
    EXPECT_LE( longText.width(), 30 );

    Text unchanged( "abcdefghij", NORMAL );
    // A width of 0 means no limit here, so the text is left as it is instead of being cut down to
    // nothing.
    unchanged.fitToOneRow( 0 );
    EXPECT_EQ( unchanged.text(), "abcdefghij" );
}

TEST( TextDrawTest, GlyphsLandAtThePenPlusTheirOffsets )
{
    Image image = whiteImage( 40, 20 );
    // Glyph rows start 2 below the y that is passed, which puts the first painted row at 5 + 2 =
    // 7.
    Text( "aj", NORMAL ).drawInRoi( 10, 5, image, { 0, 0, 40, 20 } );

    // "a" covers 10..14 x 7..13; "j" starts at pen 15 - 2 and covers 13..17.
    EXPECT_EQ( paintedArea( image, WHITE ), Rect( 10, 7, 8, 7 ) );
    EXPECT_EQ( pixelAt( image, 10, 7 ), glyphOnWhite( 'a', 0, 0 ) );
    EXPECT_EQ( pixelAt( image, 12, 13 ), glyphOnWhite( 'a', 2, 6 ) );
    EXPECT_EQ( pixelAt( image, 17, 7 ), glyphOnWhite( 'j', 4, 0 ) );
    // Where both glyphs cover, "j" is blended over "a": the colour bytes multiply.
    const uint32_t under = 255u - syntheticfont::coverage( 'a', 4, 0 );
    const uint32_t blended = under * ( 255u - syntheticfont::coverage( 'j', 1, 0 ) ) / 255u;
    EXPECT_EQ( pixelAt( image, 14, 7 ), 0xFF000000u | blended << 16 | blended << 8 | blended );
}

TEST( TextDrawTest, ClippingToTheRegionOfInterest )
{
    struct Case
    {
        const char* rule;
        std::string text;
        int32_t x;
        int32_t y;
        Rect roi;
        Rect painted;
        // A pixel inside what is painted and the glyph pixel it must show.
        Point probe;
        uint8_t code;
        Point glyphPixel;
    };
    // The probe shows which glyph column ends up at an edge: "j" at x 0 covers -2 to 2, so image
    // column 0 must show glyph column 2. A clip that shifted the glyph instead of cutting it would
    // paint the same area but fail there. The literal "\xC8" "a" is in two pieces because "a" is a
    // hex digit and would otherwise be read as part of the escape.
    const Case cases[] = {
        { "a glyph left of the pen is cut at the image's left edge",
          "j",
          0,
          0,
          { 0, 0, 40, 20 },
          { 0, 2, 3, 7 },
          { 0, 2 },
          'j',
          { 2, 0 } },
        { "a region that cuts a glyph keeps only the part inside",
          "a",
          10,
          5,
          { 11, 4, 3, 4 },
          { 11, 7, 3, 1 },
          { 11, 7 },
          'a',
          { 1, 0 } },
        { "a region's left and top edges cut",
          "aa",
          10,
          5,
          { 13, 9, 20, 20 },
          { 13, 9, 7, 5 },
          { 15, 9 },
          'a',
          { 0, 2 } },
        { "a glyph starting at the region's right edge draws nothing",
          "aa",
          10,
          5,
          { 0, 0, 15, 20 },
          { 10, 7, 5, 7 },
          { 14, 13 },
          'a',
          { 4, 6 } },
        { "a region below the row draws nothing", "a", 10, 5, { 0, 14, 40, 6 }, {}, {}, 0, {} },
        { "a code beyond the font draws nothing and does not move the pen",
          "\xC8"
          "a",
          10,
          5,
          { 0, 0, 40, 20 },
          { 10, 7, 5, 7 },
          { 10, 7 },
          'a',
          { 0, 0 } },
        { "a control code draws as ?", "\x07", 10, 5, { 0, 0, 40, 20 }, { 10, 7, 6, 7 }, { 15, 7 }, '?', { 5, 0 } },
        { "a region beyond the image is cut by the image",
          "a",
          37,
          15,
          { 0, 0, 100, 100 },
          { 37, 17, 3, 3 },
          { 39, 19 },
          'a',
          { 2, 2 } },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        // A new image for each case, since paintedArea() would also find what an earlier case had
        // drawn.
        Image image = whiteImage( 40, 20 );
        Text( test.text, NORMAL ).drawInRoi( test.x, test.y, image, test.roi );
        EXPECT_EQ( paintedArea( image, WHITE ), test.painted );
        // A code of 0 marks the case that paints nothing, where there is no pixel to probe.
        if ( test.code != 0 ) {
            EXPECT_EQ( pixelAt( image, test.probe.x, test.probe.y ),
                       glyphOnWhite( test.code, test.glyphPixel.x, test.glyphPixel.y ) );
        }
    }
}

TEST( TextDrawTest, RenderTextGivesThePenAfterTheLastCharacter )
{
    Image image = whiteImage( 10, 10 );
    const std::string text = "a j\n\xC8";
    // The sum is the start, "a", the space and "j"; the line break and the code beyond the font
    // add 0. The result of 17 lies outside the image, which is 10 wide, so the pen moves on past
    // characters that are clipped away.
    EXPECT_EQ( tarnwick::renderText( bytes( text ), count( text ), 3, 0, image, { 0, 0, 10, 10 }, NORMAL ),
               3 + 5 + 6 + 3 );
    // Blank text and an invalid font draw nothing.
    Image untouched = whiteImage( 10, 10 );
    // LARGE with variant 1 has no font image, see MetricsAndFontsOfEachSize.
    tarnwick::renderText( bytes( "ab" ), 2, 0, 0, untouched, { 0, 0, 10, 10 }, { FontSize::LARGE, 1 } );
    EXPECT_EQ( paintedArea( untouched, WHITE ), Rect() );
}

TEST( TextDrawTest, WrappedTextIsCentredLineByLine )
{
    // At 24 "cde" moves to the second line; the first line, "ab ", keeps its space (16 wide). Both lines start
    // (24 - 16) / 2 = (24 - 15) / 2 = 4 right of x.
    Image image = whiteImage( 60, 60 );
    // "cd" would reach 26, so the whole word moves down by one row of 17, and its glyphs start at
    // 3 + 17 + 2 = 22. For the second line the division rounds 4.5 down to 4, which is why both
    // lines start in the same column.
    Text( "ab cde", NORMAL ).drawInRoi( 10, 3, 24, image, { 0, 0, 60, 60 } );
    EXPECT_EQ( paintedArea( image, WHITE ), Rect( 14, 5, 15, 24 ) );
    EXPECT_EQ( pixelAt( image, 14, 5 ), glyphOnWhite( 'a', 0, 0 ) );
    EXPECT_EQ( pixelAt( image, 23, 5 ), glyphOnWhite( 'b', 4, 0 ) );
    // The first pixel behind "b" belongs to the kept space: it counts for the centring but paints
    // nothing.
    EXPECT_EQ( pixelAt( image, 24, 5 ), WHITE );
    EXPECT_EQ( pixelAt( image, 14, 22 ), glyphOnWhite( 'c', 0, 0 ) );
    EXPECT_EQ( pixelAt( image, 28, 22 ), glyphOnWhite( 'e', 4, 0 ) );

    // No width: one line at the pen.
    Image oneLine = whiteImage( 60, 60 );
    Text( "ab cde", NORMAL ).drawInRoi( 10, 3, 0, oneLine, { 0, 0, 60, 60 } );
    EXPECT_EQ( paintedArea( oneLine, WHITE ), Rect( 10, 5, 31, 7 ) );
}

TEST( MultiFontTextTest, PartsShareRowsAndMeasureTogether )
{
    MultiFontText text;
    text.add( Text( "ab ", NORMAL ) );
    text.add( Text( "", LARGE ) );
    text.add( Text( "cd", LARGE ) );
    // Three texts were added but only two are kept: the empty one in the large font leaves no
    // part. The ASSERT comes before the checks that build on two parts.
    ASSERT_EQ( text.parts().size(), 2U );
    EXPECT_EQ( text.text(), "ab cd" );

    EXPECT_EQ( text.height(), 33 );
    // One line: each part's own width (the first without its trailing space).
    EXPECT_EQ( text.width(), 20 );
    // Laid out, the space separates the parts: "ab " ends at 16, "cd" at 26.
    EXPECT_EQ( text.width( 100 ), 26 );
    // The row count matches the line entries of the parts and not the rows seen: two entries side
    // by side are still one row, 33 high.
    EXPECT_EQ( text.rows( 100 ), 2 );
    EXPECT_EQ( text.height( 100 ), 33 );
    // At 20 "cd" does not fit behind "ab ": a second row.
    EXPECT_EQ( text.rows( 20 ), 3 );
    EXPECT_EQ( text.height( 20 ), 66 );

    EXPECT_TRUE( MultiFontText().empty() );
    EXPECT_EQ( MultiFontText().width(), 0 );
}

TEST( MultiFontTextTest, SmallerPartsSitInTheMiddleOfTheRow )
{
    MultiFontText text;
    text.add( Text( "a", NORMAL ) );
    text.add( Text( "b", LARGE ) );
    Image image = whiteImage( 40, 50 );
    text.drawInRoi( 2, 1, image, { 0, 0, 40, 50 } );
    // The normal part is (33 - 17) / 2 = 8 lower; "b" follows at the pen after "a".
    EXPECT_EQ( paintedArea( image, WHITE ), Rect( 2, 3, 10, 15 ) );
    EXPECT_EQ( pixelAt( image, 2, 1 + 8 + 2 ), glyphOnWhite( 'a', 0, 0 ) );
    EXPECT_EQ( pixelAt( image, 7, 1 + 2 ), glyphOnWhite( 'b', 0, 0 ) );
    // The normal part must not touch the top of the row: only "b" paints there, five pixels
    // further right.
    EXPECT_EQ( pixelAt( image, 2, 3 ), WHITE );
}

TEST( MultiFontTextTest, WrappedPartsAreCentredByTheirRow )
{
    MultiFontText text;
    text.add( Text( "ab ", NORMAL ) );
    text.add( Text( "cd", NORMAL ) );
    Image image = whiteImage( 60, 40 );
    // One row 26 wide, centred in 40: starts at 7.
    text.drawInRoi( 0, 0, 40, image, { 0, 0, 60, 40 } );
    EXPECT_EQ( paintedArea( image, WHITE ), Rect( 7, 2, 26, 7 ) );
    EXPECT_EQ( pixelAt( image, 7 + 16, 2 ), glyphOnWhite( 'c', 0, 0 ) );
}

TEST( MultiFontTextTest, FitToOneRowShortensThePartThatOverflows )
{
    MultiFontText fits;
    fits.add( Text( "abc", NORMAL ) );
    fits.add( Text( "de", LARGE ) );
    // 15 + 10 is exactly 25, and a text as wide as the limit stays whole.
    fits.fitToOneRow( 25 );
    EXPECT_EQ( fits.text(), "abcde" );

    // "abc" (15) leaves 5 after its ellipsis room; "defgh" does not fit in 5 - 6.
    MultiFontText shortened;
    shortened.add( Text( "abc", NORMAL ) );
    shortened.add( Text( "defgh", LARGE ) );
    shortened.add( Text( "ij", NORMAL ) );
    // 26 - 15 - 6 leaves 5, room for one letter of the second part, which becomes "d...". What
    // follows the shortened part is dropped, so "ij" is gone and two parts remain.
    shortened.fitToOneRow( 26 );
    EXPECT_EQ( shortened.text(), "abcd..." );
    ASSERT_EQ( shortened.parts().size(), 2U );

    MultiFontText first;
    first.add( Text( "abcdefgh", NORMAL ) );
    first.add( Text( "ij", NORMAL ) );
    // Here the first part already overflows: 20 - 6 leaves 14, enough for two letters of 5 but not
    // for three. The second part goes entirely.
    first.fitToOneRow( 20 );
    EXPECT_EQ( first.text(), "ab..." );
    ASSERT_EQ( first.parts().size(), 1U );
}

TEST( TextTest, OwnLanguageIsCurrentOnlyWhileTheTextIsUsed )
{
    // A name and not a code, so that a setting put back in another spelling would fail the last
    // check.
    tarnwick::Settings::instance().setLanguage( "Polish" );
    const Text german( "ab cd", NORMAL, tarnwick::SupportedLanguage::GERMAN );
    // Measuring and drawing both use the text's own language, so both run before the setting is
    // checked. The width is 10 + 6 + 10, as for any text with these letters.
    EXPECT_EQ( german.width( 100 ), 26 );
    Image image = whiteImage( 40, 20 );
    german.drawInRoi( 0, 0, 40, image, { 0, 0, 40, 20 } );
    EXPECT_NE( paintedArea( image, WHITE ), Rect() );
    // The setting is put back exactly as it was written.
    EXPECT_EQ( tarnwick::Settings::instance().language(), "Polish" );
}
