// The text field's window, cursor and pointer queries on the synthetic font (support/synthetic_font.h): letters
// advance 5, "." 2 (so "..." is 6), the space 6 in the normal size; the cursor glyph "|" is 3 x 12 at (0, 0).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/image.h"
#include "support/frame_comparison.h"
#include "support/pixel_at.h"
#include "support/synthetic_font.h"
#include "tarnwick/gui/ui_text_input.h"

using tarnwick::FontSize;
using tarnwick::FontType;
using tarnwick::TextInput;

namespace
{
testing::Environment* const environment = testing::AddGlobalTestEnvironment( new SyntheticFontEnvironment );

const FontType NORMAL{ FontSize::NORMAL, 0 };

// Twenty letters of 5 x 7 ("g" and "j" are not), 100 wide.
const std::string TWENTY = "abcdefhiklmnopqrsuvw";
const std::string TEN = "abcdefhikl";

constexpr uint32_t WHITE = 0xFFFFFFFFu;

uint32_t glyphOnWhite( uint8_t code, int32_t column, int32_t row )
{
    const uint32_t grey = 255u - syntheticfont::coverage( code, column, row );
    return 0xFF000000u | grey << 16 | grey << 8 | grey;
}
} // namespace

TEST( TextInputTest, OneLineWindowAroundTheCursor )
{
    struct Case
    {
        const char* rule;
        // Set one after the other on the same field, so that the window can remember where it was.
        std::vector<std::pair<std::string, int32_t>> texts;
        int32_t maxWidth;
        int32_t begin;
        int32_t length;
        int32_t width;
    };
    const Case cases[] = {
        { "a text that fits shows whole", { { "abc", 1 } }, 100, 0, 3, 15 },
        { "a text as wide as the room does not fit", { { TEN, 10 } }, 50, 2, 8, 46 },
        { "the cursor at the end: the window ends there, one ellipsis", { { TWENTY, 20 } }, 50, 12, 8, 46 },
        { "the cursor in the middle: four characters after it, ellipses at both ends",
          { { TWENTY, 10 } },
          50,
          7,
          7,
          47 },
        { "the cursor near the start: the window starts at 0", { { TWENTY, 3 } }, 50, 0, 8, 46 },
        { "the window stays where it was while the cursor is in it",
          { { TWENTY, 20 }, { TWENTY, 19 } },
          50,
          12,
          8,
          46 },
        { "the cursor left of the window pulls it left", { { TWENTY, 20 }, { TWENTY, 12 } }, 50, 9, 7, 47 },
        { "a short tail that fits is shown instead of an ellipsis", { { TWENTY, 20 }, { TEN, 5 } }, 50, 2, 8, 46 },
        // From 1 the narrow "j"s fit nine characters in the room of two ellipses; "a" fits in front of them.
        { "a window that would start at 1 starts at 0 when the first character fits",
          { { "ajjjjaaaaaaaaa", 14 }, { "ajjjjaaaaaaaaa", 5 } },
          50,
          0,
          10,
          48 },
        { "no room: nothing shows", { { "abc", 1 } }, -5, 0, 3, 15 },
        { "an empty text", { { "", 0 } }, 50, 0, 0, 0 },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        TextInput input( NORMAL, test.maxWidth, false );
        for ( const auto& [text, cursor] : test.texts ) {
            input.setText( text, cursor );
        }
        EXPECT_EQ( input.visibleTextBeginPos(), test.begin );
        EXPECT_EQ( input.visibleTextLength(), test.length );
        EXPECT_EQ( input.width(), test.width );
        if ( test.maxWidth > 0 ) {
            EXPECT_LE( input.width(), test.maxWidth );
            EXPECT_GE( input.cursorPosition(), input.visibleTextBeginPos() );
        }
    }
}

TEST( TextInputTest, CursorArea )
{
    struct Case
    {
        const char* rule;
        std::string text;
        int32_t cursor;
        int32_t maxWidth;
        bool isMultiLine;
        Rect area;
    };
    // "ab cd ef" wraps at 30 into "ab " (16 wide, the space kept) and "cd ef" (26).
    const Case cases[] = {
        { "an empty line: the glyph's own offset, centred on the pen", "", 0, 50, false, { -1, -1, 3, 12 } },
        { "an empty wrapped text: half the width further right", "", 0, 30, true, { 14, -1, 3, 12 } },
        { "after the characters before the cursor", "abc", 2, 100, false, { 9, -1, 3, 12 } },
        { "after the leading ellipsis", TWENTY, 20, 50, false, { 45, -1, 3, 12 } },
        { "wrapped, cursor at the end: the end of the centred last line", "ab cd ef", 8, 30, true, { 27, 16, 3, 12 } },
        { "wrapped, cursor inside a line", "ab cd ef", 4, 30, true, { 6, 16, 3, 12 } },
        { "a cursor beyond the text stands at its end", "abc", 9, 100, false, { 14, -1, 3, 12 } },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        TextInput input( NORMAL, test.maxWidth, test.isMultiLine );
        input.setText( test.text, test.cursor );
        EXPECT_EQ( input.cursorArea(), test.area );
    }
}

