/*
 * Builds entries byte by byte, hands them with an entry name to the decoders, and checks the
 * sprites, wave bytes or verdict that come back. The name's prefix picks the format, so the same
 * bytes can decode under one name and give nothing under another. Refusal shows as an empty result
 * or false, and the tables of cases pair well-formed entries with ones patched to break a single
 * rule. Pixel budgets are passed in where the size limit is under test. The last test uses the
 * field offsets recorded by the builders to cut entries at field boundaries.
 */
#include "engine/q7d_file.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datakit/picture_writer.h"

#include "engine/image_tool.h"
#include "engine/serialize.h"
#include "support/q7d_builder.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// Full alpha in the top byte of a pixel. Below it come blue, green and red, red lowest, so palette
// colour { 1, 2, 3 } is expected as OPAQUE | 0x030201.
constexpr uint32_t OPAQUE = 0xFF000000u;

// Both pixels take the palette entry given by index, so a test can tell from the first pixel which
// image of a list it got: 0 gives colour bytes 1, 2, 3 and 1 gives 4, 5, 6. The palette has two
// colours, so index must be 0 or 1.
datakit::PaletteImage smallImage( uint8_t index )
{
    datakit::PaletteImage image;
    image.palette = { { 1, 2, 3 }, { 4, 5, 6 } };
    image.width = 2;
    image.height = 1;
    image.rows = { { 0, 2 } };
    image.indices = { index, index };
    return image;
}

// Sets a palette but no size, rows or indices. It still takes a place in an image list, where it
// must decode to an empty sprite rather than be dropped.
datakit::PaletteImage emptyImage()
{
    datakit::PaletteImage image;
    image.palette = { { 9, 9, 9 } };
    return image;
}

// An image with every field present: a name, alpha nibbles and the skipped block.
datakit::PaletteImage fullImage()
{
    datakit::PaletteImage image;
    image.transparentCount = 1;
    image.palette = { { 1, 2, 3 }, { 4, 5, 6 } };
    image.name = "frame";
    image.imageType = datakit::PaletteImageType::ALPHA;
    image.x = -1;
    image.y = 3;
    image.width = 3;
    image.height = 2;
    // Spans are start column and end column, the end not included: 3 - 0 pixels in the first row
    // and 2 - 1 in the second. The four indices and four alpha values below must match that total.
    image.rows = { { 0, 3 }, { 1, 2 } };
    image.indices = { 1, 0, 1, 1 };
    image.alpha = { 15, 15, 15, 15 };
    return image;
}

// Returns the bytes alone, for tests that need none of the field marks the builder holds. Rows of
// rgb hold three bytes per pixel, so its size should be 3 x width x height.
Bytes bitmapRaw( int32_t width, int32_t height, const Bytes& rgb )
{
    return bitmapRawBytes( width, height, rgb ).data();
}

Bytes font( uint8_t firstCharacter, const std::vector<datakit::Glyph>& glyphs )
{
    return fontBytes( firstCharacter, glyphs ).data();
}

// Returns the builder, not plain bytes, so that callers can keep the field marks for cutting. The
// unused bytes are filled with 0xEE instead of 0, so a reader that took them for a field would get
// a value that shows.
ByteBuilder rawSound( uint8_t channels, uint32_t sampleRate, uint16_t blockAlign, const Bytes& samples,
                      uint16_t soundType = 0 )
{
    datakit::RawSound sound;
    sound.channels = channels;
    sound.sampleRate = sampleRate;
    sound.blockAlign = blockAlign;
    sound.samples = samples;
    sound.soundType = soundType;
    sound.unusedFill = 0xEE;
    return rawSoundBytes( sound );
}

TEST( DecodeImagesTest, DispatchesOnTheNamePrefix )
{
    const Bytes list = imageListBytes( { smallImage( 1 ) } );
    const Bytes bitmap = bitmapRaw( 1, 1, { 1, 2, 3 } );
    // A first character of 0 means no empty sprites come before the glyph, so this font gives
    // exactly one sprite.
    const Bytes oneGlyphFont = font( 0, { { 1, 1, 0, 0, { 7 } } } );

    struct Case
    {
        std::string name;
        Bytes bytes;
        size_t expectedSprites;
    };

    // The image list is well formed, so a 0 beside it is due to the name: a capital letter, no dot
    // after the prefix, a kind that holds no images, or no name. The rows that swap the list and
    // the bitmap show that the prefix alone decides how bytes are read, with no fallback to
    // another format.
    const std::vector<Case> cases = {
        { "layers.menu.q7d", list, 1 },       { "animation.cursor.q7d", list, 1 },
        { "bitmap_raw.menu.q7d", bitmap, 1 }, { "font.prose.10.q7d", oneGlyphFont, 1 },
        { "Layers.menu.q7d", list, 0 },       { "layers", list, 0 },
        { "sound.menu.q7d", list, 0 },        { "actor_sequence.menu.q7d", list, 0 },
        { "bitmap_raw.menu.q7d", list, 0 },   { "layers.menu.q7d", bitmap, 0 },
        { "layers.menu.q7d", {}, 0 },         { "", list, 0 },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.name );
        EXPECT_EQ( decodeImages( test.name, test.bytes ).size(), test.expectedSprites );
    }
}

