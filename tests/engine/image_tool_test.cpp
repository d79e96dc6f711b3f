/*
 * Checks readPaletteImage, which turns a stored picture with a palette, row spans and optional
 * alpha nibbles into a sprite. The tests describe a picture as a datakit::PaletteImage, let the
 * kit write its bytes, sometimes cut, patch or extend them, and decode the result. Besides the
 * pixels, most tests check how many bytes remain in the stream, because a following picture would
 * be read from exactly there. Nearly all of them start from the small picture of basicImage and
 * change one thing about it.
 */
#include "engine/image_tool.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datakit/picture_writer.h"
#include "engine/image.h"
#include "engine/serialize.h"
#include "support/q7d_builder.h"

namespace
{
using Bytes = std::vector<uint8_t>;
using Pixels = std::vector<uint32_t>;

constexpr uint32_t OPAQUE = 0xFF000000u;

// Palette: 0 red-ish, 1 green-ish, 2 blue-ish. A 4 x 2 picture at (10, 20).
datakit::PaletteImage basicImage()
{
    datakit::PaletteImage image;
    image.palette = { { 10, 20, 30 }, { 40, 50, 60 }, { 70, 80, 90 } };
    image.x = 10;
    image.y = 20;
    image.width = 4;
    image.height = 2;
    // A span is { first column, column after the last }. Row 0 covers columns 1 and 2, row 1
    // covers columns 0 to 3, and only these 2 + 4 = 6 pixels have an index below. A change to the
    // spans has to keep the index count in step.
    image.rows = { { 1, 3 }, { 0, 4 } };
    image.indices = { 0, 1, 2, 1, 0, 5 };
    return image;
}

// Returns the builder rather than plain bytes, because it can still find fields by name, which the
// tests use to cut or patch them.
ByteBuilder imageBytes( const datakit::PaletteImage& image )
{
    ByteBuilder out;
    addPaletteImage( out, image );
    return out;
}

// The first palette byte lands in the lowest byte of the pixel: { 10, 20, 30 } becomes 0xFF1E140A.
constexpr uint32_t ENTRY0 = OPAQUE | 30u << 16 | 20u << 8 | 10u;
constexpr uint32_t ENTRY1 = OPAQUE | 60u << 16 | 50u << 8 | 40u;
constexpr uint32_t ENTRY2 = OPAQUE | 90u << 16 | 80u << 8 | 70u;

struct Decoded
{
    bool ok{ false };
    Sprite sprite;
    std::string name;
    // Bytes not read after the picture. A wrong count means that the decoder took too much or too
    // little, even when the pixels are right.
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

// Appends `after` behind a complete picture, to see whether the decoder leaves those bytes alone.
Decoded decode( const datakit::PaletteImage& image, const Bytes& after = {} )
{
    ByteBuilder out = imageBytes( image );
    out.bytes( after );
    return decode( out.data() );
}

Pixels pixelsOf( const Sprite& sprite )
{
    // The cast comes before the multiplication, so the pixel count is worked out in size_t and not
    // in 32 bits.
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

// Each case changes the basic picture, writes it, optionally cuts the bytes and appends others,
// then decodes. Missing data at the end, an index past the palette and an unknown image type are
// all accepted here; rules that make decoding fail are tested in BrokenRulesFail.
TEST( PaletteImageTest, EdgeCasesOfTheFormat )
{
    // Where the written picture is cut short, when it is: a field and a count of its bytes that stay.
    struct Cut
    {
        // Null means that the picture is not cut. { "indices", 3 } keeps three index bytes, so the
        // other three read as index 0 and the 7s written there never reach the decoder.
        const char* field{ nullptr };
        size_t kept{ 0 };
    };
    struct Case
    {
        const char* rule;
        // Works on the description before it is written, so the kit lays out the changed picture
        // consistently.
        std::function<void( datakit::PaletteImage& )> change;
        Cut cut;
        Bytes after;
        Pixels expectedPixels;
        std::string expectedName;
        size_t expectedLeft;
    };

    const std::vector<Case> cases = {
        { "indices below the transparent count are transparent",
          []( datakit::PaletteImage& image ) { image.transparentCount = 1; },
          {},
          {},
          { 0, 0, ENTRY1, 0, ENTRY2, ENTRY1, 0, OPAQUE },
          "",
          0 },
        { "a row whose span is empty is transparent",
          []( datakit::PaletteImage& image ) {
              // Row 0 has no pixels to store, so its two indices have to go as well; the four that
              // remain all belong to row 1.
              image.rows = { { 2, 2 }, { 0, 4 } };
              image.indices = { 2, 1, 0, 5 };
          },
          {},
          {},
          { 0, 0, 0, 0, ENTRY2, ENTRY1, ENTRY0, OPAQUE },
          "",
          0 },
        { "the name keeps every byte",
          []( datakit::PaletteImage& image ) { image.name = std::string( "ab\0c", 4 ); },
          {},
          {},
          { 0, ENTRY0, ENTRY1, 0, ENTRY2, ENTRY1, ENTRY0, OPAQUE },
          std::string( "ab\0c", 4 ),
          0 },
        { "missing index bytes at the end read as index 0",
          []( datakit::PaletteImage& image ) { image.indices = { 0, 1, 2, 7, 7, 7 }; },
          { "indices", 3 },
          {},
          { 0, ENTRY0, ENTRY1, 0, ENTRY2, ENTRY0, ENTRY0, ENTRY0 },
          "",
          0 },
        { "alpha nibbles: low nibble first, scaled by 17, on span pixels only",
          []( datakit::PaletteImage& image ) {
              // The nibbles follow the span pixels and not the columns. The first pixel has 3 x 17
              // = 51, the second 15 x 17 = 255, and the last 10 x 17 = 170. Pixels outside the
              // spans stay 0 and use up no nibble.
              image.imageType = datakit::PaletteImageType::ALPHA;
              // Stored as the bytes 0xF3, 0x10, 0xA0.
              image.alpha = { 3, 15, 0, 1, 0, 10 };
          },
          {},
          {},
          { 0, ( ENTRY0 & 0xFFFFFF ) | 51u << 24, ENTRY1, 0, ( ENTRY2 & 0xFFFFFF ), ( ENTRY1 & 0xFFFFFF ) | 17u << 24,
            ( ENTRY0 & 0xFFFFFF ), ( OPAQUE & 0xFFFFFF ) | 170u << 24 },
          "",
          0 },
        { "alpha turns a transparent span pixel into black with that alpha",
          []( datakit::PaletteImage& image ) {
              // Index 0 is transparent, so it loses its colour but still takes its nibble: the
              // fifth span pixel has 8 x 17 = 136 and becomes 0x88000000. The kit writes the
              // skipped block itself, so the single byte in `after` must be left over.
              image.imageType = datakit::PaletteImageType::ALPHA;
              image.transparentCount = 1;
              // Stored as the bytes 0xFF, 0xFF, 0x58, then a skipped block of one byte.
              image.alpha = { 15, 15, 15, 15, 8, 5 };
          },
          {},
          { 0x99 },
          { 0, 0xFF000000u, ENTRY1, 0, ENTRY2, ENTRY1, 0x88000000u, 0x55000000u },
          "",
          1 },
        { "with type 4 and T > 0, (total + 131) / 128 bytes are skipped",
          []( datakit::PaletteImage& image ) {
              image.imageType = datakit::PaletteImageType::ALPHA;
              image.transparentCount = 2;
              image.alpha.assign( 6, 15 );
          },
          {},
          { 0x99, 0x98 },
          { 0, 0xFF000000u, 0xFF000000u, 0, ENTRY2, 0xFF000000u, 0xFF000000u, OPAQUE },
          "",
          2 },
        { "type 4 without transparent indices skips nothing",
          []( datakit::PaletteImage& image ) {
              // With a transparent count of 0 there is no block to skip, so the appended byte must
              // remain. A decoder that skipped one anyway would leave 0.
              image.imageType = datakit::PaletteImageType::ALPHA;
              image.alpha.assign( 6, 15 );
          },
          {},
          { 0x99 },
          { 0, ENTRY0, ENTRY1, 0, ENTRY2, ENTRY1, ENTRY0, OPAQUE },
          "",
          1 },
        { "missing alpha bytes read as alpha 0",
          []( datakit::PaletteImage& image ) {
              // One byte is kept, which holds two nibbles: the first two span pixels are opaque
              // and the other four become fully transparent while keeping their colour.
              image.imageType = datakit::PaletteImageType::ALPHA;
              image.alpha = { 15, 15, 15, 15, 15, 15 };
          },
          { "alpha", 1 },
          {},
          { 0, ENTRY0, ENTRY1, 0, ENTRY2 & 0xFFFFFF, ENTRY1 & 0xFFFFFF, ENTRY0 & 0xFFFFFF, 0 },
          "",
          0 },
        { "rows of odd length start their alpha in the middle of a byte",
          []( datakit::PaletteImage& image ) {
              // Three span pixels in each row are stored as the bytes 0x21, 0x43 and 0x65. Row 1
              // starts with the high nibble of the second byte, 4 x 17 = 68, so the nibble
              // position has to carry on from row to row.
              image.imageType = datakit::PaletteImageType::ALPHA;
              image.rows = { { 0, 3 }, { 1, 4 } };
              image.alpha = { 1, 2, 3, 4, 5, 6 };
          },
          {},
          {},
          { ( ENTRY0 & 0xFFFFFF ) | 17u << 24, ( ENTRY1 & 0xFFFFFF ) | 34u << 24, ( ENTRY2 & 0xFFFFFF ) | 51u << 24, 0,
            0, ( ENTRY1 & 0xFFFFFF ) | 68u << 24, ( ENTRY0 & 0xFFFFFF ) | 85u << 24, 102u << 24 },
          "",
          0 },
        { "alpha bytes missing from the middle of a row read as alpha 0",
          []( datakit::PaletteImage& image ) {
              // The same bytes cut after 0x43: the first pixel of row 1 still has its nibble, the
              // next two have none.
              image.imageType = datakit::PaletteImageType::ALPHA;
              image.rows = { { 0, 3 }, { 1, 4 } };
              image.alpha = { 1, 2, 3, 4, 5, 6 };
          },
          { "alpha", 2 },
          {},
          { ( ENTRY0 & 0xFFFFFF ) | 17u << 24, ( ENTRY1 & 0xFFFFFF ) | 34u << 24, ( ENTRY2 & 0xFFFFFF ) | 51u << 24, 0,
            0, ( ENTRY1 & 0xFFFFFF ) | 68u << 24, ENTRY0 & 0xFFFFFF, 0 },
          "",
          0 },
        { "an alpha picture without span pixels takes every byte left as its nibbles",
          []( datakit::PaletteImage& image ) {
              // Both spans are empty, so there are no nibbles to count, yet the two appended bytes
              // are consumed.
              image.imageType = datakit::PaletteImageType::ALPHA;
              image.rows = { { 2, 2 }, { 0, 0 } };
              image.indices = {};
          },
          {},
          { 0x99, 0x98 },
          { 0, 0, 0, 0, 0, 0, 0, 0 },
          "",
          0 },
        { "another image type reads no alpha",
          []( datakit::PaletteImage& image ) { image.imageType = static_cast<datakit::PaletteImageType>( 7 ); },
          {},
          { 0xFF, 0xFF },
          { 0, ENTRY0, ENTRY1, 0, ENTRY2, ENTRY1, ENTRY0, OPAQUE },
          "",
          2 },
        { "a full palette of 256 entries",
          []( datakit::PaletteImage& image ) {
              // The largest transparent count a palette of 256 allows: index 254 is still
              // transparent and only 255 is visible.
              image.transparentCount = 255;
              image.palette.resize( 256, { 1, 1, 1 } );
              image.indices = { 255, 254, 255, 255, 255, 255 };
          },
          {},
          {},
          { 0, 0xFF010101u, 0, 0, 0xFF010101u, 0xFF010101u, 0xFF010101u, 0xFF010101u },
          "",
          0 },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        datakit::PaletteImage image = basicImage();
        test.change( image );
        ByteBuilder bytes = imageBytes( image );
        // The cut has to come before `after` is appended, since it drops everything from that
        // position on.
        if ( test.cut.field != nullptr ) {
            bytes.cut( bytes.at( test.cut.field ) + test.cut.kept );
        }
        bytes.bytes( test.after );
        const Decoded decoded = decode( bytes.data() );
        ASSERT_TRUE( decoded.ok );
        EXPECT_EQ( pixelsOf( decoded.sprite ), test.expectedPixels );
        EXPECT_EQ( decoded.name, test.expectedName );
        EXPECT_EQ( decoded.left, test.expectedLeft );
    }
}

// The block skipped after the alpha nibbles is (pixels + 131) / 128 bytes long, rounded down. 124
// pixels give 255 / 128 = 1 and 125 give 256 / 128 = 2; 252 and 253 sit on either side of the next
// step.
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
        datakit::PaletteImage image;
        // A transparent index must exist, or nothing is skipped at all. The pixels below all use
        // index 1, which shows that the count alone decides and not the use of such an index.
        image.transparentCount = 1;
        image.palette = { { 1, 2, 3 }, { 4, 5, 6 } };
        image.imageType = datakit::PaletteImageType::ALPHA;
        image.width = test.spanPixels;
        image.height = 1;
        image.rows = { { 0, test.spanPixels } };
        image.indices = Bytes( static_cast<size_t>( test.spanPixels ), 1 );
        image.alpha = Bytes( static_cast<size_t>( test.spanPixels ), 15 );

        // The bytes after the alpha block stand for the skipped block and what follows the picture.
        ByteBuilder bytes = imageBytes( image );
        // Replaces the kit's own block with four bytes, one more than the longest skip in the
        // table, so the decoder never runs out and the rest shows how many it took.
        bytes.cut( bytes.at( "skippedBlock" ) ).fill( 4, 0x99 );
        const Decoded decoded = decode( bytes.data() );
        ASSERT_TRUE( decoded.ok );
        EXPECT_EQ( decoded.left, 4 - test.skipped );
    }
}

// With all four edges 0 the decoder stops before the alpha data: the three bytes behind remain
// although the type is alpha. WidthZeroGivesAnEmptySpriteAtItsPosition shows that an alpha picture
// with rows but no width takes them all.
TEST( PaletteImageTest, AllEdgesZeroGivesAnEmptySprite )
{
    datakit::PaletteImage image = basicImage();
    image.x = image.y = image.width = image.height = 0;
    image.imageType = datakit::PaletteImageType::ALPHA;
    image.rows.clear();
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
        datakit::PaletteImage image = basicImage();
        image.imageType = static_cast<datakit::PaletteImageType>( test.imageType );
        image.transparentCount = 1;
        image.x = test.x1;
        image.y = test.y1;
        image.width = 0;
        image.height = test.height;
        // The line table still needs one row for each line of the height, and with a width of 0
        // only empty spans fit.
        image.rows.assign( static_cast<size_t>( test.height ), { 0, 0 } );
        image.indices.clear();

        const Decoded decoded = decode( image, { 1, 2, 3 } );
        EXPECT_TRUE( decoded.ok );
        EXPECT_TRUE( decoded.sprite.empty() );
        EXPECT_EQ( decoded.sprite.x(), test.x1 );
        EXPECT_EQ( decoded.sprite.y(), test.y1 );
        EXPECT_EQ( decoded.left, test.left );
    }

