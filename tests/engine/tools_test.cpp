#include "engine/tools.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

namespace
{
TEST( ToolsTest, TrimRemovesAsciiWhiteSpaceAtBothEnds )
{
    struct Case
    {
        std::string input;
        std::string expected;
    };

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
    EXPECT_EQ( toLower( "@[`{\xC4\xD6\xFF" ), "@[`{\xC4\xD6\xFF" );
    EXPECT_EQ( toUpper( "@[`{\xE4\xF6\xFF" ), "@[`{\xE4\xF6\xFF" );
    EXPECT_EQ( toLower( "AZ" ), "az" );
    EXPECT_EQ( toUpper( "az" ), "AZ" );
}

TEST( ToolsTest, Crc32MatchesZlib )
{
    EXPECT_EQ( calculateCRC32( nullptr, 0 ), 0u );
    const std::string check = "123456789";
    EXPECT_EQ( calculateCRC32( reinterpret_cast<const uint8_t*>( check.data() ), check.size() ), 0xCBF43926u );

    std::mt19937 random( 20240611 );
    std::vector<uint8_t> buffer( 1 << 20 );
    for ( uint8_t& byte : buffer ) {
        byte = static_cast<uint8_t>( random() );
    }

    std::vector<size_t> lengths;
    for ( size_t length = 0; length <= 5000; ++length ) {
        lengths.push_back( length );
    }
    lengths.insert( lengths.end(), { 65535, 65536, 65537, 300001, buffer.size() } );

    for ( const size_t length : lengths ) {
        // Start at an odd offset too, so no alignment is assumed.
        for ( const size_t offset : { size_t{ 0 }, size_t{ 3 } } ) {
            if ( offset + length > buffer.size() ) {
                continue;
            }
            const uint8_t* data = buffer.data() + offset;
            const uLong expected = crc32( crc32( 0, nullptr, 0 ), data, static_cast<uInt>( length ) );
            ASSERT_EQ( calculateCRC32( data, length ), expected ) << "length " << length << " offset " << offset;
        }
    }
}
} // namespace