TEST( DecodeImagesTest, ImageListKeepsFileOrderAndEmptyImages )
{
    const std::vector<Sprite> sprites =
        decodeImages( "layers.x.q7d", imageListBytes( { smallImage( 0 ), emptyImage(), smallImage( 1 ) } ) );
    ASSERT_EQ( sprites.size(), 3u );
    // Index 0 comes first and index 1 last, so swapped or skipped images would show in these
    // colours. The empty image keeps its place between them, which matters to callers that address
    // sprites by position.
    EXPECT_EQ( sprites[0].pixels()[0], OPAQUE | 0x030201u );
    EXPECT_TRUE( sprites[1].empty() );
    EXPECT_EQ( sprites[2].pixels()[0], OPAQUE | 0x060504u );
}

// A picture of width 0 (x1 = x2, its rows' spans empty) in the middle of a list: the pictures after it decode.
TEST( DecodeImagesTest, ImageListGoesOnAfterAPictureOfWidthZero )
{
    datakit::PaletteImage zeroWidth = emptyImage();
    zeroWidth.x = 30;
    zeroWidth.y = 40;
    zeroWidth.height = 3;
    // The three rows still take up space in the line table although they hold no pixels. A reader
    // that skipped the table because the width is 0 would start the third picture at the wrong
    // byte.
    zeroWidth.rows.assign( 3, { 0, 0 } );

    const std::vector<Sprite> sprites =
        decodeImages( "layers.x.q7d", imageListBytes( { smallImage( 0 ), zeroWidth, smallImage( 1 ) } ) );
    ASSERT_EQ( sprites.size(), 3u );
    EXPECT_TRUE( sprites[1].empty() );
    EXPECT_EQ( sprites[1].x(), 30 );
    EXPECT_EQ( sprites[1].y(), 40 );
    EXPECT_EQ( sprites[2].pixels()[0], OPAQUE | 0x060504u );
}

// A transparent picture of side x side pixels: every row's span is empty, so its bytes are the line table alone.
datakit::PaletteImage blankSquare( int32_t side )
{
    datakit::PaletteImage image = emptyImage();
    image.width = side;
    image.height = side;
    // One empty span per row is needed even without pixels, since the line table has an entry for
    // each row. The picture costs side x side pixels of budget while its bytes grow only with
    // side.
    image.rows.assign( static_cast<size_t>( side ), { 0, 0 } );
    return image;
}

// An image list of count blank squares, and the same list as the frames of an actor sequence.
Bytes blankSquares( size_t count, int32_t side )
{
    return imageListBytes( std::vector<datakit::PaletteImage>( count, blankSquare( side ) ) );
}

Bytes actorSequence( const Bytes& frames )
{
    // Writes version 1 in the second word and no count field, so the frames start at byte 4. Ten
    // zero bytes form the trailer.
    return ByteBuilder().le16( 0 ).le16( 1 ).bytes( frames ).bytes( Bytes( 10, 0 ) ).data();
}

