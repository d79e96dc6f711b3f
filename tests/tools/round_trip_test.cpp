// Random valid entries of every kind, written by the data kit with every variation its writers know, read back
// through the archive reader, inflateGzip and the decoders, and compared with what the model says they hold. The
// expected pixels and sounds are worked out here from the models, not by the decoders. The seed is fixed, so every
// run checks the same entries; TARNWICK_ROUND_TRIP_SEED picks another one, and a failure names its seed.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datakit/archive_check.h"
#include "datakit/archive_writer.h"
#include "datakit/font_writer.h"
#include "datakit/gzip_writer.h"
#include "datakit/picture_writer.h"
#include "datakit/sound_writer.h"
#include "engine/image.h"
#include "engine/q7d_file.h"
#include "engine/q7r_file.h"
#include "engine/zzlib.h"
#include "support/temp_directory.h"

namespace
{
using Bytes = std::vector<uint8_t>;

constexpr uint32_t DEFAULT_SEED = 20261217;
constexpr size_t ARCHIVE_COUNT = 12;
// The entry number is archiveNumber * 25 + i, so names count from 0 to 299 over the twelve
// archives and no two entries share one.
constexpr size_t ENTRIES_PER_ARCHIVE = 25;

// What a decoded sprite must be.
struct ExpectedSprite
{
    // The defaults describe the empty sprite: no size, no offset, no pixels. expectedPicture and
    // addFont rely on this when a sprite is left as made.
    int32_t width{ 0 };
    int32_t height{ 0 };
    int32_t x{ 0 };
    int32_t y{ 0 };
    // Row by row, width * height values, with red in the lowest byte and alpha in the highest.
    std::vector<uint32_t> pixels;
};

// One entry as written and what reading it must give: sprites for pictures and fonts, a file for sounds.
struct ExpectedEntry
{
    // The lower-case name, used for the lookup and for choosing the decoder; storedName is what
    // goes into the archive record.
    std::string name;
    std::string storedName;
    // The entry before gzip, so exactly what inflateGzip must give back.
    Bytes data;
    datakit::GzipOptions gzip;
    std::vector<ExpectedSprite> sprites;
    Bytes sound;
};

// Source of all randomness in the test. Everything comes from one engine, so adding, dropping or
// reordering a single draw changes all that follows for the same seed. The standard leaves the
// distribution's algorithm open, so another standard library may build other entries from the same
// seed.
class Generator
{
public:
    explicit Generator( uint32_t seed ) : _random( seed ) {}

    // Both ends are included, and low must not be above high, which the distribution requires. It
    // is made anew for each call, so the engine is the only state carried on.
    int64_t between( int64_t low, int64_t high )
    {
        return std::uniform_int_distribution<int64_t>( low, high )( _random );
    }

    // Draws 1 to 100, so chance( 30 ) holds for 1 to 30. One value is used up whatever the
    // outcome.
    bool chance( int percent ) { return between( 1, 100 ) <= percent; }

    // The maximum is included. Values are drawn as 64-bit numbers and cut to a byte, so a maximum
    // of 256 is possible and turns a drawn 256 into 0.
    Bytes bytes( size_t count, int maximum = 255 )
    {
        Bytes result( count );
        for ( uint8_t& byte : result ) {
            byte = static_cast<uint8_t>( between( 0, maximum ) );
        }
        return result;
    }

    // Picks how the entry is packed. None of these choices may change what is read back: the test
    // compares the inflated bytes with the entry's data alone, so neither the padding nor a second
    // member may show up in them.
    datakit::GzipOptions gzipOptions()
    {
        datakit::GzipOptions options;
        options.level = static_cast<int>( between( -1, 9 ) );
        options.blocks = static_cast<datakit::DeflateBlocks>( between( 0, 2 ) );
        options.headerFields = chance( 30 );
        if ( chance( 30 ) ) {
            options.zeroPadding = chance( 50 ) ? 8 : static_cast<size_t>( between( 1, 64 ) );
        }
        if ( chance( 25 ) ) {
            options.secondMember = bytes( static_cast<size_t>( between( 0, 3000 ) ) );
        }
        return options;
    }

