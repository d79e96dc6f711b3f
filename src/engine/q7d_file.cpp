/*
 * Turns the bytes of one archive entry into sprites or into a complete audio file. The name's
 * prefix selects a row of one table, which gives the kind and, for pictures, the decoder that
 * decodeImages calls; decodeSound and checkEntry branch on the kind instead. The read functions
 * consume a stream strictly front to back and append to the caller's vector, so a failing one may
 * leave part of its output there. decodeImages and decodeSound hide this by returning an empty
 * vector on failure. One PixelBudget runs through all pictures of an entry, which bounds their
 * total and not just each picture.
 */
#include "engine/q7d_file.h"

#include <algorithm>
#include <limits>

#include "engine/check.h"
#include "engine/image_tool.h"
#include "engine/serialize.h"

namespace
{
constexpr size_t WAVE_HEADER_SIZE = 44;
constexpr size_t EMBEDDED_AUDIO_UNUSED_SIZE = 17;

using ImageDecoder = bool ( * )( ROStreamBuf&, std::vector<Sprite>&, PixelBudget& );

struct EntryFormat
{
    const char* prefix;
    EntryKind kind;
    // Null for entries that do not decode into sprites.
    ImageDecoder imageDecoder;
};

// No prefix here is the start of another, so the order of the rows does not matter; a new row must
// keep that true or come before the shorter prefix. Actor sequences have no decoder in the table:
// decodeImages gives nothing for them, and checkEntry calls readActorSequence directly.
const EntryFormat ENTRY_FORMATS[] = { { "bitmap_raw.", EntryKind::BITMAP_RAW, readBitmapRaw },
                                      { "layers.", EntryKind::LAYERS, readImageList },
                                      { "animation.", EntryKind::ANIMATION, readImageList },
                                      { "font.", EntryKind::FONT, readFont },
                                      { "sound.", EntryKind::SOUND, nullptr },
                                      { "actor_sequence.", EntryKind::ACTOR_SEQUENCE, nullptr } };

// Gives null for OTHER, which has no row, so callers test the result before using it.
const EntryFormat* findEntryFormat( EntryKind kind )
{
    for ( const EntryFormat& format : ENTRY_FORMATS ) {
        if ( format.kind == kind ) {
            return &format;
        }
    }
    return nullptr;
}

// Writes exactly four characters without the closing zero, so the tag must hold at least four.
void putTag( RWStreamBuf& out, const char* tag )
{
    for ( size_t i = 0; i < 4; ++i ) {
        out.put8( static_cast<uint8_t>( tag[i] ) );
    }
}

// The RIFF WAVE header of 8-bit PCM samples.
void writeWaveHeader( RWStreamBuf& out, uint16_t channels, uint32_t sampleRate, uint16_t blockAlign,
                      uint32_t sampleBytes )
{
    putTag( out, "RIFF" );
    // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36 header bytes plus the
    // samples, so 1000 sample bytes give 1036.
    out.putLE32( sampleBytes + 36 );
    putTag( out, "WAVE" );
    putTag( out, "fmt " );
    // Size of the format fields that follow, up to the "data" tag: 2 + 2 + 4 + 4 + 2 + 2 = 16.
    out.putLE32( 16 );
    out.putLE16( 1 );
    out.putLE16( channels );
    out.putLE32( sampleRate );
    // Bytes per second, multiplied in 32 bits; readSound has already refused a product that does
    // not fit.
    out.putLE32( sampleRate * blockAlign );
    out.putLE16( blockAlign );
    out.putLE16( 8 );
    putTag( out, "data" );
    out.putLE32( sampleBytes );
}
} // namespace

EntryKind getEntryKind( const std::string& name )
{
    for ( const EntryFormat& format : ENTRY_FORMATS ) {
        // The match is case-sensitive, and a name shorter than the prefix compares unequal:
        // "layers.x" is LAYERS, while "Layers.x", "lay" and an empty name are OTHER.
        if ( name.compare( 0, std::char_traits<char>::length( format.prefix ), format.prefix ) == 0 ) {
            return format.kind;
        }
    }
    return EntryKind::OTHER;
}

bool isPictureKind( EntryKind kind )
{
    const EntryFormat* format = findEntryFormat( kind );
    return format != nullptr && format->imageDecoder != nullptr;
}

std::vector<Sprite> decodeImages( const std::string& name, const std::vector<uint8_t>& bytes )
{
    // A fresh budget for each call makes the pixel limit apply per entry.
    PixelBudget budget;
    return decodeImages( name, bytes, budget );
}

std::vector<Sprite> decodeImages( const std::string& name, const std::vector<uint8_t>& bytes, PixelBudget& budget )
{
    if ( !ENGINE_CHECK( !name.empty() ) || bytes.empty() ) {
        return {};
    }

    const EntryFormat* format = findEntryFormat( getEntryKind( name ) );
    if ( format == nullptr || format->imageDecoder == nullptr ) {
        return {};
    }

    ROStreamBuf stream( bytes );
    std::vector<Sprite> sprites;
    // The decoder may have appended several sprites before it met bad data; returning an empty
    // vector drops them, so the caller gets the whole entry or nothing.
    if ( !format->imageDecoder( stream, sprites, budget ) ) {
        return {};
    }
    return sprites;
}

