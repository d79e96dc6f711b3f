// The engine's icon: its shape at every size the desktop uses, and the kit's icon command.
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "datakit/icon_art.h"
#include "datakit/kit_commands.h"
#include "support/png_header.h"
#include "support/temp_directory.h"

namespace
{
float alphaAt( const datakit::Canvas& canvas, int32_t x, int32_t y )
{
    return canvas.at( x, y ).a;
}

TEST( IconArtTest, IsARoundedOpaqueTileWithTransparentCornersAndTheCrestInTheMiddle )
{
    for ( const int32_t size : { 16, 64, 128, 256 } ) {
        SCOPED_TRACE( size );
        const datakit::Canvas icon = datakit::paintIcon( size );
        ASSERT_EQ( icon.width(), size );
        ASSERT_EQ( icon.height(), size );

        // The rounded corners leave the corner pixels of the picture empty, but for a trace of the tile's shadow.
        for ( const auto& [x, y] : { std::pair{ 0, 0 }, { size - 1, 0 }, { 0, size - 1 }, { size - 1, size - 1 } } ) {
            EXPECT_LT( alphaAt( icon, x, y ), 0.1f ) << x << ", " << y;
        }
        // The tile is opaque from one side to the other across the middle.
        for ( int32_t x = size / 8; x < size - size / 8; ++x ) {
            EXPECT_FLOAT_EQ( alphaAt( icon, x, size / 2 ), 1.0f ) << x;
        }
        // The middle is the crest: the red shield or its gold tower, warm and saturated, never the sky's blue.
        const datakit::Color& middle = icon.at( size / 2, size / 2 );
        EXPECT_GT( middle.r, middle.b + 0.2f );
    }
}

TEST( IconArtTest, SizesOutsideTheRangeAreBroughtIntoIt )
{
    EXPECT_EQ( datakit::paintIcon( 1 ).width(), datakit::ICON_MIN_SIZE );
    EXPECT_EQ( datakit::paintIcon( 5000 ).width(), datakit::ICON_MAX_SIZE );
}

TEST( IconArtTest, RgbaBytesKeepTheOrderAndTheStraightAlpha )
{
    datakit::Canvas canvas( 2, 1 );
    canvas.ref( 0, 0 ) = { 1.0f, 0.0f, 0.5f, 1.0f };
    canvas.ref( 1, 0 ) = { 0.0f, 1.0f, 0.0f, 0.5f };
    const std::vector<uint8_t> expected = { 255, 0, 128, 255, 0, 255, 0, 128 };
    EXPECT_EQ( datakit::toRgbaBytes( canvas ), expected );
}

struct CommandCase
{
    std::vector<std::string> arguments; // the PNG path is appended when the case has one
    bool withPath;
    int status;
    uint32_t size; // of the written file; 0 when nothing may be written
};

TEST( IconCommandTest, WritesAnRgbaPngOfTheSizeAndRefusesWrongSizes )
{
    const CommandCase cases[] = {
        { { "64" }, true, 0, 64 },  { { "256" }, true, 0, 256 },
        { { "16" }, true, 0, 16 },  { { "15" }, true, 2, 0 },
        { { "1025" }, true, 2, 0 }, { { "64px" }, true, 2, 0 },
        { { "-64" }, true, 2, 0 },  { { "" }, true, 2, 0 },
        { { "64" }, false, 2, 0 },  { { "64", "x", "y" }, false, 2, 0 },
    };
    for ( const CommandCase& test : cases ) {
        const TempDirectory directory;
        const std::string path = directory.file( "icon.png" );
        std::vector<std::string> arguments = test.arguments;
        if ( test.withPath ) {
            arguments.push_back( path );
        }
        std::ostringstream out;
        std::ostringstream err;
        SCOPED_TRACE( ( arguments.empty() ? std::string() : arguments.front() ) + " with " +
                      std::to_string( arguments.size() ) + " arguments" );
        EXPECT_EQ( datakit::runIconCommand( arguments, out, err ), test.status ) << out.str() << err.str();
        if ( test.size == 0 ) {
            EXPECT_FALSE( std::filesystem::exists( path ) );
            EXPECT_NE( err.str().find( "usage: q7r-kit icon SIZE PNG" ), std::string::npos ) << err.str();
            continue;
        }
        const std::optional<PngHeader> header = readPngHeader( path );
        ASSERT_TRUE( header.has_value() );
        EXPECT_EQ( header->width, test.size );
        EXPECT_EQ( header->height, test.size );
        EXPECT_EQ( header->bitDepth, 8 );
        EXPECT_EQ( header->colorType, 6 );
    }
}

TEST( IconCommandTest, AFileThatCannotBeWrittenFails )
{
    const TempDirectory directory;
    std::ostringstream out;
    std::ostringstream err;
    const std::string path = directory.file( "missing-folder/icon.png" );
    EXPECT_EQ( datakit::runIconCommand( { "64", path }, out, err ), 1 );
    EXPECT_NE( out.str().find( "cannot write " + path ), std::string::npos ) << out.str();
}
} // namespace