TEST( DecodeImagesTest, ImageListFailuresDropEverything )
{
    // A second picture whose palette size, 257, breaks a rule.
    ByteBuilder failingSecond;
    failingSecond.le16( 2 );
    addPaletteImage( failingSecond, smallImage( 1 ), "image0." );
    addPaletteImage( failingSecond, smallImage( 1 ), "image1." );
    // Both images are written in full first and the size is patched afterwards, so the rest of the
    // second image stays valid and the palette size is the only reason to fail.
    failingSecond.patchLE16( failingSecond.at( "image1.paletteSize" ), 257 );
    // The largest picture there is fills an entry's budget alone.
    const Bytes largestTwice = blankSquares( 2, MAX_PALETTE_IMAGE_DIMENSION );

    struct Case
    {
        const char* rule;
        Bytes bytes;
        bool pastBudget;
        // Cases that give no budget of their own get the full allowance for an entry. The small
        // budget of 4 x 16 x 16 = 1024 pixels lets five 16 x 16 squares, 1280 pixels, go past it
        // with little data.
        uint64_t budgetPixels = MAX_ENTRY_PIXELS;
    };

    const std::vector<Case> cases = {
        { "a count of 0", ByteBuilder().le16( 0 ).data(), false },
        { "a failing image after a good one", failingSecond.data(), false },
        { "fewer images than counted", ByteBuilder().le16( 2 ).bytes( imageListBytes( { smallImage( 1 ) } ) ), false },
        { "one picture more than a budget of four holds", blankSquares( 5, 16 ), true, 4 * 16 * 16 },
        { "the largest picture twice", largestTwice, true },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        // Decoding uses up the budget, so the image list and the actor sequence get one each. The
        // isExceeded() checks tell a list refused for its size from one refused for malformed
        // bytes, as both return nothing.
        PixelBudget decodeBudget( test.budgetPixels );
        EXPECT_TRUE( decodeImages( "layers.x.q7d", test.bytes, decodeBudget ).empty() );
        EXPECT_EQ( decodeBudget.isExceeded(), test.pastBudget );
        PixelBudget sequenceBudget( test.budgetPixels );
        EXPECT_FALSE( checkEntry( "actor_sequence.x.q7d", actorSequence( test.bytes ), sequenceBudget ) );
        EXPECT_EQ( sequenceBudget.isExceeded(), test.pastBudget );
    }
}

TEST( DecodeImagesTest, PicturesFillingThePixelBudgetExactlyDecode )
{
    // The limit itself is allowed: 4 x 256 = 1024 pixels use the budget up without exceeding it.
    // One more square fails in the test above, so the two tests together pin the boundary.
    PixelBudget budget( 4 * 16 * 16 );
    EXPECT_EQ( decodeImages( "animation.x.q7d", blankSquares( 4, 16 ), budget ).size(), 4u );
    EXPECT_FALSE( budget.isExceeded() );
    EXPECT_EQ( decodeImages( "layers.x.q7d", blankSquares( 1, MAX_PALETTE_IMAGE_DIMENSION ) ).size(), 1u );
}

TEST( BitmapRawTest, PixelsAreRedGreenBlueWithoutAlpha )
{
    const std::vector<Sprite> sprites =
        decodeImages( "bitmap_raw.x.q7d", bitmapRaw( 2, 2, { 10, 20, 30, 1, 2, 3, 4, 5, 6, 255, 254, 253 } ) );
    ASSERT_EQ( sprites.size(), 1u );
    const Sprite& sprite = sprites[0];
    EXPECT_EQ( sprite.width(), 2 );
    EXPECT_EQ( sprite.height(), 2 );
    EXPECT_EQ( sprite.x(), 0 );
    EXPECT_EQ( sprite.y(), 0 );
    // The first three bytes, 10, 20, 30, are 0x0A, 0x14, 0x1E, and red goes to the lowest byte:
    // 0x001E140A. Alpha stays 0, unlike in palette images, so code that blends these sprites must
    // not take 0 to mean an invisible picture.
    EXPECT_EQ( sprite.pixels()[0], 0x001E140Au );
    EXPECT_EQ( sprite.pixels()[1], 0x00030201u );
    EXPECT_EQ( sprite.pixels()[2], 0x00060504u );
    EXPECT_EQ( sprite.pixels()[3], 0x00FDFEFFu );
}

