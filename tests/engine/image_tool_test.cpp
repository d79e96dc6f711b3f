#include "engine/image_tool.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/image.h"
#include "engine/serialize.h"
#include "support/q7d_builder.h"

namespace
{
using Bytes = std::vector<uint8_t>;
using Pixels = std::vector<uint32_t>;

constexpr uint32_t OPAQUE = 0xFF000000u;

// Palette: 0 red-ish, 1 green-ish, 2 blue-ish.
PaletteImageFixture basicImage()
{
    PaletteImageFixture image;
    image.paletteSize = 3;
    image.palette = { 10, 20, 30, 40, 50, 60, 70, 80, 90 };
    image.x1 = 10;
    image.y1 = 20;
    image.x2 = 14;
    image.y2 = 22;
    image.spans = { { 1, 3 }, { 0, 4 } };
    image.indices = { 0, 1, 2, 1, 0, 5 };
    return image;
}

constexpr uint32_t ENTRY0 = OPAQUE | 30u << 16 | 20u << 8 | 10u;
constexpr uint32_t ENTRY1 = OPAQUE | 60u << 16 | 50u << 8 | 40u;
constexpr uint32_t ENTRY2 = OPAQUE | 90u << 16 | 80u << 8 | 70u;

struct Decoded
{
    bool ok{ false };
    Sprite sprite;
    std::string name;
    size_t left{ 0 };
};

Decoded decode( const Bytes& bytes )
{
    Decoded result;
    ROStreamBuf stream( bytes );
    result.ok = readPaletteImage( stream, result.sprite, result.name );
    result.left = stream.size();
    return result;
}

Decoded decode( const PaletteImageFixture& image, const Bytes& after = {} )
{
    ByteBuilder out;
    appendPaletteImage( out, image );
    out.bytes( after );
    return decode( out.data() );
}

Pixels pixelsOf( const Sprite& sprite )
{
    return Pixels( sprite.pixels(), sprite.pixels() + static_cast<size_t>( sprite.width() ) * sprite.height() );
}

TEST( PaletteImageTest, DecodesSpansPaletteAndPosition )
{
    const Decoded decoded = decode( basicImage() );
    ASSERT_TRUE( decoded.ok );
    EXPECT_EQ( decoded.sprite.width(), 4 );
    EXPECT_EQ( decoded.sprite.height(), 2 );
    EXPECT_EQ( decoded.sprite.x(), 10 );
    EXPECT_EQ( decoded.sprite.y(), 20 );
    // Row 0: span 1..3 gives 0, p, q, 0. Index 5 is past the palette: opaque black.
    EXPECT_EQ( pixelsOf( decoded.sprite ), ( Pixels{ 0, ENTRY0, ENTRY1, 0, ENTRY2, ENTRY1, ENTRY0, OPAQUE } ) );
    EXPECT_EQ( decoded.left, 0u );
}

TEST( PaletteImageTest, EdgeCasesOfTheFormat )
{
    struct Case
    {
        const char* rule;
        std::function<void( PaletteImageFixture& )> change;
        Bytes after;
        Pixels expectedPixels;
        std::string expectedName;
        size_t expectedLeft;
    };

    const std::vector<Case> cases = {
        { "indices below the transparent count are transparent",
          []( PaletteImageFixture& image ) { image.transparentCount = 1; },
          {},
          { 0, 0, ENTRY1, 0, ENTRY2, ENTRY1, 0, OPAQUE },
          "",
          0 },
        { "a row whose span is empty is transparent",
          []( PaletteImageFixture& image ) {
              image.spans = { { 2, 2 }, { 0, 4 } };
              image.indices = { 2, 1, 0, 5 };
          },
          {},
          { 0, 0, 0, 0, ENTRY2, ENTRY1, ENTRY0, OPAQUE },
          "",
          0 },
        { "the name keeps every byte",
          []( PaletteImageFixture& image ) { image.name = std::string( "ab\0c", 4 ); },
          {},
          { 0, ENTRY0, ENTRY1, 0, ENTRY2, ENTRY1, ENTRY0, OPAQUE },
          std::string( "ab\0c", 4 ),
          0 },
        { "missing index bytes at the end read as index 0",
          []( PaletteImageFixture& image ) {
              image.indices = { 0, 1, 2 };
          },
          {},
          { 0, ENTRY0, ENTRY1, 0, ENTRY2, ENTRY0, ENTRY0, ENTRY0 },
          "",
          0 },
        { "alpha nibbles: low nibble first, scaled by 17, on span pixels only",
          []( PaletteImageFixture& image ) {
              image.imageType = 4;
              image.alpha = { 0xF3, 0x10, 0xA0 };
          },
          {},
          { 0, ( ENTRY0 & 0xFFFFFF ) | 51u << 24, ENTRY1, 0, ( ENTRY2 & 0xFFFFFF ), ( ENTRY1 & 0xFFFFFF ) | 17u << 24,
            ( ENTRY0 & 0xFFFFFF ), ( OPAQUE & 0xFFFFFF ) | 170u << 24 },
          "",
          0 },
        { "alpha turns a transparent span pixel into black with that alpha",
          []( PaletteImageFixture& image ) {
              image.imageType = 4;
              image.transparentCount = 1;
              image.alpha = { 0xFF, 0xFF, 0x58 };
              image.skippedBlock = { 0xEE };
          },
          { 0x99 },
          { 0, 0xFF000000u, ENTRY1, 0, ENTRY2, ENTRY1, 0x88000000u, 0x55000000u },
          "",
          1 },
        { "with type 4 and T > 0, (total + 131) / 128 bytes are skipped",
          []( PaletteImageFixture& image ) {
              image.imageType = 4;
              image.transparentCount = 2;
              image.alpha = { 0xFF, 0xFF, 0xFF };
              image.skippedBlock = { 0xEE };
          },
          { 0x99, 0x98 },
          { 0, 0xFF000000u, 0xFF000000u, 0, ENTRY2, 0xFF000000u, 0xFF000000u, OPAQUE },
          "",
          2 },
        { "type 4 without transparent indices skips nothing",
          []( PaletteImageFixture& image ) {
              image.imageType = 4;
              image.alpha = { 0xFF, 0xFF, 0xFF };
          },
          { 0x99 },
          { 0, ENTRY0, ENTRY1, 0, ENTRY2, ENTRY1, ENTRY0, OPAQUE },
          "",
          1 },
        { "missing alpha bytes read as alpha 0",
          []( PaletteImageFixture& image ) {
              image.imageType = 4;
              image.alpha = { 0xFF };
          },
          {},
          { 0, ENTRY0, ENTRY1, 0, ENTRY2 & 0xFFFFFF, ENTRY1 & 0xFFFFFF, ENTRY0 & 0xFFFFFF, 0 },
          "",
          0 },
        { "rows of odd length start their alpha in the middle of a byte",
          []( PaletteImageFixture& image ) {
              image.imageType = 4;
              image.spans = { { 0, 3 }, { 1, 4 } };
              image.alpha = { 0x21, 0x43, 0x65 };
          },
          {},
          { ( ENTRY0 & 0xFFFFFF ) | 17u << 24, ( ENTRY1 & 0xFFFFFF ) | 34u << 24, ( ENTRY2 & 0xFFFFFF ) | 51u << 24, 0,
            0, ( ENTRY1 & 0xFFFFFF ) | 68u << 24, ( ENTRY0 & 0xFFFFFF ) | 85u << 24, 102u << 24 },
          "",
          0 },
        { "alpha bytes missing from the middle of a row read as alpha 0",
          []( PaletteImageFixture& image ) {
              image.imageType = 4;
              image.spans = { { 0, 3 }, { 1, 4 } };
              image.alpha = { 0x21, 0x43 };
          },
          {},
          { ( ENTRY0 & 0xFFFFFF ) | 17u << 24, ( ENTRY1 & 0xFFFFFF ) | 34u << 24, ( ENTRY2 & 0xFFFFFF ) | 51u << 24, 0,
            0, ( ENTRY1 & 0xFFFFFF ) | 68u << 24, ENTRY0 & 0xFFFFFF, 0 },
          "",
          0 },
        { "an alpha picture without span pixels takes every byte left as its nibbles",
          []( PaletteImageFixture& image ) {
              image.imageType = 4;
              image.spans = { { 2, 2 }, { 0, 0 } };
              image.indices = {};
          },
          { 0x99, 0x98 },
          { 0, 0, 0, 0, 0, 0, 0, 0 },
          "",
          0 },
        { "another image type reads no alpha",
          []( PaletteImageFixture& image ) { image.imageType = 7; },
          { 0xFF, 0xFF },
          { 0, ENTRY0, ENTRY1, 0, ENTRY2, ENTRY1, ENTRY0, OPAQUE },
          "",
          2 },
        { "a full palette of 256 entries",
          []( PaletteImageFixture& image ) {
              image.paletteSize = 256;
              image.transparentCount = 255;
              image.palette.resize( 256 * 3, 1 );
              image.indices = { 255, 254, 255, 255, 255, 255 };
          },
          {},
          { 0, 0xFF010101u, 0, 0, 0xFF010101u, 0xFF010101u, 0xFF010101u, 0xFF010101u },
          "",
          0 },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        PaletteImageFixture image = basicImage();
        test.change( image );
        const Decoded decoded = decode( image, test.after );
        ASSERT_TRUE( decoded.ok );
        EXPECT_EQ( pixelsOf( decoded.sprite ), test.expectedPixels );
        EXPECT_EQ( decoded.name, test.expectedName );
        EXPECT_EQ( decoded.left, test.expectedLeft );
    }
}

TEST( PaletteImageTest, SkippedBlockLengthFollowsTheSpanPixelCount )
{
    struct Case
    {
        int16_t spanPixels;
        size_t skipped;
    };

    const std::vector<Case> cases = { { 1, 1 }, { 124, 1 }, { 125, 2 }, { 252, 2 }, { 253, 3 } };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.spanPixels );
        PaletteImageFixture image;
        image.paletteSize = 2;
        image.transparentCount = 1;
        image.palette = { 1, 2, 3, 4, 5, 6 };
        image.imageType = 4;
        image.x2 = test.spanPixels;
        image.y2 = 1;
        image.spans = { { 0, test.spanPixels } };
        image.indices = Bytes( static_cast<size_t>( test.spanPixels ), 1 );
        image.alpha = Bytes( static_cast<size_t>( test.spanPixels + 1 ) / 2, 0xFF );