    // A span wider than the picture's width of 0 breaks the line table's rules.
    datakit::PaletteImage image = basicImage();
    image.rows = { { 0, 0 }, { 0, 1 } };
    image.indices = { 1 };
    ByteBuilder brokenSpan = imageBytes( image );
    // The picture is written with x1 = 10 and width 4, and only then is x2 set to 10. The span {
    // 0, 1 } in row 1 therefore ends past the width of 0.
    brokenSpan.patchLE32( brokenSpan.at( "x2" ), 10 );
    EXPECT_FALSE( decode( brokenSpan.data() ).ok );
}

// The basic picture with one field changed at a time to break a rule: the bytes are the kit's, changed in place.
TEST( PaletteImageTest, BrokenRulesFail )
{
    using Change = std::function<void( ByteBuilder& )>;
    // These helpers build a change to be applied later. They capture by value because their
    // parameters are gone by then, and look the field up in the bytes they are given. `offset`
    // counts bytes from the start of the field.
    const auto set16 = []( const char* field, uint16_t value, size_t offset = 0 ) -> Change {
        return [=]( ByteBuilder& bytes ) { bytes.patchLE16( bytes.at( field ) + offset, value ); };
    };
    const auto set32 = []( const char* field, uint32_t value, size_t offset = 0 ) -> Change {
        return [=]( ByteBuilder& bytes ) { bytes.patchLE32( bytes.at( field ) + offset, value ); };
    };
    // Some rules can be broken alone only by changing two fields: with first offset 1 and second
    // offset 3 the difference is still the 2 pixels of row 0, so just the rule about the first
    // offset is violated.
    const auto both = []( Change first, Change second ) -> Change {
        return [=]( ByteBuilder& bytes ) {
            first( bytes );
            second( bytes );
        };
    };
    // As edges these give a size of 2^31 - 1 + 2^31 = 2^32 - 1, which does not fit in a signed
    // 32-bit number.
    constexpr uint32_t minimum = static_cast<uint32_t>( INT32_MIN );
    constexpr uint32_t maximum = static_cast<uint32_t>( INT32_MAX );

    // Offsets into the line table follow from its rows of 8 bytes: 4 is the pixel offset of row 0,
    // while 8, 10 and 12 are startX, endX and pixel offset of row 1.
    struct Case
    {
        const char* rule;
        Change change;
    };
    // The picture: x1 = 10, y1 = 20, x2 = 14, y2 = 22; row spans {1, 3} and {0, 4}. A line-table row is startX,
    // endX (16 bits each) and its offset (32 bits).
    const std::vector<Case> cases = {
        { "palette size 0", set16( "paletteSize", 0 ) },
        { "palette size 257", set16( "paletteSize", 257 ) },
        { "transparent count equal to the palette size", set16( "transparentCount", 3 ) },
        { "transparent count above the palette size", set16( "transparentCount", 9 ) },
        { "height 0", set32( "y2", 20 ) },
        { "negative height", set32( "y2", 18 ) },
        { "width 0 under spans of 2 and 4 pixels", set32( "x2", 10 ) },
        { "negative width", set32( "x2", 6 ) },
        { "a width that overflows 32 bits", both( set32( "x1", minimum ), set32( "x2", maximum ) ) },
        { "a height that overflows 32 bits", both( set32( "y1", minimum ), set32( "y2", maximum ) ) },
        { "a width beyond the largest picture", set32( "x2", 10 + 8193 ) },
        { "a line table shorter than the height", set32( "y2", 23 ) },
        { "first offset not 0", both( set32( "lineTable", 1, 4 ), set32( "lineTable", 3, 12 ) ) },
        { "second offset not the first row's span length", set32( "lineTable", 1, 12 ) },
        { "negative startX", set16( "lineTable", 0xFFFF, 8 ) },
        { "endX past the width", set16( "lineTable", 5, 10 ) },
        { "startX after endX", both( set16( "lineTable", 3, 8 ), set16( "lineTable", 2, 10 ) ) },
    };

    // The unchanged bytes must decode; otherwise each case below would pass without its change
    // being the reason.
    ASSERT_TRUE( decode( imageBytes( basicImage() ).data() ).ok );
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        ByteBuilder bytes = imageBytes( basicImage() );
        test.change( bytes );
        EXPECT_FALSE( decode( bytes.data() ).ok );
    }
}