TEST( BitmapRawTest, HeaderRules )
{
    // Eighteen bytes for the 3 x 2 picture built below. The data size cases of 17 and 19 lie one
    // to each side of this number.
    const Bytes rgb( 3 * 6, 0x40 );

    struct Case
    {
        const char* rule;
        std::function<void( ByteBuilder& )> change;
        bool decodes;
    };

    // Makes a change that overwrites two bytes at offset, low byte first. The values are captured
    // by copy because the change runs after this call has returned. Rebuilding from plain bytes
    // drops the field marks, so later changes must use offsets.
    const auto patch16 = []( size_t offset, uint16_t value ) {
        return [offset, value]( ByteBuilder& out ) {
            Bytes bytes = out.data();
            bytes[offset] = static_cast<uint8_t>( value );
            bytes[offset + 1] = static_cast<uint8_t>( value >> 8 );
            out = ByteBuilder().bytes( bytes );
        };
    };

    // The patched offsets are format 0, reserved word 2, height 4, width 8 and data size 12. The
    // data size must equal the bytes that follow, though it may exceed what the pixels need. In
    // the overflow case 3 x 0x55555556 is 2^32 + 2, which wraps to 2 in 32 bits and would seem to
    // fit in 18 bytes.
    const std::vector<Case> cases = {
        { "as built", []( ByteBuilder& ) {}, true },
        { "pixels longer than 3 x width x height are ignored",
          []( ByteBuilder& out ) { out.fill( 5, 1 ).patchLE32( 12, 3 * 6 + 5 ); }, true },
        { "format 2", patch16( 0, 2 ), false },
        { "reserved word 1", patch16( 2, 1 ), false },
        { "height 0", []( ByteBuilder& out ) { out.patchLE32( 4, 0 ); }, false },
        { "width 0", []( ByteBuilder& out ) { out.patchLE32( 8, 0 ); }, false },
        { "data size one less than the bytes that follow", []( ByteBuilder& out ) { out.patchLE32( 12, 17 ); }, false },
        { "data size one more than the bytes that follow", []( ByteBuilder& out ) { out.patchLE32( 12, 19 ); }, false },
        { "more pixels than bytes", []( ByteBuilder& out ) { out.patchLE32( 4, 7 ); }, false },
        { "a size whose byte count overflows 32 bits",
          []( ByteBuilder& out ) { out.patchLE32( 4, 0x55555556 ).patchLE32( 8, 1 ); }, false },
        { "the largest sizes", []( ByteBuilder& out ) { out.patchLE32( 4, 0xFFFFFFFF ).patchLE32( 8, 0xFFFFFFFF ); },
          false },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        // A new entry for each case, so that one case's patch does not carry over into the next.
        ByteBuilder out = bitmapRawBytes( 3, 2, rgb );
        test.change( out );
        const std::vector<Sprite> sprites = decodeImages( "bitmap_raw.x.q7d", out.data() );
        EXPECT_EQ( sprites.size(), test.decodes ? 1u : 0u );
    }
}

TEST( FontTest, GlyphsFollowTheEmptyLeadingCharacters )
{
    std::vector<datakit::Glyph> glyphs;
    // Width i + 1 by height 1 needs i + 1 coverage bytes, which is the size of the last field. The
    // x of i - 2 starts negative, so signed offsets are covered too.
    for ( int32_t i = 0; i < 95; ++i ) {
        // Each glyph's width tells which one it is.
        glyphs.push_back( { i + 1, 1, i - 2, -3, Bytes( static_cast<size_t>( i ) + 1, 0x80 ) } );
    }

    const std::vector<Sprite> sprites = decodeImages( "font.x.10.q7d", font( 32, glyphs ) );
    // Sprites are indexed by character code: 32 empty ones for the codes before the first
    // character, then 95 glyphs, 127 in all.
    ASSERT_EQ( sprites.size(), 127u );
    for ( size_t i = 0; i < 32; ++i ) {
        EXPECT_TRUE( sprites[i].empty() );
        // The first glyph has x = -2, so an x of 0 shows that these sprites are filler and not
        // shifted glyphs.
        EXPECT_EQ( sprites[i].x(), 0 );
    }
    // 'A' is 65, so this is glyph 33, with width 34 and x 31.
    const Sprite& letterA = sprites['A'];
    EXPECT_EQ( letterA.width(), 'A' - 32 + 1 );
    EXPECT_EQ( letterA.x(), 'A' - 32 - 2 );
    EXPECT_EQ( letterA.y(), -3 );
    EXPECT_EQ( letterA.pixels()[0], 0x80000000u );
}

TEST( FontTest, GlyphCoverageBecomesAlpha )
{
    const std::vector<Sprite> sprites =
        decodeImages( "font.x.10.q7d", font( 0, { { 2, 2, 5, 6, { 0, 255, 128, 1 } } } ) );
    ASSERT_EQ( sprites.size(), 1u );
    EXPECT_EQ( sprites[0].x(), 5 );
    EXPECT_EQ( sprites[0].y(), 6 );
    // Only the alpha byte carries the coverage, 128 becoming 0x80, and the colour stays black. The
    // values are taken over unscaled, including the lowest one, 1.
    EXPECT_EQ( std::vector<uint32_t>( sprites[0].pixels(), sprites[0].pixels() + 4 ),
               ( std::vector<uint32_t>{ 0x00000000u, 0xFF000000u, 0x80000000u, 0x01000000u } ) );
}