bool readBitmapRaw( ROStreamBuf& stream, std::vector<Sprite>& sprites, PixelBudget& budget )
{
    // The two reads depend on || running left to right: the format word comes first, then the
    // reserved word.
    if ( stream.getLE16() != 1 || stream.getLE16() != 0 ) {
        return false;
    }

    // Height is stored before width here, the reverse of the order in readGlyph.
    const uint32_t height = stream.getLE32();
    const uint32_t width = stream.getLE32();
    if ( height == 0 || width == 0 ) {
        return false;
    }

    const uint32_t dataSize = stream.getLE32();
    // The stream's size is what is still unread, so after the 16 header bytes it must equal the
    // stored size exactly.
    if ( stream.fail() || dataSize != stream.size() ) {
        return false;
    }

    // Checked before allocating: the pixels must be there (bytes after them are ignored) and fit the budget, which
    // also keeps both sides within the sprite's signed 32-bit sizes.
    const uint64_t pixelCount = static_cast<uint64_t>( width ) * height;
    // The size is divided rather than the count multiplied, since three times a product of two
    // 32-bit sides can overflow 64 bits. With 602 bytes left, 602 / 3 = 200, so a 20 x 10 picture
    // passes. The budget is charged only once the bytes are known to be there.
    if ( pixelCount > stream.size() / 3 || !budget.take( width, height ) ) {
        return false;
    }

    Sprite sprite;
    sprite.resize( static_cast<int32_t>( width ), static_cast<int32_t>( height ) );
    // Both sides are non-zero by now, so the count cannot be 0, which would take all the remaining
    // bytes.
    const ByteView pixels = stream.getRawView( static_cast<size_t>( pixelCount * 3 ) );
    const uint8_t* in = pixels.data;
    uint32_t* out = sprite.pixels();
    // Red goes to the lowest byte: the bytes 0x10, 0x20, 0x30 become 0x00302010.
    for ( uint64_t i = 0; i < pixelCount; ++i, in += 3 ) {
        *out++ =
            static_cast<uint32_t>( in[0] ) | static_cast<uint32_t>( in[1] ) << 8 | static_cast<uint32_t>( in[2] ) << 16;
    }

    sprites.push_back( std::move( sprite ) );
    return !stream.fail();
}

bool readImageList( ROStreamBuf& stream, std::vector<Sprite>& sprites, PixelBudget& budget )
{
    const uint16_t count = stream.getLE16();
    if ( count == 0 ) {
        return false;
    }

    for ( uint16_t i = 0; i < count; ++i ) {
        Sprite sprite;
        std::string name;
        if ( !readPaletteImage( stream, sprite, name, budget ) ) {
            return false;
        }
        sprites.push_back( std::move( sprite ) );
    }
    // Bytes after the last picture are left unread and are no error here; readActorSequence relies
    // on this for its trailer.
    return true;
}

bool readFont( ROStreamBuf& stream, std::vector<Sprite>& sprites, PixelBudget& budget )
{
    if ( stream.getLE16() != 1 ) {
        return false;
    }

    const uint8_t firstCharacter = stream.get8();
    stream.skip( 3 );
    const uint8_t glyphCount = stream.get8();

    // Padding makes the index equal the character code when the vector starts empty: with a first
    // character of 32, code 65 is glyph 33 and lands at index 32 + 33 = 65.
    sprites.resize( sprites.size() + firstCharacter );
    // The count is at most 255, so the 8-bit index reaches it without wrapping.
    for ( uint8_t i = 0; i < glyphCount; ++i ) {
        Sprite glyph;
        if ( !readGlyph( stream, glyph, budget ) ) {
            return false;
        }
        sprites.push_back( std::move( glyph ) );
    }

    return stream.size() == 0 && !stream.fail();
}

bool readGlyph( ROStreamBuf& stream, Sprite& sprite, PixelBudget& budget )
{
    const uint32_t width = stream.getLE32();
    const uint32_t height = stream.getLE32();
    const int32_t x = static_cast<int32_t>( stream.getLE32() );
    const int32_t y = static_cast<int32_t>( stream.getLE32() );
    // A record cut short is refused before its sizes are used.
    if ( stream.fail() ) {
        return false;
    }

    // Checked before allocating: the coverage bytes must all be there and fit the budget.
    const uint64_t pixelCount = static_cast<uint64_t>( width ) * height;
    // Unlike in readBitmapRaw, a side of 0 is not refused: the count is then 0, which passes the
    // byte test.
    if ( pixelCount > stream.size() || !budget.take( width, height ) ) {
        return false;
    }

    // A size of 0 in either direction leaves the sprite without pixels.
    sprite.resize( static_cast<int32_t>( std::min<uint32_t>( width, std::numeric_limits<int32_t>::max() ) ),
                   static_cast<int32_t>( std::min<uint32_t>( height, std::numeric_limits<int32_t>::max() ) ) );
    sprite.reset();
    sprite.setPosition( x, y );

    // A count of 0 takes everything left, so a glyph without pixels must end the data.
    const ByteView coverage = stream.getRawView( static_cast<size_t>( pixelCount ) );
    // A 0 x 5 glyph followed by 20 more bytes gets a view of 20 bytes and fails here; with nothing
    // left the view is empty and the glyph is kept.
    if ( coverage.size != pixelCount ) {
        return false;
    }

    uint32_t* out = sprite.pixels();
    for ( size_t i = 0; i < coverage.size; ++i ) {
        // Coverage 0x80 becomes 0x80000000, black at about half opacity.
        out[i] = static_cast<uint32_t>( coverage.data[i] ) << 24;
    }
    return !stream.fail();
}

