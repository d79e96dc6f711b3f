// Writes the fuzz targets' seed corpora: small, valid inputs of every kind, made with the data kit's writers.
// Usage: make_fuzz_seeds DIR (the corpora go to DIR/<target>/).

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/font_writer.h"
#include "datakit/gzip_writer.h"
#include "datakit/picture_writer.h"
#include "datakit/sound_writer.h"
#include "tarnwick/game/game_hotkeys.h"
#include "tarnwick/game/settings.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// The entry kinds in the order of the entry fuzz target's first byte.
enum EntryKind : uint8_t
{
    // withKind writes this value as the first byte of an entry_fuzz seed, so renumbering a kind
    // changes what the seeds select.
    BITMAP_RAW = 0,
    LAYERS = 1,
    ANIMATION = 2,
    FONT = 3,
    SOUND = 4,
    ACTOR_SEQUENCE = 5
};

// The text's terminating zero is not part of the result, and bytes above 0x7F keep their bits.
Bytes textBytes( const std::string& text )
{
    return Bytes( text.begin(), text.end() );
}

// Each row pair is a half-open span of columns, and the indices hold only the pixels inside the
// spans: 4 + 2 + 0 = 6 here, so the last row is empty. Whoever changes a span must change the
// number of indices with it.
datakit::PaletteImage plainImage()
{
    datakit::PaletteImage image;
    image.palette = { { 0, 0, 0 }, { 200, 10, 10 }, { 10, 200, 10 }, { 10, 10, 200 } };
    image.transparentCount = 1;
    image.name = "plain";
    image.x = 3;
    image.y = -2;
    image.width = 4;
    image.height = 3;
    image.rows = { { 0, 4 }, { 1, 3 }, { 2, 2 } };
    image.indices = { 0, 1, 2, 3, 1, 2 };
    return image;
}

// Reuses the spans of plainImage, so the alpha values must number six as well, one for each index.
datakit::PaletteImage alphaImage()
{
    datakit::PaletteImage image = plainImage();
    image.name = "alpha";
    image.imageType = datakit::PaletteImageType::ALPHA;
    image.alpha = { 0, 5, 10, 15, 7, 3 };
    return image;
}

// The middle picture has a palette of one colour and no rows or pixels, so the list has an empty
// picture between two filled ones.
Bytes imageList()
{
    datakit::PaletteImage empty;
    empty.palette = { { 0, 0, 0 } };
    return datakit::writeImageList( { plainImage(), empty, alphaImage() } );
}

// Declared ahead of its definition because variedArchive uses it first.
Bytes bitmap();

// The variations other writers make at the end of a list: a picture of width 0 between two, an alpha picture with an
// odd number of span pixels last, cut short in its zero blocks.
Bytes variedImageList()
{
    datakit::PaletteImage widthZero = plainImage();
    widthZero.x = -7;
    widthZero.y = 12;
    widthZero.width = 0;
    // The height stays 3, so three rows are still needed. Each spans no columns, which is why the
    // indices are cleared.
    widthZero.rows.assign( 3, { 0, 0 } );
    widthZero.indices.clear();
    datakit::PaletteImage lastAlpha = alphaImage();
    // The spans hold 3 + 2 + 0 = 5 pixels, the odd number, so indices and alpha need five values
    // each. Both end in zeros, for the cut that the options ask for.
    lastAlpha.rows = { { 0, 3 }, { 1, 3 }, { 2, 2 } };
    lastAlpha.indices = { 1, 2, 3, 0, 0 };
    lastAlpha.alpha = { 15, 7, 3, 0, 0 };
    datakit::ImageListOptions options;
    options.cutTrailingZeros = true;
    return datakit::writeImageList( { plainImage(), widthZero, lastAlpha }, options );
}

// The alpha picture comes first here and the plain one last, the reverse of the order in
// imageList.
Bytes imageListWithExtraBytes()
{
    datakit::ImageListOptions options;
    options.extraBytes = { 9, 8, 7, 6 };
    return datakit::writeImageList( { alphaImage(), plainImage() }, options );
}