TEST( FontTest, EntryMustEndAfterTheLastGlyph )
{
    const datakit::Glyph glyph{ 1, 2, 0, 0, { 3, 4 } };
    const datakit::Glyph empty{ 0, 0, 0, 0, {} };
    // A width without rows needs no coverage bytes, so only the glyph's header is stored.
    const datakit::Glyph wideButFlat{ 40, 0, 1, 1, {} };

    // Fonts the kit does not write: a glyph without pixels before another, and glyphs larger than their bytes.
    ByteBuilder emptyThenGlyph = fontBytes( 0, { empty } );
    const ByteBuilder oneGlyph = fontBytes( 0, { glyph } );
    emptyThenGlyph.cut( emptyThenGlyph.at( "glyphCount" ) )
        .u8( 2 )
        .bytes( Bytes( oneGlyph.data().begin() + static_cast<long>( oneGlyph.at( "glyph0.width" ) ),
                       oneGlyph.data().end() ) );
    ByteBuilder largerThanItsBytes = fontBytes( 0, { { 1, 3, 0, 0, { 1, 2, 3 } } } );
    // A million pixels are claimed while three bytes are there, so the size has to be compared
    // with the remaining data before it is used.
    largerThanItsBytes.patchLE32( largerThanItsBytes.at( "glyph0.width" ), 1000 )
        .patchLE32( largerThanItsBytes.at( "glyph0.height" ), 1000 );
    ByteBuilder largestSize = fontBytes( 0, { { 1, 1, 0, 0, { 1 } } } );
    // In 32 bits 0xFFFFFFFF x 0xFFFFFFFF wraps to 1, which is just the number of coverage bytes
    // present. Only a product taken in a wider type, or a limit on each side, refuses this glyph.
    largestSize.patchLE32( largestSize.at( "glyph0.width" ), 0xFFFFFFFF )
        .patchLE32( largestSize.at( "glyph0.height" ), 0xFFFFFFFF );

    struct Case
    {
        const char* rule;
        Bytes bytes;
        size_t expectedSprites;
    };

    // A good font gives the first character plus the number of glyphs: 10 + 2 = 12, and 3 + 0 = 3
    // when there are no glyphs. A glyph without pixels is accepted only as the last one.
    const std::vector<Case> cases = {
        { "two glyphs", font( 10, { glyph, glyph } ), 12 },
        { "no glyphs", font( 3, {} ), 3 },
        { "one byte after the last glyph", ByteBuilder().bytes( font( 0, { glyph } ) ).u8( 0 ), 0 },
        { "a 0 x 0 glyph at the end", font( 0, { glyph, empty } ), 2 },
        { "a glyph without rows at the end", font( 0, { wideButFlat } ), 1 },
        { "a 0 x 0 glyph followed by another", emptyThenGlyph.data(), 0 },
        { "a glyph larger than the data", largerThanItsBytes.data(), 0 },
        { "a glyph of the largest size", largestSize.data(), 0 },
        { "format 2", ByteBuilder().le16( 2 ).bytes( { 0, 0, 0, 0, 0 } ), 0 },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        EXPECT_EQ( decodeImages( "font.x.10.q7d", test.bytes ).size(), test.expectedSprites );
    }
}

TEST( SoundTest, RawSamplesBecomeAWaveFile )
{
    Bytes samples( 1000 );
    // The values run through 0 to 255 and start again, so samples that were shifted or dropped
    // would not compare equal.
    for ( size_t i = 0; i < samples.size(); ++i ) {
        samples[i] = static_cast<uint8_t>( i );
    }
    const ByteBuilder entry = rawSound( 1, 22050, 1, samples );

    const Bytes wave = decodeSound( "sound.main_menu.q7d", entry.data() );

    ByteBuilder expected;
    // The RIFF size counts what follows its own field, 36 header bytes + 1000 samples = 1036. The
    // whole file is 8 bytes longer, 1044.
    expected.text( "RIFF" ).le32( 1036 ).text( "WAVE" ).text( "fmt " ).le32( 16 ).le16( 1 ).le16( 1 );
    expected.le32( 22050 ).le32( 22050 ).le16( 1 ).le16( 8 ).text( "data" ).le32( 1000 ).bytes( samples );
    EXPECT_EQ( wave.size(), 1044u );
    EXPECT_EQ( wave, expected.data() );
}

