// The kit's picture, font and sound writers against the engine's decoders: what one writes, the other reads back.
#include <limits>

#include <gtest/gtest.h>

#include "datakit/font_writer.h"
#include "datakit/palette_quantizer.h"
#include "datakit/picture_writer.h"
#include "datakit/sound_writer.h"
#include "engine/q7d_file.h"
#include "support/pixel_at.h"

namespace
{
using datakit::PaletteImage;
using datakit::PaletteImageType;
using datakit::RowSpan;

// Sends pictures, fonts and sounds through the kit's writers and the engine's decoders and
// compares what comes back. The picture tests build a PaletteImage, and decodeList turns a list of
// them into bytes and then into sprites. Pixels are compared as 32-bit values with red in the
// lowest byte, then green, blue and alpha. The writers signal a refusal by returning no bytes, so
// the refusal tests check for an empty result.
uint32_t opaque( uint8_t red, uint8_t green, uint8_t blue )
{
    return 0xFF000000u | static_cast<uint32_t>( blue ) << 16 | static_cast<uint32_t>( green ) << 8 | red;
}

// A 4 x 3 picture at (10, 20): row 0 spans columns 1 to 2, row 1 is empty, row 2 spans all four columns.
PaletteImage makeSpannedImage( PaletteImageType type, uint16_t transparentCount )
{
    PaletteImage image;
    image.palette = { { 0, 0, 0 }, { 200, 10, 20 }, { 30, 40, 250 } };
    // Palette indices below this count are transparent: with 1, index 0 is a hole; with 0, it is
    // an ordinary colour.
    image.transparentCount = transparentCount;
    image.name = "spanned";
    image.imageType = type;
    image.x = 10;
    image.y = 20;
    image.width = 4;
    image.height = 3;
    // A span includes its start and excludes its end, so {1, 3} covers columns 1 and 2 and {0, 0}
    // covers none. Indices and alpha values exist for span pixels only: 2 + 0 + 4 = 6 of the 12
    // pixels.
    image.rows = { RowSpan{ 1, 3 }, RowSpan{ 0, 0 }, RowSpan{ 0, 4 } };
    image.indices = { 1, 2, 0, 1, 2, 1 };
    if ( type == PaletteImageType::ALPHA ) {
        // Six span pixels; the last value has no partner and leaves the high nibble of its byte empty.
        image.alpha = { 15, 3, 8, 15, 0, 1 };
    }
    return image;
}

// A second picture after the first proves that the first one's bytes ended where they should.
PaletteImage makeFollower()
{
    PaletteImage image;
    image.palette = { { 1, 2, 3 } };
    // The negative offset also shows that positions are stored with their sign.
    image.x = -5;
    image.y = 7;
    image.width = 1;
    image.height = 1;
    image.rows = { RowSpan{ 0, 1 } };
    image.indices = { 0 };
    return image;
}

std::vector<Sprite> decodeList( const std::vector<PaletteImage>& images )
{
    const std::vector<uint8_t> bytes = datakit::writeImageList( images );
    // No bytes means that the writer refused the list. The function returns a value, so ASSERT
    // cannot be used here, and decoding goes on after a failure.
    EXPECT_FALSE( bytes.empty() );
    return decodeImages( "layers.test.q7d", bytes );
}

void expectFollower( const Sprite& sprite )
{
    // The size is asserted before the pixel is read, so that pixel (0, 0) is known to exist. A
    // failure leaves this helper only; the calling test continues.
    ASSERT_EQ( sprite.width(), 1 );
    ASSERT_EQ( sprite.height(), 1 );
    EXPECT_EQ( sprite.x(), -5 );
    EXPECT_EQ( sprite.y(), 7 );
    EXPECT_EQ( pixelAt( sprite, 0, 0 ), opaque( 1, 2, 3 ) );
}

TEST( PictureWriterTest, RawBitmapReadsBackWithoutAlpha )
{
    datakit::RgbPicture picture;
    picture.width = 3;
    picture.height = 2;
    picture.pixels = { 10, 20, 30, 255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 250, 251, 252 };
    const std::vector<Sprite> sprites = decodeImages( "bitmap_raw.test.q7d", datakit::writeBitmapRaw( picture ) );
    ASSERT_EQ( sprites.size(), 1u );
    const Sprite& sprite = sprites[0];
    ASSERT_EQ( sprite.width(), 3 );
    ASSERT_EQ( sprite.height(), 2 );
    EXPECT_EQ( sprite.x(), 0 );
    EXPECT_EQ( sprite.y(), 0 );
    // The bytes 10, 20, 30 are 0x0A, 0x14, 0x1E and fill the word from the low end. The format has
    // no alpha, and the decoder leaves the top byte 0 rather than making it 0xFF.
    EXPECT_EQ( pixelAt( sprite, 0, 0 ), 0x001E140Au );
    EXPECT_EQ( pixelAt( sprite, 1, 0 ), 0x000000FFu );
    // Pixel (2, 1) is number 1 * 3 + 2 = 5, so its bytes start at 15: 250, 251, 252.
    EXPECT_EQ( pixelAt( sprite, 2, 1 ), 0x00FCFBFAu );
}

TEST( PictureWriterTest, PlainPaletteImagesKeepSpansAndTransparentIndices )
{
    // The two plain types must decode alike, so both are held against the same table.
    for ( const PaletteImageType type : { PaletteImageType::PLAIN, PaletteImageType::PLAIN_ALTERNATE } ) {
        SCOPED_TRACE( static_cast<int>( type ) );
        const std::vector<Sprite> sprites = decodeList( { makeSpannedImage( type, 1 ), makeFollower() } );
        ASSERT_EQ( sprites.size(), 2u );
        const Sprite& sprite = sprites[0];
        ASSERT_EQ( sprite.width(), 4 );
        ASSERT_EQ( sprite.height(), 3 );
        EXPECT_EQ( sprite.x(), 10 );
        EXPECT_EQ( sprite.y(), 20 );
        const uint32_t red = opaque( 200, 10, 20 );
        const uint32_t blue = opaque( 30, 40, 250 );
        // Pixel (0, 2) lies inside a span but has the transparent index 0, so it reads 0 just like
        // the pixels outside the spans.
        const uint32_t expected[3][4] = { { 0, red, blue, 0 }, { 0, 0, 0, 0 }, { 0, red, blue, red } };
        for ( int32_t y = 0; y < 3; ++y ) {
            for ( int32_t x = 0; x < 4; ++x ) {
                EXPECT_EQ( pixelAt( sprite, x, y ), expected[y][x] ) << "at " << x << ", " << y;
            }
        }
        expectFollower( sprites[1] );
    }
}

TEST( PictureWriterTest, AlphaNibblesAndTheSkippedBlockReadBack )
{
    struct Case
    {
        const char* rule;
        uint16_t transparentCount;
    };
    // Index 0 is black either way: transparent black with its nibble's alpha, or palette entry 0 (black).
    const Case cases[] = { { "transparent index, skipped block follows", 1 },
                           { "no transparent index, no skipped block", 0 } };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        // The follower matters most here: if writer and decoder disagreed on whether the skipped
        // block is present, the second picture would be read from the wrong byte.
        const std::vector<Sprite> sprites =
            decodeList( { makeSpannedImage( PaletteImageType::ALPHA, test.transparentCount ), makeFollower() } );
        ASSERT_EQ( sprites.size(), 2u );
        const Sprite& sprite = sprites[0];
        // Span pixels in order: (1, 0) and (2, 0), then (0, 2) to (3, 2); every one takes its alpha value.
        EXPECT_EQ( pixelAt( sprite, 1, 0 ), opaque( 200, 10, 20 ) );
        // A nibble is widened by 17, so 3 becomes 51, or 0x33, and 15 becomes 255. In the same way
        // 8 gives 0x88 and 1 gives 0x11 below.
        EXPECT_EQ( pixelAt( sprite, 2, 0 ), 0x33000000u | ( opaque( 30, 40, 250 ) & 0xFFFFFF ) );
        EXPECT_EQ( pixelAt( sprite, 0, 2 ), 0x88000000u );
        EXPECT_EQ( pixelAt( sprite, 1, 2 ), opaque( 200, 10, 20 ) );
        // Alpha 0 does not clear the colour: the blue stays in the lower three bytes.
        EXPECT_EQ( pixelAt( sprite, 2, 2 ), opaque( 30, 40, 250 ) & 0xFFFFFF );
        EXPECT_EQ( pixelAt( sprite, 3, 2 ), 0x11000000u | ( opaque( 200, 10, 20 ) & 0xFFFFFF ) );
        // Pixels outside the spans have no stored alpha and stay entirely 0.
        EXPECT_EQ( pixelAt( sprite, 0, 0 ), 0u );
        EXPECT_EQ( pixelAt( sprite, 0, 1 ), 0u );
        expectFollower( sprites[1] );
    }
}