std::vector<uint8_t> decodeSound( const std::string& name, const std::vector<uint8_t>& bytes )
{
    if ( !ENGINE_CHECK( !name.empty() ) || bytes.empty() || getEntryKind( name ) != EntryKind::SOUND ) {
        return {};
    }

    ROStreamBuf stream( bytes );
    std::vector<uint8_t> audio;
    if ( !readSound( stream, audio ) ) {
        return {};
    }
    return audio;
}

bool readSound( ROStreamBuf& stream, std::vector<uint8_t>& out )
{
    const uint16_t soundType = stream.getLE16();

    if ( soundType == 1 ) {
        stream.skip( EMBEDDED_AUDIO_UNUSED_SIZE );
        // A count of 0 takes the rest of the stream, so the embedded file is everything from byte
        // 2 + 17 = 19 on.
        const ByteView file = stream.getRawView( 0 );
        out.insert( out.end(), file.data, file.data + file.size );
        return !stream.fail();
    }

    // The fields from here on bring the header to 15 bytes, type included; all that follows is
    // samples.
    stream.skip( 2 );
    const uint8_t channels = stream.get8();
    const uint32_t sampleRate = stream.getLE32();
    stream.skip( 4 );
    const uint16_t blockAlign = stream.getLE16();
    // A header cut short; also samples whose count, or a byte rate that does not fit the header's 32-bit sizes.
    constexpr uint64_t largestField = std::numeric_limits<uint32_t>::max();
    // 36 is taken from the limit instead of added to the size, so this test cannot wrap, and
    // neither can the sum in writeWaveHeader. A rate of 22050 with a block align of 2 gives 44100
    // bytes per second and passes.
    if ( stream.fail() || stream.size() > largestField - 36 ||
         static_cast<uint64_t>( sampleRate ) * blockAlign > largestField ) {
        return false;
    }

    // Taken before the samples are read, because the size shrinks as the stream is consumed; the
    // check above makes the narrowing lossless.
    const uint32_t sampleBytes = static_cast<uint32_t>( stream.size() );
    RWStreamBuf header( WAVE_HEADER_SIZE );
    writeWaveHeader( header, channels, sampleRate, blockAlign, sampleBytes );
    // The copy below takes exactly 44 bytes, so the written length must agree: 12 for RIFF and
    // WAVE, 24 for the format chunk and 8 for the data tag and size.
    if ( !ENGINE_CHECK( header.size() == WAVE_HEADER_SIZE ) ) {
        return false;
    }

    const ByteView samples = stream.getRawView( 0 );
    out.reserve( out.size() + WAVE_HEADER_SIZE + samples.size );
    out.insert( out.end(), header.data(), header.data() + WAVE_HEADER_SIZE );
    out.insert( out.end(), samples.data, samples.data + samples.size );
    return !stream.fail();
}

bool readActorSequence( ROStreamBuf& stream, std::vector<Sprite>& sprites, PixelBudget& budget )
{
    stream.skip( 2 );
    const uint16_t version = stream.getLE16();
    if ( version > 2 ) {
        const uint16_t count = stream.getLE16();
        // With version 3 and a count of 5 the image list starts at byte 2 + 2 + 2 + 20 = 26; with
        // version 2 it starts at byte 4.
        stream.skip( static_cast<size_t>( count ) * 4 );
    }

    if ( !readImageList( stream, sprites, budget ) ) {
        return false;
    }

    // The trailer (at least 10 bytes) is not used.
    stream.skip( stream.size() );
    // The trailer's length is not tested, so a sequence that ends right after its last picture
    // also succeeds.
    return true;
}

bool checkEntry( const std::string& name, const std::vector<uint8_t>& bytes )
{
    PixelBudget budget;
    return checkEntry( name, bytes, budget );
}

bool checkEntry( const std::string& name, const std::vector<uint8_t>& bytes, PixelBudget& budget )
{
    if ( bytes.empty() ) {
        return true;
    }

    // Decoded only to learn whether it works; the sprites are dropped on return.
    std::vector<Sprite> sprites;
    ROStreamBuf stream( bytes );
    switch ( getEntryKind( name ) ) {
    case EntryKind::LAYERS:
        return readImageList( stream, sprites, budget );
    case EntryKind::ACTOR_SEQUENCE:
        return readActorSequence( stream, sprites, budget );
    default:
        return true;
    }
}