TEST( SoundTest, HeaderFieldsAndTypes )
{
    const Bytes audioFile = { 'O', 'g', 'g', 'S', 0, 1, 2 };

    struct Case
    {
        const char* rule;
        std::function<void( ByteBuilder& )> build;
        // Compared only over its own length, so a case can list just the first fields that matter
        // to it. The expected size covers the rest.
        Bytes expectedHeaderStart;
        size_t expectedSize;
    };

    // Two channels of 8 bits make a frame of 2 bytes, so the byte rate is 44100 x 2 = 88200. Type
    // 7 goes the same way as type 0, while an embedded file gets no wave header and comes out byte
    // for byte.
    const std::vector<Case> cases = {
        { "stereo 16-bit frames give the byte rate from the block align",
          []( ByteBuilder& out ) { out = rawSound( 2, 44100, 2, Bytes( 8, 0x80 ) ); },
          ByteBuilder()
              .text( "RIFF" )
              .le32( 44 )
              .text( "WAVE" )
              .text( "fmt " )
              .le32( 16 )
              .le16( 1 )
              .le16( 2 )
              .le32( 44100 )
              .le32( 88200 )
              .le16( 2 )
              .le16( 8 )
              .text( "data" )
              .le32( 8 ),
          52 },
        { "an unknown type is read as raw samples",
          []( ByteBuilder& out ) {
              out = rawSound( 1, 8000, 1, { 1, 2 }, 7 );
          },
          ByteBuilder().text( "RIFF" ).le32( 38 ).data(), 46 },
        { "no samples still give a header", []( ByteBuilder& out ) { out = rawSound( 1, 8000, 1, {} ); },
          ByteBuilder().text( "RIFF" ).le32( 36 ).data(), 44 },
        { "an embedded audio file is passed on as it is",
          [&audioFile]( ByteBuilder& out ) { out = embeddedSoundBytes( audioFile ); }, audioFile, audioFile.size() },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        ByteBuilder entry;
        test.build( entry );
        const Bytes audio = decodeSound( "sound.x.q7d", entry.data() );
        // Must stop the test on a mismatch, because the next check reads
        // expectedHeaderStart.size() bytes from audio and would run past the end of a shorter
        // result.
        ASSERT_EQ( audio.size(), test.expectedSize );
        EXPECT_EQ( Bytes( audio.begin(), audio.begin() + static_cast<long>( test.expectedHeaderStart.size() ) ),
                   test.expectedHeaderStart );
    }
}

TEST( SoundTest, UnplayableEntriesGiveNothing )
{
    const ByteBuilder raw = rawSound( 1, 8000, 1, { 1, 2, 3 } );
    // The byte rate, sample rate x block align, must fit the header's 32 bits: 65537 x 65535 = 2^32 - 1 does,
    // 65538 x 65535 does not.
    const ByteBuilder largestByteRate = rawSound( 1, 65537, 65535, { 1 } );
    // The product is 4295032830, which would wrap to 65534 in the 32-bit field and look like a
    // plausible rate, so the entry is refused instead.
    const ByteBuilder byteRatePastField = rawSound( 1, 65538, 65535, { 1 } );

    struct Case
    {
        const char* rule;
        std::string name;
        Bytes bytes;
    };

    // A type-1 entry with nothing after its header gives nothing, whereas raw samples of length 0
    // still give a 44-byte wave file. The cases with a wrong name use an entry that decodes under
    // the right one.
    const std::vector<Case> cases = {
        { "a 10-byte entry cuts the header short", "sound.x.q7d", Bytes( 10, 0 ) },
        { "a 14-byte entry cuts the block align", "sound.x.q7d", Bytes( 14, 0 ) },
        { "a type-1 entry cut in its unused bytes", "sound.x.q7d", ByteBuilder().le16( 1 ).fill( 10, 0 ) },
        { "a type-1 entry without a file", "sound.x.q7d", ByteBuilder().le16( 1 ).fill( 17, 0 ) },
        { "a name of another kind", "layers.x.q7d", raw.data() },
        { "a capitalised prefix", "Sound.x.q7d", raw.data() },
        { "no bytes", "sound.x.q7d", {} },
        { "no name", "", raw.data() },
        { "a byte rate past 32 bits", "sound.x.q7d", byteRatePastField.data() },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        EXPECT_TRUE( decodeSound( test.name, test.bytes ).empty() );
    }

    // The counterparts to the refusals above: the same raw entry under its proper name gives 44 +
    // 3 bytes, and the highest byte rate that fits gives 44 + 1.
    EXPECT_EQ( decodeSound( "sound.x.q7d", raw.data() ).size(), 47u );
    EXPECT_EQ( decodeSound( "sound.x.q7d", largestByteRate.data() ).size(), 45u );
}

