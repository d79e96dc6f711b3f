/*
 * Checks trim, split, toLower and toUpper on literal inputs, whose expected results fix which
 * bytes count as white space, where pieces end and which letters change.
 */
#include "engine/tools.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
TEST( ToolsTest, TrimRemovesAsciiWhiteSpaceAtBothEnds )
{
    struct Case
    {
        std::string input;
        std::string expected;
    };

    // The explicit length 3 keeps both NUL bytes, where a plain literal would stop at the first.
    // NUL and \xA0 are not white space here and stay.
    const std::vector<Case> cases = {
        { " \ta b\r\n", "a b" },
        { "   ", "" },
        { "", "" },
        { "\v\fx\v\f", "x" },
        { "inner \t space", "inner \t space" },
        { std::string( "\0a\0", 3 ), std::string( "\0a\0", 3 ) },
        { "\xA0x\xA0", "\xA0x\xA0" },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.input );
        EXPECT_EQ( trim( test.input ), test.expected );
    }
}

TEST( ToolsTest, SplitKeepsEveryPiece )
{
    struct Case
    {
        std::string input;
        std::vector<std::string> expected;
    };

    // Two separators give three pieces: "\n\n" yields three empty strings, and empty input yields
    // one.
    const std::vector<Case> cases = {
        { "a\nb\n", { "a", "b", "" } }, { "", { "" } },
        { "\n\n", { "", "", "" } },     { "whole", { "whole" } },
        { "\nlead", { "", "lead" } },   { "a\r\nb", { "a\r", "b" } },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.input );
        EXPECT_EQ( split( test.input, '\n' ), test.expected );
    }
}

TEST( ToolsTest, CaseMappingTouchesOnlyAsciiLetters )
{
    EXPECT_EQ( toLower( "Sound VOLUME" ), "sound volume" );
    EXPECT_EQ( toUpper( "Sound volume" ), "SOUND VOLUME" );
    // These characters sit directly beside A, Z, a and z in ASCII, so a range check that is off by
    // one fails here.
    EXPECT_EQ( toLower( "@[`{\xC4\xD6\xFF" ), "@[`{\xC4\xD6\xFF" );
    EXPECT_EQ( toUpper( "@[`{\xE4\xF6\xFF" ), "@[`{\xE4\xF6\xFF" );
    EXPECT_EQ( toLower( "AZ" ), "az" );
    EXPECT_EQ( toUpper( "az" ), "AZ" );
}
} // namespace