TEST( PictureWriterTest, SkippedBlockGrowsWithTheSpanPixels )
{
    // The block after the alpha nibbles is (total + 131) / 128 bytes: these totals sit at the steps of that rounding.
    for ( const int16_t total : { 124, 125, 126, 253 } ) {
        // The totals give 255 / 128 = 1, 256 / 128 = 2, 257 / 128 = 2 and 384 / 128 = 3 bytes. 125
        // and 253 are also odd, so their last alpha byte is only half used.
        SCOPED_TRACE( total );
        PaletteImage image;
        image.palette = { { 0, 0, 0 }, { 90, 80, 70 } };
        // The block depends on this count and not on the pixels: every index below is 1, yet the
        // block is written.
        image.transparentCount = 1;
        image.imageType = PaletteImageType::ALPHA;
        image.width = total;
        image.height = 1;
        image.rows = { RowSpan{ 0, total } };
        image.indices.assign( static_cast<size_t>( total ), 1 );
        image.alpha.assign( static_cast<size_t>( total ), 15 );
        const std::vector<Sprite> sprites = decodeList( { image, makeFollower() } );
        ASSERT_EQ( sprites.size(), 2u );
        // The last span pixel shows that the alpha values were read to their end, and the follower
        // that the block after them had the right length.
        EXPECT_EQ( pixelAt( sprites[0], total - 1, 0 ), opaque( 90, 80, 70 ) );
        expectFollower( sprites[1] );
    }
}