// Two pixels of three bytes make the six values; the three extra bytes are counted in neither the
// width nor the height.
Bytes bitmapWithExtraBytes()
{
    datakit::RgbPicture picture;
    picture.width = 2;
    picture.height = 1;
    picture.pixels = { 10, 20, 30, 40, 50, 60 };
    picture.extraBytes = { 1, 2, 3 };
    return datakit::writeBitmapRaw( picture );
}

// Sets the block alignment, the type and the fill byte, which rawSound leaves at their defaults,
// so the two sound seeds differ in those fields too.
Bytes rawSoundOfAnotherType()
{
    datakit::RawSound sound;
    sound.channels = 1;
    sound.sampleRate = 8000;
    sound.samples = { 128, 200, 50 };
    sound.blockAlign = 3;
    sound.soundType = 7;
    sound.unusedFill = 0xEE;
    return datakit::writeRawSound( sound );
}

// gzip members as other writers leave them.
Bytes gzipVariation( const Bytes& data, size_t padding, bool secondMember, datakit::DeflateBlocks blocks,
                     bool headerFields )
{
    datakit::GzipOptions options;
    options.zeroPadding = padding;
    // Without a second member the option keeps its default. With one, its content differs from the
    // first, so a reader that joined the members would give another result.
    if ( secondMember ) {
        options.secondMember = textBytes( "second" );
    }
    options.blocks = blocks;
    options.headerFields = headerFields;
    return datakit::gzipBytes( data, options );
}

// Combines an unusual archive layout with unusual gzip data: the first entry is followed by 8 zero
// bytes, the second by another member that holds a different bitmap.
Bytes variedArchive()
{
    datakit::ArchiveLayout layout;
    layout.directoryFirst = true;
    layout.gapBeforeEntries = 2;
    layout.bytesAtEnd = 3;
    datakit::ArchiveWriter writer( layout );
    datakit::GzipOptions padded;
    padded.zeroPadding = 8;
    writer.addCompressedEntry( "layers.seed.q7d", variedImageList(), padded );
    datakit::GzipOptions followed;
    followed.secondMember = bitmap();
    followed.blocks = datakit::DeflateBlocks::FIXED_HUFFMAN;
    writer.addCompressedEntry( "bitmap_raw.seed.q7d", bitmapWithExtraBytes(), followed );
    return writer.write();
}

// 3 x 2 pixels of three bytes make 18 values. The largest is 17 * 14 = 238, so the ramp stays
// within a byte and no two values are equal.
Bytes bitmap()
{
    datakit::RgbPicture picture;
    picture.width = 3;
    picture.height = 2;
    for ( uint8_t i = 0; i < 18; ++i ) {
        picture.pixels.push_back( static_cast<uint8_t>( i * 14 ) );
    }
    return datakit::writeBitmapRaw( picture );
}

// The first two numbers of a glyph multiply to its count of pixel values: 2 x 3 = 6, 1 x 1 = 1,
// and 0 x 0 for the last glyph, which has none.
Bytes font()
{
    std::vector<datakit::Glyph> glyphs;
    glyphs.push_back( { 2, 3, 0, 1, { 0, 255, 128, 64, 32, 16 } } );
    glyphs.push_back( { 1, 1, -1, 0, { 200 } } );
    glyphs.push_back( { 0, 0, 0, 0, {} } );
    return datakit::writeFont( 65, glyphs );
}

// The sample count must be a multiple of the channel count; eight samples give each of the two
// channels four.
Bytes rawSound()
{
    datakit::RawSound sound;
    sound.channels = 2;
    sound.sampleRate = 11025;
    sound.samples = { 128, 130, 140, 120, 100, 150, 128, 128 };
    return datakit::writeRawSound( sound );
}

// The samples include both ends of the signed 16-bit range, 32767 and -32768.
Bytes embeddedSound()
{
    return datakit::writeEmbeddedSound( datakit::writeWaveFile( 1, 8000, { 0, 1000, -1000, 32767, -32768 } ) );
}