TEST( SoundTest, ReadSoundAppendsAndConsumesTheInput )
{
    const ByteBuilder entry = rawSound( 1, 8000, 1, { 1, 2, 3 } );
    ROStreamBuf stream( entry.data() );
    // The byte already in the output must survive, as readSound adds to the end and does not
    // clear. The input has to be used up completely as well.
    Bytes out = { 0xAA };
    ASSERT_TRUE( readSound( stream, out ) );
    EXPECT_EQ( out.size(), 1u + 47u );
    EXPECT_EQ( out[0], 0xAA );
    EXPECT_EQ( out[1], 'R' );
    EXPECT_EQ( stream.size(), 0u );
}

// Unlike the overload above, this one leaves the version, the count block and the trailer length
// to the caller, so header and version can be made to disagree. The first word is an arbitrary
// non-zero value, which shows that it is not checked.
Bytes actorSequence( uint16_t version, const Bytes& countAndUnused, const Bytes& frames, size_t trailer )
{
    ByteBuilder out;
    out.le16( 0x1234 ).le16( version ).bytes( countAndUnused ).bytes( frames ).fill( trailer, 0x5A );
    return out.data();
}

TEST( ActorSequenceTest, CheckEntryDecodesFramesAfterTheVersionedHeader )
{
    const Bytes frames = imageListBytes( { smallImage( 1 ), emptyImage() } );
    // A count of 2 followed by 2 x 4 = 8 bytes, the block that version 3 puts before the frames.
    const Bytes countTwo = ByteBuilder().le16( 2 ).fill( 8, 0xCC );

    struct Case
    {
        const char* rule;
        Bytes bytes;
        bool valid;
    };

    // With version 3 and no count block, the frames' own count of 2 is taken for it and 8 bytes of
    // the first image are skipped. With version 2 and a count block, that count passes for the
    // number of frames and the 0xCC bytes for the first image. Both then fail in the image data.
    const std::vector<Case> cases = {
        { "version 2 has no count", actorSequence( 2, {}, frames, 10 ), true },
        { "version 3 has a count and 4 bytes per counted item", actorSequence( 3, countTwo, frames, 10 ), true },
        { "version 3 without its count misreads the frames", actorSequence( 3, {}, frames, 10 ), false },
        { "version 2 with a count misreads the frames", actorSequence( 2, countTwo, frames, 10 ), false },
        { "the trailer is not checked", actorSequence( 2, {}, frames, 0 ), true },
        { "no frames", actorSequence( 2, {}, ByteBuilder().le16( 0 ), 10 ), false },
    };

    std::vector<Sprite> sprites;
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        EXPECT_EQ( checkEntry( "actor_sequence.x.q7d", test.bytes ), test.valid );

        // Reads the same bytes again through the reader itself, since checkEntry tells only
        // whether they are valid and not how many frames came out.
        ROStreamBuf stream( test.bytes );
        // The vector is shared by the cases, so it is emptied to make the count of 2 below belong
        // to this case alone.
        sprites.clear();
        PixelBudget budget;
        EXPECT_EQ( readActorSequence( stream, sprites, budget ), test.valid );
        if ( test.valid ) {
            EXPECT_EQ( sprites.size(), 2u );
            // The trailer has to be consumed too, whether it has ten bytes or none.
            EXPECT_EQ( stream.size(), 0u );
        }
    }
}

TEST( CheckEntryTest, OnlyLayersAndActorSequencesAreChecked )
{
    // Too short for any of these formats, yet animation and bitmap names pass. True from
    // checkEntry therefore does not mean that an entry decodes, and an empty layers entry passes
    // although decodeImages gets nothing from it.
    const Bytes garbage = { 1, 2, 3 };
    EXPECT_FALSE( checkEntry( "layers.x.q7d", garbage ) );
    EXPECT_FALSE( checkEntry( "actor_sequence.x.q7d", garbage ) );
    EXPECT_TRUE( checkEntry( "animation.x.q7d", garbage ) );
    EXPECT_TRUE( checkEntry( "bitmap_raw.x.q7d", garbage ) );
    EXPECT_TRUE( checkEntry( "layers.x.q7d", {} ) );
    EXPECT_TRUE( checkEntry( "layers.x.q7d", imageListBytes( { smallImage( 1 ) } ) ) );
}