TEST( PictureWriterTest, EmptyImageInAListDecodesAsEmptySprite )
{
    PaletteImage empty;
    // A palette is needed even without pixels, since an empty one is refused. Width and height
    // keep their defaults.
    empty.palette = { { 0, 0, 0 } };
    const std::vector<Sprite> sprites = decodeList( { empty, makeFollower() } );
    ASSERT_EQ( sprites.size(), 2u );
    // The empty picture keeps its place in the list, so the follower is still the second sprite.
    EXPECT_TRUE( sprites[0].empty() );
    EXPECT_EQ( sprites[0].x(), 0 );
    expectFollower( sprites[1] );
}

TEST( PictureWriterTest, QuantizedLayerShowsItsColoursAlphaAndHoles )
{
    // Three colours, a hole inside the span, a half-transparent pixel and a soft black shadow.
    datakit::Canvas canvas( 5, 2 );
    // A row has a single span from its first to its last painted pixel. Columns 1 and 3 are
    // painted, so the span is 1 to 4 with the end excluded, and the hole at column 2 has to be
    // stored as a pixel that reads back as 0.
    canvas.ref( 1, 0 ) = datakit::rgb( 255, 0, 0 );
    canvas.ref( 3, 0 ) = datakit::rgb( 0, 255, 0 );
    canvas.ref( 0, 1 ) = datakit::rgb( 0, 0, 255, 0.4f );
    canvas.ref( 4, 1 ) = datakit::rgb( 0, 0, 0, 0.6f );
    const PaletteImage image = datakit::makePaletteImage( canvas, 3, 4, PaletteImageType::ALPHA, 1, "quantized" );
    EXPECT_EQ( image.rows[0].startX, 1 );
    EXPECT_EQ( image.rows[0].endX, 4 );
    const std::vector<Sprite> sprites = decodeList( { image } );
    ASSERT_EQ( sprites.size(), 1u );
    const Sprite& sprite = sprites[0];
    EXPECT_EQ( sprite.x(), 3 );
    EXPECT_EQ( sprite.y(), 4 );
    EXPECT_EQ( pixelAt( sprite, 1, 0 ), opaque( 255, 0, 0 ) );
    EXPECT_EQ( pixelAt( sprite, 2, 0 ), 0u );
    EXPECT_EQ( pixelAt( sprite, 3, 0 ), opaque( 0, 255, 0 ) );
    // 0.4 and 0.6 of 15 steps round to 6 and 9, each step worth 17.
    EXPECT_EQ( pixelAt( sprite, 0, 1 ), ( 6u * 17 ) << 24 | 0xFF0000u );
    // The shadow has the same black as a hole, so only its alpha of 9 * 17 = 153 tells the two
    // apart. It must not be given a transparent index.
    EXPECT_EQ( pixelAt( sprite, 4, 1 ), ( 9u * 17 ) << 24 );
}