// Ten bytes (2 + 2 + 2 + 4) precede the frames, with the version and the count stored low byte
// first. Ten zero bytes form the trailer.
Bytes actorSequence()
{
    // 2 unused bytes, version 3, a count of 1 and its 4 unused bytes, the frames, then a trailer.
    Bytes bytes = { 0, 0, 3, 0, 1, 0, 9, 9, 9, 9 };
    const Bytes frames = imageList();
    bytes.insert( bytes.end(), frames.begin(), frames.end() );
    bytes.insert( bytes.end(), 10, 0 );
    return bytes;
}

// An empty entry stands for one that its writer refused.
Bytes withKind( EntryKind kind, const Bytes& entry )
{
    // Passing the emptiness on lets writeSeed report the failure. With the kind byte added, the
    // seed would be one byte long and pass as written.
    if ( entry.empty() ) {
        return {};
    }
    Bytes bytes = { static_cast<uint8_t>( kind ) };
    bytes.insert( bytes.end(), entry.begin(), entry.end() );
    return bytes;
}

// The reference gives the layers data a second name, so the target must match the name of the
// first entry exactly.
Bytes archive()
{
    datakit::ArchiveWriter writer;
    writer.addCompressedEntry( "layers.seed.q7d", imageList() );
    writer.addCompressedEntry( "bitmap_raw.seed.q7d", bitmap() );
    writer.addCompressedEntry( "sound.seed.q7d", rawSound() );
    writer.addReference( "animation.seed.q7d", "layers.seed.q7d" );
    return writer.write();
}

// An archive with a single entry and no reference, next to the fuller one from archive().
Bytes smallArchive()
{
    datakit::ArchiveWriter writer;
    writer.addCompressedEntry( "font.seed.q7d", font() );
    return writer.write();
}

// Covers the header, a plain message, one with a context and one with plural forms. In the raw
// string each \n stays a backslash and an n, which msgfmt turns into a line break. New Game is
// among the ids that mo_fuzz.cpp looks up.
const char* const PO_TEXT = R"(msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\n"

msgid "New Game"
msgstr "Neues Spiel"

msgctxt "hotkey"
msgid "default left"
msgstr "links"

msgid "%{count} file"
msgid_plural "%{count} files"
msgstr[0] "%{count} Datei"
msgstr[1] "%{count} Dateien"
)";

// The catalogue compiled by GNU msgfmt with its extra options; empty when msgfmt fails.
Bytes compiledCatalogue( const std::filesystem::path& work, const std::string& options )
{
    // Both calls in main use the same two file names, so the result is returned as bytes before
    // the next call overwrites the files.
    const std::filesystem::path po = work / "seed.po";
    const std::filesystem::path mo = work / "seed.mo";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before msgfmt starts.
    std::ofstream( po ) << PO_TEXT;
    const std::string command = "msgfmt " + options + " -o '" + mo.string() + "' '" + po.string() + "'";
    // A failure returns no bytes, which writeSeed refuses, so the program then ends with 1. It
    // also keeps a catalogue left by an earlier call from being read as this one.
    if ( std::system( command.c_str() ) != 0 ) {
        return {};
    }
    std::ifstream file( mo, std::ios::binary );
    return Bytes( std::istreambuf_iterator<char>( file ), std::istreambuf_iterator<char>() );
}

// An input of the text target: its parts as the fuzzer's data provider reads strings from the front (a backslash
// doubled, a backslash and another byte ending a part), and the bytes that it reads numbers from, backwards, at
// the end.
Bytes textInput( const std::vector<std::string>& parts, const Bytes& numbers )
{
    Bytes bytes;
    for ( const std::string& part : parts ) {
        for ( const char character : part ) {
            bytes.push_back( static_cast<uint8_t>( character ) );
            if ( character == '\\' ) {
                bytes.push_back( static_cast<uint8_t>( character ) );
            }
        }
        // The byte after the backslash may be anything but another backslash, which would read as
        // an escaped one and let the part run on.
        bytes.push_back( '\\' );
        bytes.push_back( ';' );
    }
    bytes.insert( bytes.end(), numbers.begin(), numbers.end() );
    return bytes;
}