TEST( PaletteImageTest, LargestPictureDecodes )
{
    datakit::PaletteImage image;
    image.palette = { { 1, 2, 3 } };
    image.x = -5;
    image.width = 8192;
    image.height = 2;
    // One span pixel in the last column is enough to reach the largest width, one less than the
    // 8193 refused in BrokenRulesFail, without storing 8192 indices.
    image.rows = { { 8191, 8192 }, { 0, 0 } };
    image.indices = { 0 };

    const Decoded decoded = decode( image );
    ASSERT_TRUE( decoded.ok );
    EXPECT_EQ( decoded.sprite.width(), 8192 );
    EXPECT_EQ( decoded.sprite.x(), -5 );
    EXPECT_EQ( decoded.sprite.pixels()[8191], 0xFF030201u );
    // The first pixel of row 1, right behind the visible one; it must stay transparent because
    // that row's span is empty.
    EXPECT_EQ( decoded.sprite.pixels()[8192], 0u );
}

TEST( PaletteImageTest, AStreamThatFailedBeforeIsRefused )
{
    const ByteBuilder out = imageBytes( basicImage() );
    ROStreamBuf stream( out.data() );
    // The bytes themselves are valid, so only the state of the stream can be the cause of the
    // refusal.
    stream.setFail( true );
    Sprite sprite;
    std::string name;
    EXPECT_FALSE( readPaletteImage( stream, sprite, name ) );
}
} // namespace