TEST( PictureWriterTest, RefusesImagesTheFormatCannotHold )
{
    struct Case
    {
        const char* rule;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void ( *breakIt )( PaletteImage& );
    };
    // Each row spoils an image that is otherwise accepted. The palette limit is 256 because an
    // index takes one byte. Offsets are refused when offset plus size leaves the signed 32-bit
    // range: x = 2147483645 with width 4 ends at 2147483649, and y = 2147483646 with height 3 ends
    // there too.
    const Case cases[] = {
        { "empty palette", []( PaletteImage& image ) { image.palette.clear(); } },
        { "257 palette entries", []( PaletteImage& image ) { image.palette.resize( 257 ); } },
        { "transparent count equal to the palette size", []( PaletteImage& image ) { image.transparentCount = 3; } },
        { "fewer rows than the height", []( PaletteImage& image ) { image.rows.pop_back(); } },
        { "span past the width", []( PaletteImage& image ) { image.rows[0].endX = 5; } },
        { "span with start after end",
          []( PaletteImage& image ) {
              image.rows[0] = RowSpan{ 3, 1 };
          } },
        { "one index too few", []( PaletteImage& image ) { image.indices.pop_back(); } },
        { "one alpha value too few", []( PaletteImage& image ) { image.alpha.pop_back(); } },
        { "alpha above 15", []( PaletteImage& image ) { image.alpha[0] = 16; } },
        { "right edge beyond the 32-bit range",
          []( PaletteImage& image ) { image.x = std::numeric_limits<int32_t>::max() - 2; } },
        { "bottom edge beyond the 32-bit range",
          []( PaletteImage& image ) { image.y = std::numeric_limits<int32_t>::max() - 1; } },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        // A fresh image for each row keeps one row's damage out of the next.
        PaletteImage image = makeSpannedImage( PaletteImageType::ALPHA, 1 );
        test.breakIt( image );
        std::vector<uint8_t> bytes;
        EXPECT_FALSE( datakit::appendPaletteImage( image, bytes ) );
        // A refused image must leave nothing behind in the buffer, not even a partial header.
        EXPECT_TRUE( bytes.empty() );
        EXPECT_TRUE( datakit::writeImageList( { image } ).empty() );
    }
    // A list without pictures is refused as well, so it cannot be told from a bad list by the
    // result.
    EXPECT_TRUE( datakit::writeImageList( {} ).empty() );
}

TEST( FontWriterTest, GlyphsReadBackAtTheirCharacterCodes )
{
    // Width, height, x and y come first, then one coverage byte for each pixel, row by row.
    datakit::Glyph a{ 2, 2, -1, 3, { 0, 255, 128, 1 } };
    datakit::Glyph b{ 1, 3, 0, 0, { 10, 20, 30 } };
    datakit::Glyph last{ 0, 0, 0, 0, {} };
    const std::vector<Sprite> sprites = decodeImages( "font.test.q7d", datakit::writeFont( 65, { a, b, last } ) );
    // Codes 0 to 64 become empty sprites in front of the three glyphs, 65 + 3 = 68, so a sprite's
    // position in the list is its character code.
    ASSERT_EQ( sprites.size(), 68u );
    for ( size_t i = 0; i < 65; ++i ) {
        EXPECT_TRUE( sprites[i].empty() );
    }
    const Sprite& glyph = sprites[65];
    ASSERT_EQ( glyph.width(), 2 );
    ASSERT_EQ( glyph.height(), 2 );
    EXPECT_EQ( glyph.x(), -1 );
    EXPECT_EQ( glyph.y(), 3 );
    EXPECT_EQ( pixelAt( glyph, 0, 0 ), 0x00000000u );
    // Coverage becomes the alpha of a black pixel: 255 gives 0xFF000000 and 128 gives 0x80000000.
    EXPECT_EQ( pixelAt( glyph, 1, 0 ), 0xFF000000u );
    EXPECT_EQ( pixelAt( glyph, 0, 1 ), 0x80000000u );
    EXPECT_EQ( pixelAt( glyph, 1, 1 ), 0x01000000u );
    EXPECT_EQ( sprites[66].height(), 3 );
    EXPECT_EQ( pixelAt( sprites[66], 0, 2 ), 30u << 24 );
    // A glyph without pixels is accepted here because it is the last one.
    EXPECT_TRUE( sprites[67].empty() );
}