// Numbers for the text target: the same byte everywhere, or a repeating ramp.
Bytes sameBytes( uint8_t value )
{
    // With 0x40, text_fuzz.cpp reads its first number, the width from -8 to 400, from two bytes:
    // 0x4040 is 16448, the remainder by 409 is 88, and -8 + 88 gives 80.
    return Bytes( 96, value );
}

Bytes rampBytes()
{
    Bytes bytes;
    for ( int i = 0; i < 96; ++i ) {
        // The cast keeps the low byte: 6 * 37 = 222 fits, while 7 * 37 = 259 becomes 3.
        bytes.push_back( static_cast<uint8_t>( i * 37 ) );
    }
    return bytes;
}

bool writeSeed( const std::filesystem::path& directory, const std::string& name, const Bytes& bytes )
{
    // With the error code, a directory that cannot be created throws nothing; opening the file
    // then fails and is reported below.
    std::error_code error;
    std::filesystem::create_directories( directory, error );
    std::ofstream file( directory / name, std::ios::binary | std::ios::trunc );
    file.write( reinterpret_cast<const char*>( bytes.data() ), static_cast<std::streamsize>( bytes.size() ) );
    // Closing flushes the buffer, so the check that follows also sees a write that fails only at
    // this point.
    file.close();
    // Empty bytes mean that a writer or msgfmt gave nothing, so they count as a failure although
    // the file has been created by then.
    if ( bytes.empty() || !file ) {
        std::cerr << "cannot write the seed " << ( directory / name ).string() << "\n";
        return false;
    }
    return true;
}
} // namespace