        const Decoded decoded = decode( image, Bytes( 4, 0x99 ) );
        ASSERT_TRUE( decoded.ok );
        EXPECT_EQ( decoded.left, 4 - test.skipped );
    }
}

TEST( PaletteImageTest, AllEdgesZeroGivesAnEmptySprite )
{
    PaletteImageFixture image = basicImage();
    image.x1 = image.y1 = image.x2 = image.y2 = 0;
    image.imageType = 4;
    image.spans.clear();
    image.indices.clear();

    const Decoded decoded = decode( image, { 1, 2, 3 } );
    EXPECT_TRUE( decoded.ok );
    EXPECT_TRUE( decoded.sprite.empty() );
    EXPECT_EQ( decoded.sprite.x(), 0 );
    EXPECT_EQ( decoded.sprite.y(), 0 );
    EXPECT_EQ( decoded.left, 3u );
}

// x1 = x2 with rows: a sprite without pixels at (x1, y1) that reads its line table and nothing more, so that the
// next picture of a list follows it. Only the alpha type takes more: its nibble count of 0 reads as all that is left.
TEST( PaletteImageTest, WidthZeroGivesAnEmptySpriteAtItsPosition )
{
    struct Case
    {
        const char* rule;
        uint8_t imageType;
        int32_t x1;
        int32_t y1;
        int32_t height;
        size_t left;
    };
    const Case cases[] = {
        { "one row", 0, 10, 20, 1, 3 },
        { "three rows of the second plain type", 1, 7, 0, 3, 3 },
        { "a negative position", 0, -5, -9, 2, 3 },
        { "an unknown type, read as plain", 9, 1, 1, 2, 3 },
        { "the alpha type", 4, 3, 4, 2, 0 },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        PaletteImageFixture image = basicImage();
        image.imageType = test.imageType;
        image.transparentCount = 1;
        image.x1 = image.x2 = test.x1;
        image.y1 = test.y1;
        image.y2 = test.y1 + test.height;
        image.spans.assign( static_cast<size_t>( test.height ), { 0, 0 } );
        image.indices.clear();

        const Decoded decoded = decode( image, { 1, 2, 3 } );
        EXPECT_TRUE( decoded.ok );
        EXPECT_TRUE( decoded.sprite.empty() );
        EXPECT_EQ( decoded.sprite.x(), test.x1 );
        EXPECT_EQ( decoded.sprite.y(), test.y1 );
        EXPECT_EQ( decoded.left, test.left );
    }

    PaletteImageFixture brokenSpan = basicImage();
    brokenSpan.x2 = brokenSpan.x1;
    brokenSpan.spans = { { 0, 0 }, { 0, 1 } };
    EXPECT_FALSE( decode( brokenSpan ).ok );
}