TEST( TextInputTest, PointerOnOneLine )
{
    struct Case
    {
        const char* rule;
        std::string text;
        int32_t cursor;
        int32_t pointerX;
        bool isCentred;
        int32_t position;
    };
    // Drawn in the area (10, 0, 100, 20); "abcd" is 20 wide.
    const Case cases[] = {
        { "at the start", "abcd", 0, 10, false, 0 },
        { "on the first character's middle", "abcd", 0, 12, false, 0 },
        { "just right of a middle: after that character", "abcd", 0, 13, false, 1 },
        { "right of the text: its end", "abcd", 0, 100, false, 4 },
        { "centred: the text starts at 50", "abcd", 0, 53, true, 1 },
        { "after the leading ellipsis the window's first character", TWENTY, 20, 16, false, 12 },
        { "the window's characters", TWENTY, 20, 19, false, 13 },
        { "an empty text", "", 0, 50, false, 0 },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        TextInput input( NORMAL, 50, false );
        input.setText( test.text, test.cursor );
        EXPECT_EQ( input.getCursorPosition( test.pointerX, { 10, 0, 100, 20 }, test.isCentred ), test.position );
    }
}

TEST( TextInputTest, PointerAndRowStepsOnWrappedText )
{
    // At 30: "ab " (16 wide, centred 7 right) and "cd ef" (26 wide, centred 2 right), 17 apart.
    TextInput input( NORMAL, 30, true );
    input.setText( "ab cd ef", 0 );
    const Rect area{ 100, 200, 30, 34 };

    struct Case
    {
        const char* rule;
        Point pointer;
        int32_t position;
    };
    const Case cases[] = {
        { "left of a centred line: its start", { 107, 205 }, 0 },
        { "inside the first line", { 110, 205 }, 1 },
        { "right of the first line: the next line's start", { 125, 205 }, 3 },
        { "inside the second line", { 107, 220 }, 4 },
        { "above the area: the first row", { 110, 150 }, 1 },
        { "below the last line: the last character", { 110, 240 }, 7 },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        EXPECT_EQ( input.getCursorPositionInArea( test.pointer, area ), test.position );
    }
    EXPECT_EQ( input.getCursorPositionInArea( { 110, 205 }, {} ), 0 );

    // Down from after "a" (x 7 + 5) to the nearest place on "cd ef" (x 2, 7, 12, 18, ...): after "d".
    EXPECT_EQ( input.getCursorPositionOnNearbyRow( 1, 30, false ), 5 );
    // Up from after "cd " (x 2 + 16) to the nearest of x 7, 12, 17, 23 on "ab ".
    EXPECT_EQ( input.getCursorPositionOnNearbyRow( 6, 30, true ), 2 );
    // No line above the first, none below the last, and no lines at all without a width.
    EXPECT_EQ( input.getCursorPositionOnNearbyRow( 1, 30, true ), 1 );
    EXPECT_EQ( input.getCursorPositionOnNearbyRow( 6, 30, false ), 6 );
    EXPECT_EQ( input.getCursorPositionOnNearbyRow( 6, 0, true ), 6 );
}

TEST( TextInputTest, DrawsTheWindowWithItsEllipses )
{
    struct Case
    {
        const char* rule;
        int32_t cursor;
        Rect painted;
        Point firstLetter;
        uint8_t letter;
    };
    // Each "." is 2 wide: "..." takes 6.
    const Case cases[] = {
        { "hidden start: an ellipsis first", 20, { 0, 2, 46, 7 }, { 6, 2 }, 'o' },
        { "hidden on both sides: an ellipsis at each end", 10, { 0, 2, 47, 7 }, { 6, 2 }, 'i' },
        { "the start shown: the letters first", 0, { 0, 2, 46, 7 }, { 0, 2 }, 'a' },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        TextInput input( NORMAL, 50, false );
        input.setText( TWENTY, test.cursor );
        Image image( 60, 12 );
        image.fill( WHITE );
        input.drawInRoi( 0, 0, image, { 0, 0, 60, 12 } );
        EXPECT_EQ( paintedArea( image, WHITE ), test.painted );
        EXPECT_EQ( pixelAt( image, test.firstLetter.x, test.firstLetter.y ), glyphOnWhite( test.letter, 0, 0 ) );
        const int32_t right = test.painted.x + test.painted.width - 2;
        const bool endsWithEllipsis = test.cursor != 20;
        EXPECT_EQ( pixelAt( image, right, 2 ),
                   endsWithEllipsis ? glyphOnWhite( '.', 0, 0 ) : glyphOnWhite( 'w', 3, 0 ) );
    }

    // A wrapped field draws like a wrapped text.
    TextInput wrapped( NORMAL, 30, true );
    wrapped.setText( "ab cd ef", 0 );
    Image image( 40, 40 );
    image.fill( WHITE );
    wrapped.drawInRoi( 0, 0, image, { 0, 0, 40, 40 } );
    EXPECT_EQ( paintedArea( image, WHITE ), Rect( 2, 2, 26, 24 ) );
}