// Ends with 2 on wrong usage, 1 when a seed could not be written and 0 otherwise.
int main( int argc, char** argv )
{
    if ( argc != 2 ) {
        std::cerr << "usage: make_fuzz_seeds DIR\n";
        return 2;
    }
    const std::filesystem::path root( argv[1] );

    // Taken before the setters below run, because they change the same settings object and both
    // texts are wanted.
    const std::string settingsText = tarnwick::Settings::instance().toString();
    tarnwick::Settings::instance().setSoundVolume( 9 );
    tarnwick::Settings::instance().setLanguage( "de" );
    const std::string changedSettingsText = tarnwick::Settings::instance().toString();

    const std::string hotkeysText = Game::HotKeyGetFileContent();
    const std::filesystem::path work = std::filesystem::temp_directory_path() / "tarnwick_fuzz_seeds";
    std::filesystem::create_directories( work );
    // Both catalogues are held in memory before the work directory is removed.
    const Bytes littleEndianCatalogue = compiledCatalogue( work, "" );
    const Bytes bigEndianCatalogue = compiledCatalogue( work, "--endianness=big" );
    std::filesystem::remove_all( work );

    // The chain stops at the first seed that fails: later seeds are neither built nor written, and
    // the message from writeSeed names the one that failed.
    const bool written =
        writeSeed( root / "archive_fuzz", "archive", archive() ) &&
        writeSeed( root / "mo_fuzz", "little_endian", littleEndianCatalogue ) &&
        writeSeed( root / "mo_fuzz", "big_endian", bigEndianCatalogue ) &&
        writeSeed( root / "hotkeys_fuzz", "defaults", textBytes( hotkeysText ) ) &&
        writeSeed( root / "hotkeys_fuzz", "edited",
                   textBytes( "# hotkeys\r\n[Default Actions]\n  Default Left =   f4\nnonsense\ntoggle fullscreen = "
                              "SPACE = X\n" ) ) &&
        writeSeed( root / "archive_fuzz", "one_font", smallArchive() ) &&
        writeSeed( root / "entry_fuzz", "bitmap_raw", withKind( BITMAP_RAW, bitmap() ) ) &&
        writeSeed( root / "entry_fuzz", "layers", withKind( LAYERS, imageList() ) ) &&
        writeSeed( root / "entry_fuzz", "animation", withKind( ANIMATION, imageList() ) ) &&
        writeSeed( root / "entry_fuzz", "font", withKind( FONT, font() ) ) &&
        writeSeed( root / "entry_fuzz", "sound_raw", withKind( SOUND, rawSound() ) ) &&
        writeSeed( root / "entry_fuzz", "sound_embedded", withKind( SOUND, embeddedSound() ) ) &&
        writeSeed( root / "entry_fuzz", "actor_sequence", withKind( ACTOR_SEQUENCE, actorSequence() ) ) &&
        writeSeed( root / "inflate_fuzz", "text", datakit::gzipBytes( textBytes( "abc abc abc" ) ) ) &&
        writeSeed( root / "inflate_fuzz", "layers", datakit::gzipBytes( imageList() ) ) &&
        writeSeed( root / "inflate_fuzz", "bitmap", datakit::gzipBytes( bitmap() ) ) &&
        writeSeed( root / "inflate_fuzz", "padded",
                   gzipVariation( imageList(), 8, false, datakit::DeflateBlocks::CHOSEN_BY_ZLIB, false ) ) &&
        writeSeed( root / "inflate_fuzz", "second_member",
                   gzipVariation( bitmap(), 0, true, datakit::DeflateBlocks::CHOSEN_BY_ZLIB, false ) ) &&
        writeSeed( root / "inflate_fuzz", "stored_with_header_fields",
                   gzipVariation( font(), 0, false, datakit::DeflateBlocks::STORED, true ) ) &&
        writeSeed( root / "inflate_fuzz", "fixed_huffman_padded_and_followed",
                   gzipVariation( rawSound(), 5, true, datakit::DeflateBlocks::FIXED_HUFFMAN, false ) ) &&
        writeSeed( root / "entry_fuzz", "layers_varied", withKind( LAYERS, variedImageList() ) ) &&
        writeSeed( root / "entry_fuzz", "layers_extra_bytes", withKind( LAYERS, imageListWithExtraBytes() ) ) &&
        writeSeed( root / "entry_fuzz", "bitmap_raw_extra_bytes", withKind( BITMAP_RAW, bitmapWithExtraBytes() ) ) &&
        writeSeed( root / "entry_fuzz", "sound_raw_other_type", withKind( SOUND, rawSoundOfAnotherType() ) ) &&
        writeSeed( root / "archive_fuzz", "varied", variedArchive() ) &&
        writeSeed( root / "config_fuzz", "settings", textBytes( settingsText ) ) &&
        writeSeed( root / "config_fuzz", "changed_settings", textBytes( changedSettingsText ) ) &&
        writeSeed( root / "text_fuzz", "menu_words",
                   textInput( { "New Game", "Load Game", "The quick brown fox jumps over the lazy dog." },
                              sameBytes( 0x40 ) ) ) &&
        writeSeed( root / "text_fuzz", "breaks_and_long_words",
                   textInput( { "Wwwwwwwwwwwwwwwwwwwwwwwwww\nline two  with   spaces   \n\n-jig-saw- T|g?",
                                "a b c d e f g h i j k l m n o p" },
                              rampBytes() ) ) &&
        writeSeed( root / "text_fuzz", "codes_past_the_font",
                   textInput( { "Gr\xc3\xbc\xc3\x9f"
                                "e \x7f\x80\xff\x01\x1f end",
                                "\\ back\\slash" },
                              sameBytes( 0xff ) ) ) &&
        writeSeed( root / "text_fuzz", "narrow", textInput( { "...", "" }, sameBytes( 0x03 ) ) ) &&
        writeSeed( root / "config_fuzz", "edited",
                   textBytes( "  FullScreen\t=  on\r\nresolution = 800 x 600 x 2\n# note\nlang = a = b\n" ) );
    return written ? 0 : 1;
}