TEST( FontWriterTest, RefusesFontsTheFormatCannotHold )
{
    // 256 glyphs from code 0 and 255 glyphs from code 1 both end at code 255. Only the first is
    // refused, so the limit is on the number of glyphs.
    EXPECT_TRUE(
        datakit::writeFont( 0, std::vector<datakit::Glyph>( 256, datakit::Glyph{ 1, 1, 0, 0, { 0 } } ) ).empty() );
    // Three coverage bytes do not fill 2 x 2 pixels.
    EXPECT_TRUE( datakit::writeFont( 32, { datakit::Glyph{ 2, 2, 0, 0, { 1, 2, 3 } } } ).empty() );
    EXPECT_TRUE( datakit::writeFont( 32, { datakit::Glyph{ -1, 0, 0, 0, {} } } ).empty() );
    EXPECT_FALSE(
        datakit::writeFont( 1, std::vector<datakit::Glyph>( 255, datakit::Glyph{ 1, 1, 0, 0, { 0 } } ) ).empty() );
    // A glyph without pixels reads every byte left as its coverage: only the last one may be so.
    const datakit::Glyph withoutPixels{ 0, 3, 0, 0, {} };
    const datakit::Glyph withPixels{ 1, 1, 0, 0, { 9 } };
    EXPECT_TRUE( datakit::writeFont( 32, { withoutPixels, withPixels } ).empty() );
    // In the other order the same two glyphs are fine: 32 empty sprites and 2 glyphs make 34.
    EXPECT_EQ( decodeImages( "font.x.q7d", datakit::writeFont( 32, { withPixels, withoutPixels } ) ).size(), 34u );
}

// The end of an image list as other writers leave it: bytes after the last picture, or the last picture's zero
// blocks cut off. Both read back as the same pictures.
TEST( PictureWriterTest, ListEndsReadBackAsTheSamePictures )
{
    PaletteImage last = makeSpannedImage( PaletteImageType::ALPHA, 1 );
    // The zeros give the cut something to remove. Six alpha values fill three bytes, the first
    // holding 15 and 3 and so stopping the cut; the two zero bytes after it go, and with them the
    // skipped block of (6 + 131) / 128 = 1 byte.
    last.indices = { 1, 2, 0, 0, 0, 0 };
    last.alpha = { 15, 3, 0, 0, 0, 0 };
    const std::vector<PaletteImage> images = { makeSpannedImage( PaletteImageType::PLAIN, 0 ), last };
    const std::vector<uint8_t> plain = datakit::writeImageList( images );
    const std::vector<Sprite> expected = decodeImages( "layers.x.q7d", plain );
    ASSERT_EQ( expected.size(), 2u );

    datakit::ImageListOptions extra;
    extra.extraBytes = { 1, 2, 3 };
    datakit::ImageListOptions cut;
    cut.cutTrailingZeros = true;
    const std::vector<uint8_t> withExtraBytes = datakit::writeImageList( images, extra );
    const std::vector<uint8_t> cutShort = datakit::writeImageList( images, cut );
    EXPECT_EQ( withExtraBytes.size(), plain.size() + 3 );
    // The last two alpha bytes and the one-byte skipped block; the zero indices lie before the alpha block.
    EXPECT_EQ( cutShort.size(), plain.size() - 2 - 1 );
    // A plain last picture ends in its indices: its four zero indices go.
    std::vector<PaletteImage> plainLast = images;
    // The alpha values are cleared along with the change of type, so the index bytes 1, 2, 0, 0,
    // 0, 0 come last and the cut stops after the 2.
    plainLast[1].imageType = PaletteImageType::PLAIN;
    plainLast[1].alpha.clear();
    const std::vector<uint8_t> plainLastCut = datakit::writeImageList( plainLast, cut );
    EXPECT_EQ( plainLastCut.size(), datakit::writeImageList( plainLast ).size() - 4 );
    const std::vector<Sprite> plainLastSprites = decodeImages( "layers.x.q7d", plainLastCut );
    ASSERT_EQ( plainLastSprites.size(), 2u );
    // Positions count across the 4-pixel rows: 1 and 2 are columns 1 and 2 of row 0, and 8 is the
    // start of row 2.
    EXPECT_EQ( plainLastSprites[1].pixels()[1], opaque( 200, 10, 20 ) );
    EXPECT_EQ( plainLastSprites[1].pixels()[2], opaque( 30, 40, 250 ) );
    EXPECT_EQ( plainLastSprites[1].pixels()[8], 0u ); // a cut index reads as 0, transparent here
    for ( const std::vector<uint8_t>& bytes : { withExtraBytes, cutShort } ) {
        const std::vector<Sprite> sprites = decodeImages( "layers.x.q7d", bytes );
        ASSERT_EQ( sprites.size(), 2u );
        for ( size_t i = 0; i < 2; ++i ) {
            // Each picture has 4 x 3 = 12 pixels, and the size of the whole buffer is compared
            // through pointers to its start and end.
            EXPECT_EQ( std::vector<uint32_t>( sprites[i].pixels(), sprites[i].pixels() + 12 ),
                       std::vector<uint32_t>( expected[i].pixels(), expected[i].pixels() + 12 ) );
        }
    }

    // An alpha picture without span pixels reads every byte left as its alpha: only the last one may be so.
    PaletteImage noSpanPixels = last;
    // The picture is still 4 x 3, but its three spans are empty, so it needs neither indices nor
    // alpha values.
    noSpanPixels.rows.assign( 3, { 0, 0 } );
    noSpanPixels.indices.clear();
    noSpanPixels.alpha.clear();
    EXPECT_TRUE( datakit::writeImageList( { noSpanPixels, last } ).empty() );
    EXPECT_EQ( decodeImages( "layers.x.q7d", datakit::writeImageList( { last, noSpanPixels } ) ).size(), 2u );
}