    // Builds an image whose parts agree: one span per row, one index byte per span pixel and, for
    // the alpha type, one alpha byte per span pixel. expectedPicture walks these arrays without
    // checks and depends on that. isLast tells whether an alpha block of no bytes is allowed.
    datakit::PaletteImage paletteImage( bool isLast )
    {
        datakit::PaletteImage image;
        // At least one colour, so the upper bound for transparentCount below never drops under 0.
        image.palette.resize( static_cast<size_t>( chance( 20 ) ? between( 1, 256 ) : between( 1, 6 ) ) );
        for ( auto& entry : image.palette ) {
            // Elements of a brace list are evaluated from left to right, so the three draws have a
            // fixed order.
            entry = { static_cast<uint8_t>( between( 0, 255 ) ), static_cast<uint8_t>( between( 0, 255 ) ),
                      static_cast<uint8_t>( between( 0, 255 ) ) };
        }
        // At most the palette size less one, so the last colour stays opaque: a palette of 6 gives
        // 0 to 5, a palette of 1 gives only 0.
        image.transparentCount =
            static_cast<uint16_t>( between( 0, static_cast<int64_t>( image.palette.size() ) - 1 ) );
        if ( chance( 40 ) ) {
            // Any bytes, zero bytes included.
            const Bytes name = bytes( static_cast<size_t>( between( 1, 12 ) ) );
            image.name.assign( name.begin(), name.end() );
        }
        // The value 4 stands twice and comes up in 2 of 7 draws. The range drawn below must match
        // the length of this table. On the expected side, types other than ALPHA are all treated
        // alike.
        const uint8_t types[] = { 0, 1, 4, 4, 2, 9, 255 };
        image.imageType = static_cast<datakit::PaletteImageType>( types[between( 0, 6 )] );
        if ( chance( 8 ) ) {
            // All four edges 0: the empty picture.
            return image;
        }
        image.x = static_cast<int32_t>( between( -2000, 2000 ) );
        image.y = static_cast<int32_t>( between( -2000, 2000 ) );
        // Width 0 gives an image with a position but no pixels. Its rows are still written, each
        // with the span 0 to 0.
        image.width = static_cast<int32_t>( chance( 15 ) ? 0 : between( 1, 14 ) );
        image.height = static_cast<int32_t>( between( 1, 10 ) );
        // Keeps an image without columns away from position 0, 0, so its expected sprite, here at
        // 1, 0, can be told from the all-zero one of the empty picture.
        if ( image.x == 0 && image.y == 0 && image.width == 0 ) {
            image.x = 1;
        }
        // Counts the pixels inside the spans, not width * height. Drawing end from start upwards
        // keeps 0 <= start <= end <= width; start 3 and end 7 add 4 pixels, equal values add none.
        size_t total = 0;
        for ( int32_t row = 0; row < image.height; ++row ) {
            const auto start = static_cast<int16_t>( between( 0, image.width ) );
            const auto end = static_cast<int16_t>( between( start, image.width ) );
            image.rows.push_back( { start, end } );
            total += static_cast<size_t>( end - start );
        }
        // Indices past the palette are allowed; they show opaque black.
        image.indices = bytes( total, chance( 20 ) ? 255 : static_cast<int>( image.palette.size() ) );
        // Alpha has 16 steps, 0 to 15, which expectedPicture widens to 0 to 255.
        if ( image.imageType == datakit::PaletteImageType::ALPHA ) {
            image.alpha = bytes( total, 15 );
            if ( total == 0 && !isLast ) {
                // Readers take its alpha block of no bytes as all the bytes left: only the last image may be so.
                image.imageType = datakit::PaletteImageType::PLAIN;
                image.alpha.clear();
            }
        }
        return image;
    }

private:
    std::mt19937 _random;
};

// Turns a palette index into a pixel. With transparentCount 2 and 5 colours, indices 0 and 1 give
// 0, indices 2 to 4 give their colour and 5 or more gives opaque black. The colour { 0x10, 0x20,
// 0x30 } becomes 0xFF302010.
uint32_t pictureColor( const datakit::PaletteImage& image, uint8_t index )
{
    if ( index < image.transparentCount ) {
        return 0;
    }
    if ( index >= image.palette.size() ) {
        return 0xFF000000u;
    }
    const auto& entry = image.palette[index];
    return 0xFF000000u | static_cast<uint32_t>( entry[2] ) << 16 | static_cast<uint32_t>( entry[1] ) << 8 | entry[0];
}

// Works out the sprite from the model alone, so that a mistake in a decoder cannot hide in the
// expectation.
ExpectedSprite expectedPicture( const datakit::PaletteImage& image )
{
    ExpectedSprite sprite;
    if ( image.x == 0 && image.y == 0 && image.width == 0 && image.height == 0 ) {
        return sprite;
    }
    sprite.x = image.x;
    sprite.y = image.y;
    // The position is kept but the height is not: an image 0 wide and 7 high must read as 0 by 0.
    if ( image.width == 0 ) {
        return sprite;
    }
    sprite.width = image.width;
    sprite.height = image.height;
    // Pixels outside the spans are never written below and stay 0, fully transparent.
    sprite.pixels.assign( static_cast<size_t>( image.width ) * image.height, 0 );
    // Runs on over the whole image and is not reset per row, because indices and alpha hold the
    // span pixels of all rows end to end. With spans 1 to 3 and 0 to 2, the second row starts at
    // element 2.
    size_t spanPixel = 0;
    for ( int32_t row = 0; row < image.height; ++row ) {
        const datakit::RowSpan& span = image.rows[static_cast<size_t>( row )];
        for ( int32_t column = span.startX; column < span.endX; ++column, ++spanPixel ) {
            uint32_t& pixel = sprite.pixels[static_cast<size_t>( row ) * image.width + column];
            pixel = pictureColor( image, image.indices[spanPixel] );
            // The alpha byte replaces the one from pictureColor, for transparent indices too: such
            // a pixel with alpha 15 becomes opaque black. Times 17 maps 15 to 255 and 8 to 136.
            if ( image.imageType == datakit::PaletteImageType::ALPHA ) {
                pixel = ( pixel & 0x00FFFFFFu ) | static_cast<uint32_t>( image.alpha[spanPixel] * 17u ) << 24;
            }
        }
    }
    return sprite;
}

// Fills in a list of one to six images. The expected sprites are made last, after any zeroing, so
// they describe the images as they were handed to the writer.
void addImageList( Generator& random, ExpectedEntry& entry )
{
    std::vector<datakit::PaletteImage> images;
    const auto count = static_cast<size_t>( random.between( 1, 6 ) );
    for ( size_t i = 0; i < count; ++i ) {
        // Only the final image gets isLast, which lets it keep an alpha block of no bytes.
        images.push_back( random.paletteImage( i + 1 == count ) );
    }
    datakit::ImageListOptions options;
    if ( random.chance( 25 ) ) {
        // Zeros at the end of the last image, for the writer to cut.
        datakit::PaletteImage& last = images.back();
        // Zeroes the second half of the indices, rounded up: of 5, elements 2 to 4. The expected
        // sprite still covers the full image, so the bytes cut away must read back as zeros.
        std::fill( last.indices.begin() + static_cast<std::ptrdiff_t>( last.indices.size() / 2 ), last.indices.end(),
                   0 );
        std::fill( last.alpha.begin(), last.alpha.end(), 0 );
        options.cutTrailingZeros = true;
    } else if ( random.chance( 25 ) ) {
        // The expected sprites take no account of these bytes, so the decoder must pass over them.
        // They are never combined with cut zeros.
        options.extraBytes = random.bytes( static_cast<size_t>( random.between( 1, 20 ) ) );
    }
    entry.data = datakit::writeImageList( images, options );
    for ( const datakit::PaletteImage& image : images ) {
        entry.sprites.push_back( expectedPicture( image ) );
    }
}

// Fills in a picture of plain colour bytes with one expected sprite at 0, 0. The extra bytes leave
// no trace in the expectation.
void addBitmap( Generator& random, ExpectedEntry& entry )
{
    datakit::RgbPicture picture;
    picture.width = static_cast<int32_t>( random.between( 1, 12 ) );
    picture.height = static_cast<int32_t>( random.between( 1, 12 ) );
    picture.pixels = random.bytes( static_cast<size_t>( 3 * picture.width * picture.height ) );
    if ( random.chance( 30 ) ) {
        picture.extraBytes = random.bytes( static_cast<size_t>( random.between( 1, 10 ) ) );
    }
    entry.data = datakit::writeBitmapRaw( picture );
    ExpectedSprite sprite{ picture.width, picture.height, 0, 0, {} };
    // Three bytes make one pixel, and the alpha byte stays 0: the bytes 1, 2, 3 become 0x00030201.
    // The array holds 3 * width * height bytes, so i + 2 is always inside it.
    for ( size_t i = 0; i < picture.pixels.size(); i += 3 ) {
        sprite.pixels.push_back( picture.pixels[i] | static_cast<uint32_t>( picture.pixels[i + 1] ) << 8 |
                                 static_cast<uint32_t>( picture.pixels[i + 2] ) << 16 );
    }
    entry.sprites.push_back( sprite );
}

// Fills in a font whose expected sprites are indexed by character code, with empty ones for the
// codes before the first glyph.
void addFont( Generator& random, ExpectedEntry& entry )
{
    const auto firstCode =
        static_cast<uint8_t>( random.chance( 20 ) ? random.between( 0, 255 ) : random.between( 0, 40 ) );
    // With firstCode 0 there is at least one glyph, so the expected list is never empty. With a
    // higher firstCode there may be no glyphs at all.
    std::vector<datakit::Glyph> glyphs( static_cast<size_t>( random.between( firstCode == 0 ? 1 : 0, 12 ) ) );
    for ( size_t i = 0; i < glyphs.size(); ++i ) {
        datakit::Glyph& glyph = glyphs[i];
        glyph.width = static_cast<int32_t>( random.between( 1, 8 ) );
        glyph.height = static_cast<int32_t>( random.between( 1, 8 ) );
        if ( i + 1 == glyphs.size() && random.chance( 25 ) ) {
            // Only the last glyph may be without pixels.
            ( random.chance( 50 ) ? glyph.width : glyph.height ) = 0;
        }
        glyph.x = static_cast<int32_t>( random.between( -20, 20 ) );
        glyph.y = static_cast<int32_t>( random.between( -20, 20 ) );
        // A width or height of 0 makes this empty, which is what the expected sprite goes by
        // further down.
        glyph.coverage = random.bytes( static_cast<size_t>( glyph.width * glyph.height ) );
    }
    // Any values will do, as the expected sprites do not depend on them.
    const std::array<uint8_t, 3> unused = { static_cast<uint8_t>( random.between( 0, 255 ) ),
                                            static_cast<uint8_t>( random.between( 0, 255 ) ),
                                            static_cast<uint8_t>( random.between( 0, 255 ) ) };
    entry.data = datakit::writeFont( firstCode, glyphs, unused );
    // One empty sprite for each code below firstCode: with firstCode 40 and 3 glyphs there are 43
    // sprites, and the first glyph is number 40.
    entry.sprites.resize( firstCode );
    for ( const datakit::Glyph& glyph : glyphs ) {
        ExpectedSprite sprite{ 0, 0, glyph.x, glyph.y, {} };
        // A glyph without pixels keeps its offset, but both sizes must read as 0, even if the
        // model has 0 by 5.
        if ( !glyph.coverage.empty() ) {
            sprite.width = glyph.width;
            sprite.height = glyph.height;
            for ( const uint8_t coverage : glyph.coverage ) {
                // Coverage becomes the alpha of a black pixel: 200 gives 0xC8000000.
                sprite.pixels.push_back( static_cast<uint32_t>( coverage ) << 24 );
            }
        }
        entry.sprites.push_back( sprite );
    }
}

// Appends the low bytes of the value, lowest first: 36 in 4 bytes gives 24 00 00 00 in
// hexadecimal. The size must not be above 4, since a 32-bit value cannot be shifted by 32.
void putLE( Bytes& out, uint32_t value, size_t size )
{
    for ( size_t i = 0; i < size; ++i ) {
        out.push_back( static_cast<uint8_t>( value >> ( 8 * i ) ) );
    }
}

// Fills in a sound of one of two forms. An embedded audio file must come back byte for byte; raw
// samples must come back as a wave file, whose 44-byte header is put together here field by field.
void addSound( Generator& random, ExpectedEntry& entry )
{
    if ( random.chance( 40 ) ) {
        const Bytes audioFile = random.bytes( static_cast<size_t>( random.between( 1, 400 ) ) );
        entry.data = datakit::writeEmbeddedSound( audioFile, static_cast<uint8_t>( random.between( 0, 255 ) ) );
        entry.sound = audioFile;
        return;
    }
    datakit::RawSound sound;
    sound.channels = static_cast<uint8_t>( random.between( 1, 8 ) );
    sound.sampleRate = static_cast<uint32_t>( random.between( 1, 192000 ) );
    sound.samples = random.bytes( static_cast<size_t>( random.between( 0, 400 ) ) );
    sound.blockAlign = static_cast<uint16_t>( random.between( 0, 16 ) );
    // The wave file expected below is the same for each of these types, and for any unusedFill.
    const uint16_t types[] = { 0, 2, 7, 0xFFFF };
    sound.soundType = types[random.between( 0, 3 )];
    sound.unusedFill = static_cast<uint8_t>( random.between( 0, 255 ) );
    entry.data = datakit::writeRawSound( sound );

    // A block size of 0 stands for one byte per channel, so 6 channels give 6.
    const uint16_t blockAlign = sound.blockAlign != 0 ? sound.blockAlign : sound.channels;
    const auto sampleBytes = static_cast<uint32_t>( sound.samples.size() );
    Bytes& wave = entry.sound;
    wave = { 'R', 'I', 'F', 'F' };
    // The size of all that follows this field: 4 for WAVE, 24 for the format chunk, 8 for the data
    // chunk's header and the samples. 400 sample bytes give 436.
    putLE( wave, sampleBytes + 36, 4 );
    for ( const char* tag : { "WAVE", "fmt " } ) {
        wave.insert( wave.end(), tag, tag + 4 );
    }
    // The format chunk: its length 16, format 1 for PCM, channels, sample rate, bytes per second,
    // block size and 8 bits per sample. The order is fixed by the wave format.
    putLE( wave, 16, 4 );
    putLE( wave, 1, 2 );
    putLE( wave, sound.channels, 2 );
    putLE( wave, sound.sampleRate, 4 );
    // At most 192000 * 16 = 3072000, so the product fits in 32 bits.
    putLE( wave, sound.sampleRate * blockAlign, 4 );
    putLE( wave, blockAlign, 2 );
    putLE( wave, 8, 2 );
    wave.insert( wave.end(), { 'd', 'a', 't', 'a' } );
    putLE( wave, sampleBytes, 4 );
    // An odd number of samples gets no padding byte, so the decoder's output must not have one
    // either.
    wave.insert( wave.end(), sound.samples.begin(), sound.samples.end() );
}

// The stored name: the lower-case name, sometimes with upper-case letters or with a zero byte and more after it,
// both of which the reader drops.
std::string storedName( Generator& random, const std::string& name )
{
    std::string stored = name;
    // The two changes are drawn separately, so a name can have both.
    if ( random.chance( 20 ) ) {
        std::transform( stored.begin(), stored.end(), stored.begin(),
                        []( char c ) { return c >= 'a' && c <= 'z' ? static_cast<char>( c - 'a' + 'A' ) : c; } );
    }
    if ( random.chance( 20 ) ) {
        // The zero byte is made as a string of its own, because a literal starting with it would
        // be taken as empty.
        stored += std::string( 1, '\0' ) + "junk";
    }
    return stored;
}

// Makes one entry: name first, then content, then packing. The prefix has to suit the maker,
// because the test picks the decoder by the name alone.
ExpectedEntry makeEntry( Generator& random, size_t number )
{
    using Maker = void ( * )( Generator&, ExpectedEntry& );
    struct Kind
    {
        const char* prefix;
        Maker make;
    };
    // Two of the five kinds are image lists, so these make up about two fifths of the entries. The
    // range drawn below must match this table.
    const Kind kinds[] = { { "layers.", addImageList },
                           { "animation.", addImageList },
                           { "bitmap_raw.", addBitmap },
                           { "font.", addFont },
                           { "sound.", addSound } };
    const Kind& kind = kinds[random.between( 0, 4 )];
    ExpectedEntry entry;
    entry.name = std::string( kind.prefix ) + "round_trip." + std::to_string( number ) + ".q7d";
    entry.storedName = storedName( random, entry.name );
    kind.make( random, entry );
    entry.gzip = random.gzipOptions();
    return entry;
}

// Compares size, offset and pixels of each sprite. The count is asserted first, as the loop
// indexes both lists; that failure leaves only this function, and the caller goes on with its next
// entry.
void expectSpritesEqual( const std::vector<Sprite>& decoded, const std::vector<ExpectedSprite>& expected )
{
    ASSERT_EQ( decoded.size(), expected.size() );
    for ( size_t i = 0; i < expected.size(); ++i ) {
        SCOPED_TRACE( "sprite " + std::to_string( i ) );
        const Sprite& sprite = decoded[i];
        EXPECT_EQ( sprite.width(), expected[i].width );
        EXPECT_EQ( sprite.height(), expected[i].height );
        EXPECT_EQ( sprite.x(), expected[i].x );
        EXPECT_EQ( sprite.y(), expected[i].y );
        // Copied by the decoded sprite's own size, so a wrong size shows up as a difference and
        // does not read past its pixels.
        const std::vector<uint32_t> pixels( sprite.pixels(),
                                            sprite.pixels() + static_cast<size_t>( sprite.width() ) * sprite.height() );
        EXPECT_EQ( pixels, expected[i].pixels );
    }
}

// Reads the variable as a decimal number. Text that does not start with a number gives seed 0, not
// the default.
uint32_t chosenSeed()
{
    const char* text = std::getenv( "TARNWICK_ROUND_TRIP_SEED" );
    return text != nullptr ? static_cast<uint32_t>( std::strtoul( text, nullptr, 10 ) ) : DEFAULT_SEED;
}

TEST( RoundTripTest, EveryVariationReadsBackAsWritten )
{
    const uint32_t seed = chosenSeed();
    SCOPED_TRACE( "seed " + std::to_string( seed ) + " (TARNWICK_ROUND_TRIP_SEED repeats it)" );
    // One generator serves all archives, so a later archive can only be repeated by running the
    // earlier ones too.
    Generator random( seed );
    TempDirectory work;

    for ( size_t archiveNumber = 0; archiveNumber < ARCHIVE_COUNT; ++archiveNumber ) {
        SCOPED_TRACE( "archive " + std::to_string( archiveNumber ) );
        datakit::ArchiveLayout layout;
        layout.gapBeforeEntries = random.chance( 30 ) ? static_cast<size_t>( random.between( 1, 9 ) ) : 0;
        layout.directoryFirst = random.chance( 30 );
        layout.bytesAtEnd = random.chance( 30 ) ? static_cast<size_t>( random.between( 1, 9 ) ) : 0;
        datakit::ArchiveWriter writer( layout );

        std::vector<ExpectedEntry> entries;
        for ( size_t i = 0; i < ENTRIES_PER_ARCHIVE; ++i ) {
            ExpectedEntry entry = makeEntry( random, archiveNumber * ENTRIES_PER_ARCHIVE + i );
            ASSERT_FALSE( entry.data.empty() ) << entry.name;
            datakit::ArchiveRecord record;
            record.name = entry.storedName;
            record.stored = datakit::gzipBytes( entry.data, entry.gzip );
            ASSERT_FALSE( record.stored.empty() ) << entry.name;
            // Fields the reader keeps without using them.
            record.compressedSize = static_cast<uint32_t>( random.between( 1, 0xFFFFFFFF ) );
            record.auxValue1 = static_cast<uint32_t>( random.between( 0, 0xFFFFFFFF ) );
            record.auxValue2 = static_cast<uint32_t>( random.between( 0, 0xFFFFFFFF ) );
            if ( random.chance( 30 ) ) {
                record.auxText = "aux text";
            }
            writer.addRecord( std::move( record ) );
            // entries.size() is still this entry's index here, as the entry is added afterwards.
            // The reference must be made before the entry is moved away, since it needs its name.
            if ( random.chance( 10 ) ) {
                writer.addReference( "reference." + std::to_string( entries.size() ) + ".q7d", entry.name );
            }
            entries.push_back( std::move( entry ) );
        }
        const std::string path = work.file( "round_trip_" + std::to_string( archiveNumber ) + ".q7r" );
        ASSERT_TRUE( writer.writeFile( path ) );

        ArchiveFile archive;
        ASSERT_TRUE( archive.open( path ) );
        for ( const ExpectedEntry& entry : entries ) {
            SCOPED_TRACE( entry.name );
            // Starts as a failure, so a call that never sets it cannot pass for a success.
            InflateFailure failure = InflateFailure::BAD_STREAM;
            // Asks for the plain name, though the stored one may have upper-case letters or a tail
            // after a zero byte.
            const Bytes stored = archive.getFile( entry.name );
            const Bytes data = inflateGzip( stored.data(), stored.size(), failure );
            ASSERT_EQ( failure, InflateFailure::NONE );
            // Asserted, so the decoders run only on data known to be right and a mismatch after
            // this point is theirs.
            ASSERT_EQ( data, entry.data );
            if ( getEntryKind( entry.name ) == EntryKind::SOUND ) {
                EXPECT_EQ( decodeSound( entry.name, data ), entry.sound );
            } else {
                expectSpritesEqual( decodeImages( entry.name, data ), entry.sprites );
            }
        }

        // Runs the data kit's own check over the same file, and reports each problem it finds as a
        // separate failure.
        const datakit::ArchiveCheck check = datakit::checkArchive( path );
        EXPECT_TRUE( check.opens );
        for ( const auto& [name, problem] : check.failures ) {
            ADD_FAILURE() << "check: " << name << ": " << problem;
        }
    }
}
} // namespace