TEST( PaletteImageTest, BrokenRulesFail )
{
    struct Case
    {
        const char* rule;
        std::function<void( PaletteImageFixture& )> change;
    };

    const std::vector<Case> cases = {
        { "palette size 0", []( PaletteImageFixture& image ) { image.paletteSize = 0; } },
        { "palette size 257",
          []( PaletteImageFixture& image ) {
              image.paletteSize = 257;
              image.palette.resize( 257 * 3 );
          } },
        { "transparent count equal to the palette size",
          []( PaletteImageFixture& image ) { image.transparentCount = 3; } },
        { "transparent count above the palette size",
          []( PaletteImageFixture& image ) { image.transparentCount = 9; } },
        { "height 0", []( PaletteImageFixture& image ) { image.y2 = image.y1; } },
        { "negative height", []( PaletteImageFixture& image ) { image.y2 = image.y1 - 2; } },
        { "width 0 under spans of 2 and 4 pixels", []( PaletteImageFixture& image ) { image.x2 = image.x1; } },
        { "negative width", []( PaletteImageFixture& image ) { image.x2 = image.x1 - 4; } },
        { "a width that overflows 32 bits",
          []( PaletteImageFixture& image ) {
              image.x1 = INT32_MIN;
              image.x2 = INT32_MAX;
          } },
        { "a height that overflows 32 bits",
          []( PaletteImageFixture& image ) {
              image.y1 = INT32_MIN;
              image.y2 = INT32_MAX;
          } },
        { "a width beyond the largest picture", []( PaletteImageFixture& image ) { image.x2 = image.x1 + 8193; } },
        { "a line table shorter than the height", []( PaletteImageFixture& image ) { image.y2 = image.y1 + 3; } },
        { "first offset not 0",
          []( PaletteImageFixture& image ) {
              image.offsets = { 1, 3 };
          } },
        { "second offset not the first row's span length",
          []( PaletteImageFixture& image ) {
              image.offsets = { 0, 1 };
          } },
        { "negative startX",
          []( PaletteImageFixture& image ) {
              image.spans[1] = { -1, 3 };
          } },
        { "endX past the width",
          []( PaletteImageFixture& image ) {
              image.spans[1] = { 0, 5 };
          } },
        { "startX after endX",
          []( PaletteImageFixture& image ) {
              image.spans[1] = { 3, 2 };
          } },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        PaletteImageFixture image = basicImage();
        test.change( image );
        EXPECT_FALSE( decode( image ).ok );
    }
}

TEST( PaletteImageTest, LargestPictureDecodes )
{
    PaletteImageFixture image;
    image.paletteSize = 1;
    image.palette = { 1, 2, 3 };
    image.x1 = -5;
    image.x2 = 8187;
    image.y2 = 2;
    image.spans = { { 8191, 8192 }, { 0, 0 } };
    image.indices = { 0 };

    const Decoded decoded = decode( image );
    ASSERT_TRUE( decoded.ok );
    EXPECT_EQ( decoded.sprite.width(), 8192 );
    EXPECT_EQ( decoded.sprite.x(), -5 );
    EXPECT_EQ( decoded.sprite.pixels()[8191], 0xFF030201u );
    EXPECT_EQ( decoded.sprite.pixels()[8192], 0u );
}

TEST( PaletteImageTest, AStreamThatFailedBeforeIsRefused )
{
    ByteBuilder out;
    appendPaletteImage( out, basicImage() );
    ROStreamBuf stream( out.data() );
    stream.setFail( true );
    Sprite sprite;
    std::string name;
    EXPECT_FALSE( readPaletteImage( stream, sprite, name ) );
}
} // namespace