TEST( SoundWriterTest, RawSamplesBecomeTheWaveFileTheEngineBuilds )
{
    datakit::RawSound sound;
    sound.channels = 1;
    sound.sampleRate = 22050;
    sound.samples.assign( 1000, 128 );
    // A last sample unlike the rest shows that the data is neither cut short nor shifted.
    sound.samples[999] = 7;
    const std::vector<uint8_t> wave = decodeSound( "sound.test.q7d", datakit::writeRawSound( sound ) );
    ASSERT_EQ( wave.size(), 1044u );
    // Puts four bytes together with the lowest first, as WAVE headers store their numbers.
    const auto le32 = [&wave]( size_t at ) {
        return static_cast<uint32_t>( wave[at] | wave[at + 1] << 8 | wave[at + 2] << 16 | wave[at + 3] << 24 );
    };
    EXPECT_EQ( std::string( wave.begin(), wave.begin() + 4 ), "RIFF" );
    // The RIFF size leaves out the first 8 bytes of the file: 1044 - 8 = 1036.
    EXPECT_EQ( le32( 4 ), 1036u );
    EXPECT_EQ( wave[22], 1 );        // channels
    EXPECT_EQ( le32( 24 ), 22050u ); // sample rate
    // One channel of one-byte samples makes the byte rate equal to the sample rate.
    EXPECT_EQ( le32( 28 ), 22050u ); // byte rate
    EXPECT_EQ( wave[32], 1 );        // block align
    EXPECT_EQ( wave[34], 8 );        // bits per sample
    EXPECT_EQ( le32( 40 ), 1000u );
    EXPECT_EQ( wave.back(), 7 );
}

TEST( SoundWriterTest, EmbeddedFileComesBackUnchanged )
{
    const std::vector<int16_t> samples = { 0, 1000, -1000, 32767, -32768 };
    const std::vector<uint8_t> file = datakit::writeWaveFile( 2, 44100, samples );
    // The header takes 44 bytes and the five 16-bit values 10 more; the channel count does not
    // multiply them.
    ASSERT_EQ( file.size(), 44u + 10 );
    // An embedded file must come back byte for byte, header included, unlike raw samples, for
    // which the engine builds the header itself.
    EXPECT_EQ( decodeSound( "sound.test.q7d", datakit::writeEmbeddedSound( file ) ), file );
    // Zero channels are refused by both sound writers, again with an empty result.
    EXPECT_TRUE( datakit::writeWaveFile( 0, 44100, samples ).empty() );
    EXPECT_TRUE( datakit::writeRawSound( datakit::RawSound{ 0, 22050, { 1 } } ).empty() );
}
} // namespace