// Every entry kind cut at the start of each field and one byte into it: only the blocks that are read with zero
// padding (the last image's index bytes and alpha nibbles, skipped bytes, samples, trailers) still decode.
TEST( TruncatedEntryTest, CutsDecodeToNothingExceptPaddedBlocks )
{
    struct Kind
    {
        const char* name;
        ByteBuilder entry;
        // The fields, by mark name, in which a cut leaves an entry that is still accepted. A cut
        // in a field that is not named here must make it fail.
        std::set<std::string> stillDecodes;
        std::function<bool( const Bytes& )> decodes;
    };

    std::vector<Kind> kinds;

    {
        ByteBuilder list;
        list.mark( "count" ).le16( 2 );
        addPaletteImage( list, fullImage(), "image0." );
        addPaletteImage( list, fullImage(), "image1." );
        // Only the last image's blocks may be cut. A cut in the same blocks of image0 also removes
        // image1, which the count still promises, so the whole list is dropped.
        kinds.push_back( { "image list",
                           list,
                           { "image1.indices", "image1.alpha", "image1.skippedBlock" },
                           []( const Bytes& bytes ) { return !decodeImages( "layers.x.q7d", bytes ).empty(); } } );
    }
    {
        const ByteBuilder bitmap = bitmapRawBytes( 2, 2, Bytes( 12, 0x33 ) );
        // No field may be cut, as the data size in the header must match the bytes that follow.
        kinds.push_back( { "raw bitmap", bitmap, {}, []( const Bytes& bytes ) {
                              return !decodeImages( "bitmap_raw.x.q7d", bytes ).empty();
                          } } );
    }
    {
        const ByteBuilder glyphs = fontBytes( 32, { { 2, 1, 0, 0, { 1, 2 } }, { 1, 3, -1, 2, { 3, 4, 5 } } } );
        kinds.push_back(
            { "font", glyphs, {}, []( const Bytes& bytes ) { return !decodeImages( "font.x.q7d", bytes ).empty(); } } );
    }
    {
        const ByteBuilder sound = rawSound( 1, 11025, 1, { 1, 2, 3, 4 } );
        // A cut at the start of the samples leaves a complete header without samples, which still
        // gives a wave file.
        kinds.push_back( { "raw sound", sound, { "samples" }, []( const Bytes& bytes ) {
                              return !decodeSound( "sound.x.q7d", bytes ).empty();
                          } } );
    }
    {
        ByteBuilder actor;
        // Version 3 is used so that the count and the 4 bytes for its one item are among the
        // fields that get cut.
        actor.mark( "unused" ).le16( 0 ).mark( "version" ).le16( 3 ).mark( "count" ).le16( 1 );
        actor.mark( "countedBytes" ).le32( 0 ).mark( "frameCount" ).le16( 1 );
        addPaletteImage( actor, fullImage(), "image0." );
        actor.mark( "trailer" ).fill( 10, 0 );
        kinds.push_back( { "actor sequence",
                           actor,
                           { "image0.indices", "image0.alpha", "image0.skippedBlock", "trailer" },
                           []( const Bytes& bytes ) { return checkEntry( "actor_sequence.x.q7d", bytes ); } } );
    }

    for ( const Kind& kind : kinds ) {
        SCOPED_TRACE( kind.name );
        const Bytes& whole = kind.entry.data();
        // If the uncut entry did not decode, the cuts expected to fail would pass without proving
        // anything.
        ASSERT_TRUE( kind.decodes( whole ) );

        const auto& marks = kind.entry.marks();
        for ( size_t i = 0; i < marks.size(); ++i ) {
            const std::string& field = marks[i].first;
            const size_t start = marks[i].second;
            // A field ends where the next mark begins, and the last one at the end of the entry.
            // This needs the marks to be in order of their offsets.
            const size_t end = i + 1 < marks.size() ? marks[i + 1].second : whole.size();
            if ( start == end ) {
                // An empty field has no bytes to cut, and its offset belongs to the field after
                // it, which may have a different expectation.
                continue;
            }

            const bool expected = kind.stillDecodes.count( field ) > 0;
            // The first cut removes the field entirely and the second leaves one byte of it, so
            // both a missing and a partly present value are tried.
            for ( const size_t cut : { start, start + 1 } ) {
                // No bytes at all is an entry of its own kind (checkEntry accepts it), tested above.
                if ( cut == 0 || cut >= end ) {
                    // In a field of one byte, start + 1 is already the next field's start, where
                    // that field's own expectation applies.
                    continue;
                }
                SCOPED_TRACE( field + " cut at " + std::to_string( cut ) );
                EXPECT_EQ( kind.decodes( Bytes( whole.begin(), whole.begin() + static_cast<long>( cut ) ) ), expected );
            }
        }
    }
}
} // namespace
