// The q7r-kit commands on the sample set and on damaged archives.
#include <filesystem>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "datakit/archive_writer.h"
#include "datakit/file_io.h"
#include "datakit/kit_commands.h"
#include "datakit/picture_writer.h"
#include "datakit/sample_layout.h"
#include "datakit/sample_set.h"
#include "datakit/sound_writer.h"
#include "engine/q7r_file.h"
#include "engine/zzlib.h"
#include "support/gzip_bytes.h"
#include "support/process.h"
#include "support/temp_directory.h"

namespace
{
namespace fs = std::filesystem;

// Holds what a command returned together with all it printed. The two streams end up in one
// string, so a test can look for a message without depending on which stream carried it.
struct CommandResult
{
    int status;
    std::string output;
};

using CommandFunction = int ( * )( const std::vector<std::string>&, std::ostream&, std::ostream& );

// Calls the command in this process with string streams in place of the console. Everything from
// out comes before everything from err, so the relative order of lines written to different
// streams is lost.
CommandResult run( CommandFunction command, const std::vector<std::string>& arguments )
{
    std::ostringstream out;
    std::ostringstream err;
    const int status = command( arguments, out, err );
    return { status, out.str() + err.str() };
}

// A failed read is recorded with its path but does not end the test, because EXPECT is not fatal.
// The caller then goes on with whatever the vector holds, so a caller that indexes into the result
// depends on the read having worked.
std::vector<uint8_t> readBytes( const std::string& path )
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE( datakit::readBinaryFile( path, bytes ) ) << path;
    return bytes;
}

// Overwrites four bytes with the value, lowest byte first: patch32( bytes, 4, 7 ) leaves 7, 0, 0,
// 0 at positions 4 to 7. There is no bounds check, so at + 3 must lie inside the vector.
void patch32( std::vector<uint8_t>& bytes, size_t at, uint32_t value )
{
    for ( size_t i = 0; i < 4; ++i ) {
        bytes[at + i] = static_cast<uint8_t>( value >> ( 8 * i ) );
    }
}

// The regular files of a folder (not its subfolders) with their bytes.
std::map<std::string, std::vector<uint8_t>> filesOf( const std::string& directory )
{
    // Keyed by bare file name and sorted by the map, so two folders compare equal with == whatever
    // order the directory iterator yields their files in.
    std::map<std::string, std::vector<uint8_t>> files;
    for ( const fs::directory_entry& entry : fs::directory_iterator( directory ) ) {
        if ( entry.is_regular_file() ) {
            files[entry.path().filename().string()] = readBytes( entry.path().string() );
        }
    }
    return files;
}

// One sample set for the whole file: building it is the slow part.
class KitCommandTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite and fills the directory that mainArchive() and
    // musicArchive() point into. Neither path can be asked for before this has run, since both go
    // through the static pointer.
    static void SetUpTestSuite()
    {
        _sampleDirectory = new TempDirectory;
        std::string error;
        ASSERT_TRUE( datakit::writeSampleSet( _sampleDirectory->path(), error ) ) << error;
    }

    // Pairs with the new in SetUpTestSuite. The object is static, so no fixture destructor would
    // release it.
    static void TearDownTestSuite()
    {
        delete _sampleDirectory;
        _sampleDirectory = nullptr;
    }

    // Only builds the path; the archive itself was written under data/ by writeSampleSet.
    static std::string mainArchive()
    {
        return _sampleDirectory->file( std::string( "data/" ) + datakit::SAMPLE_MAIN_ARCHIVE );
    }

    static std::string musicArchive()
    {
        return _sampleDirectory->file( std::string( "data/" ) + datakit::SAMPLE_MUSIC_ARCHIVE );
    }

    // A copy of the main archive with the bytes of one entry changed in its middle.
    std::string damagedCopy( const std::string& entryName )
    {
        ArchiveFile archive;
        EXPECT_TRUE( archive.open( mainArchive() ) );
        const FileEntry& entry = archive.getEntries().at( entryName );
        std::vector<uint8_t> bytes = readBytes( mainArchive() );
        // An entry of 100 stored bytes gets its bytes 50 to 57 changed. XOR with a value other
        // than zero changes each of the eight, and entry.offset counts from the start of the
        // archive file. An entry of fewer than 15 bytes would be overrun into whatever follows it.
        for ( uint32_t i = entry.size / 2; i < entry.size / 2 + 8; ++i ) {
            bytes[entry.offset + i] ^= 0x5A;
        }
        // The name is fixed, so a second call in the same test replaces the first copy. Use one
        // damaged archive before asking for the next.
        const std::string path = _work.file( "damaged.q7r" );
        EXPECT_TRUE( datakit::writeBinaryFile( path, bytes ) );
        return path;
    }

    // Shared by all tests of the suite, so tests must only read from it: a change would reach the
    // tests that run later. Each test writes into _work instead, which is a fresh member because
    // googletest builds a new fixture object for every test.
    static TempDirectory* _sampleDirectory;
    TempDirectory _work;
};

TempDirectory* KitCommandTest::_sampleDirectory = nullptr;

// Both archives go into one call, and each must get its own summary. The two searches cannot match
// the same text: "all 1 entries" has a space after the 1, where "all 17 entries" has a 7.
TEST_F( KitCommandTest, SampleSetPassesCheck )
{
    const CommandResult result = run( datakit::runCheckCommand, { mainArchive(), musicArchive() } );
    EXPECT_EQ( result.status, 0 ) << result.output;
    EXPECT_NE( result.output.find( "all 17 entries are good" ), std::string::npos ) << result.output;
    EXPECT_NE( result.output.find( "all 1 entries are good" ), std::string::npos ) << result.output;
}

// The sample archive rewritten as other writers write it: every entry's gzip member padded, followed by a second
// member, in stored or fixed-Huffman blocks or with header fields, and the directory moved. The check takes them
// all, and still names a first member that is damaged whatever follows it.
TEST_F( KitCommandTest, SampleRewrittenByOtherWritersPassesCheck )
{
    // Stays open for the whole test, since each rewrite reads every entry from it again.
    ArchiveFile sample;
    ASSERT_TRUE( sample.open( mainArchive() ) );

    struct Rewrite
    {
        const char* variation;
        datakit::GzipOptions gzip;
        datakit::ArchiveLayout layout;
    };
    // All five start from the default options and layout, so each one differs from a plain archive
    // only in the fields set below.
    std::vector<Rewrite> rewrites( 5 );
    rewrites[0].variation = "eight zero bytes after every member";
    rewrites[0].gzip.zeroPadding = 8;
    rewrites[1].variation = "a second, smaller member after every member";
    rewrites[1].gzip.secondMember = std::vector<uint8_t>{ 1, 2, 3 };
    rewrites[2].variation = "stored blocks, the directory first";
    rewrites[2].gzip.blocks = datakit::DeflateBlocks::STORED;
    rewrites[2].layout.directoryFirst = true;
    rewrites[3].variation = "fixed Huffman codes at level 9, gaps between entries";
    rewrites[3].gzip.blocks = datakit::DeflateBlocks::FIXED_HUFFMAN;
    rewrites[3].gzip.level = 9;
    rewrites[3].layout.gapBeforeEntries = 3;
    rewrites[4].variation = "header fields at level 1, bytes after the directory";
    rewrites[4].gzip.headerFields = true;
    rewrites[4].gzip.level = 1;
    rewrites[4].layout.bytesAtEnd = 5;

    for ( const Rewrite& rewrite : rewrites ) {
        SCOPED_TRACE( rewrite.variation );
        datakit::ArchiveWriter writer( rewrite.layout );
        // Each entry is inflated and then compressed again with the options of this rewrite. Names
        // and contents stay the same, which is why the count of 17 good entries must hold for
        // every variation.
        for ( const auto& [name, entry] : sample.getEntries() ) {
            writer.addCompressedEntry( name, inflateGzip( sample.getFile( name ) ), rewrite.gzip );
        }
        const std::string path = _work.file( "rewritten.q7r" );
        ASSERT_TRUE( writer.writeFile( path ) );
        const CommandResult result = run( datakit::runCheckCommand, { path } );
        EXPECT_EQ( result.status, 0 ) << result.output;
        EXPECT_NE( result.output.find( "all 17 entries are good" ), std::string::npos ) << result.output;
    }

    // The middle is computed before the second member is appended, so the changed byte lies inside
    // the first member. The good member behind it must not make the entry pass.
    std::vector<uint8_t> damagedFirst = gzipBytes( std::vector<uint8_t>( 2000, 7 ) );
    damagedFirst[damagedFirst.size() / 2] ^= 0x5A;
    const std::vector<uint8_t> goodAfterIt = gzipBytes( { 1, 0 } );
    damagedFirst.insert( damagedFirst.end(), goodAfterIt.begin(), goodAfterIt.end() );
    datakit::ArchiveWriter writer;
    // addEntry stores the bytes as given. addCompressedEntry would wrap them in another gzip
    // stream, and the damage would no longer be in the outer member that the check inflates.
    writer.addEntry( "layers.damaged_first_member.q7d", damagedFirst );
    const std::string path = _work.file( "damaged_first.q7r" );
    ASSERT_TRUE( writer.writeFile( path ) );
    const CommandResult result = run( datakit::runCheckCommand, { path } );
    EXPECT_EQ( result.status, 1 );
    EXPECT_NE( result.output.find( "layers.damaged_first_member.q7d: does not inflate" ), std::string::npos )
        << result.output;
}

// Compares the suite's sample set with a second one built here. Anything that varies between runs,
// such as a time or an unordered walk, would show up as differing bytes.
TEST_F( KitCommandTest, TwoSampleRunsGiveIdenticalArchives )
{
    std::string error;
    ASSERT_TRUE( datakit::writeSampleSet( _work.path(), error ) ) << error;
    for ( const char* name : { datakit::SAMPLE_MAIN_ARCHIVE, datakit::SAMPLE_MUSIC_ARCHIVE } ) {
        SCOPED_TRACE( name );
        const std::vector<uint8_t> first = readBytes( _sampleDirectory->file( std::string( "data/" ) + name ) );
        // Without this, two reads that both came back empty would count as identical.
        EXPECT_FALSE( first.empty() );
        EXPECT_TRUE( first == readBytes( _work.file( std::string( "data/" ) + name ) ) );
    }
}

// The count "1 of 17" matters as much as the name: it shows that the check goes on past the
// damaged entry and that the other sixteen still pass.
TEST_F( KitCommandTest, DamagedEntryFailsCheckAndIsNamed )
{
    for ( const char* entry : { "font.prose_antique.20.q7d", datakit::MENU_RESOLUTIONS[1].layersEntry } ) {
        SCOPED_TRACE( entry );
        const CommandResult result = run( datakit::runCheckCommand, { damagedCopy( entry ) } );
        EXPECT_EQ( result.status, 1 );
        EXPECT_NE( result.output.find( std::string( entry ) + ": does not inflate" ), std::string::npos )
            << result.output;
        EXPECT_NE( result.output.find( "1 of 17 entries fail" ), std::string::npos ) << result.output;
    }
}

// A transparent picture of side x side pixels whose rows have empty spans: the line table alone.
std::vector<uint8_t> blankSquare( int32_t side )
{
    datakit::PaletteImage image;
    image.palette = { { 0, 0, 0 } };
    image.width = side;
    image.height = side;
    // A row of 0, 0 covers no pixels, so indices stays empty. The picture therefore takes few
    // bytes for its size while its width and height still state side x side pixels.
    image.rows.assign( static_cast<size_t>( side ), { 0, 0 } );
    std::vector<uint8_t> bytes;
    EXPECT_TRUE( datakit::appendPaletteImage( image, bytes ) );
    return bytes;
}

// A list of three pictures whose second has width 0 (x1 = x2) and three rows.
std::vector<uint8_t> pictureOfWidthZeroBetweenTwo()
{
    // The zero-width picture stands between two ordinary ones on purpose: a reader that miscounts
    // its bytes would start the third picture at the wrong place.
    datakit::PaletteImage picture;
    picture.palette = { { 1, 2, 3 } };
    picture.width = 2;
    picture.height = 1;
    picture.rows = { { 0, 2 } };
    picture.indices = { 0, 0 };
    datakit::PaletteImage widthZero = picture;
    widthZero.x = 40;
    widthZero.y = 50;
    widthZero.width = 0;
    widthZero.height = 3;
    widthZero.rows.assign( 3, { 0, 0 } );
    // The copy brought along the two indices of the ordinary picture. With three empty rows there
    // is no pixel left for them to belong to.
    widthZero.indices.clear();
    return datakit::writeImageList( { picture, widthZero, picture } );
}

// Count blank pictures of 8192 x 8192 as an image list, and as the frames of an actor sequence.
std::vector<uint8_t> largestSquares( uint16_t count, bool asActorSequence )
{
    std::vector<uint8_t> bytes;
    if ( asActorSequence ) {
        bytes = { 0, 0, 1, 0 };
    }
    // The count goes in as 16 bits, low byte first, and must equal the number of pictures appended
    // below.
    bytes.push_back( static_cast<uint8_t>( count ) );
    bytes.push_back( static_cast<uint8_t>( count >> 8 ) );
    // 8192 x 8192 is 67108864 pixels, exactly the limit named in the expected message. One square
    // must therefore pass and two, with 134217728 pixels, must fail. The square is encoded once
    // and its bytes are repeated.
    const std::vector<uint8_t> square = blankSquare( 8192 );
    for ( uint16_t i = 0; i < count; ++i ) {
        bytes.insert( bytes.end(), square.begin(), square.end() );
    }
    if ( asActorSequence ) {
        bytes.insert( bytes.end(), 10, 0 );
    }
    return bytes;
}

// Each case becomes an archive with a single entry, so the exit status and the message can only
// come from that entry. The start of the entry's name decides which decoder it must satisfy.
TEST_F( KitCommandTest, EntryThatDoesNotInflateOrDecodeFailsCheckAndSaysWhy )
{
    struct Case
    {
        const char* entry;
        std::vector<uint8_t> data;
        const char* problem; // empty: the entry is good
        // Stored as they are instead of the gzip stream of the data.
        std::vector<uint8_t> stored = {};
    };
    // The last three cases fail before any decoding. The bomb inflates to 3 x 2^30 = 3221225472
    // bytes, six times the limit of 536870912; the uint64_t keeps that shift from overflowing an
    // int. The two trailer cases hold 2000 bytes but state 1000 and 3000, so a wrong size must be
    // caught in both directions.
    const Case cases[] = {
        { "layers.count_zero.q7d", { 0, 0 }, "does not decode as a layers entry" },
        { "layers.width_zero_between_pictures.q7d", pictureOfWidthZeroBetweenTwo(), "" },
        { "font.trailing_byte.q7d", { 1, 0, 32, 0, 0, 0, 0, 9 }, "does not decode as a font entry" },
        { "bitmap_raw.no_pixels.q7d",
          { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0 },
          "does not decode as a bitmap_raw entry" },
        { "sound.header_cut_short.q7d", std::vector<uint8_t>( 10, 0 ), "does not decode as a sound entry" },
        { "text.anything.txt", { 'a', 'b', 'c' }, "" },
        { "layers.one_largest_picture.q7d", largestSquares( 1, false ), "" },
        { "layers.past_the_pixel_limit.q7d", largestSquares( 2, false ),
          "does not decode as a layers entry: its pictures hold more than the limit of 67108864 pixels" },
        { "actor_sequence.past_the_pixel_limit.q7d", largestSquares( 2, true ),
          "does not decode as an actor sequence: its pictures hold more than the limit of 67108864 pixels" },
        { "layers.bomb.q7d",
          {},
          "does not inflate: it inflates to more than the limit of 536870912 bytes (512 MiB) per entry",
          gzipZeros( uint64_t{ 3 } << 30 ) },
        { "layers.trailer_stating_less.q7d",
          {},
          "does not inflate: the gzip stream is damaged",
          withStatedSize( gzipBytes( std::vector<uint8_t>( 2000, 7 ) ), 1000 ) },
        { "layers.trailer_stating_more.q7d",
          {},
          "does not inflate: the gzip stream is damaged",
          withStatedSize( gzipBytes( std::vector<uint8_t>( 2000, 7 ) ), 3000 ) },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.entry );
        datakit::ArchiveWriter writer;
        // Stored bytes are already a gzip stream, so they go in untouched. Compressing them again
        // would give a sound outer stream and hide the problem under test.
        if ( test.stored.empty() ) {
            writer.addCompressedEntry( test.entry, test.data );
        } else {
            writer.addEntry( test.entry, test.stored );
        }
        const std::string path = _work.file( "one.q7r" );
        ASSERT_TRUE( writer.writeFile( path ) );
        const CommandResult result = run( datakit::runCheckCommand, { path } );
        if ( std::string( test.problem ).empty() ) {
            EXPECT_EQ( result.status, 0 ) << result.output;
        } else {
            EXPECT_EQ( result.status, 1 );
            EXPECT_NE( result.output.find( std::string( test.entry ) + ": " + test.problem ), std::string::npos )
                << result.output;
        }
    }
}

// Starts from one good archive with a single entry and breaks one thing in each case, so every
// message can be traced to one cause. The copy is reset from good before each change; without
// that, the faults would pile up.
TEST_F( KitCommandTest, ArchiveThatDoesNotOpenSaysWhy )
{
    datakit::ArchiveWriter writer;
    writer.addCompressedEntry( "layers.a.q7d", { 1, 2, 3 } );
    const std::vector<uint8_t> good = writer.write();
    // Reads the directory's offset back from bytes 4 to 7, low byte first. The patches below count
    // from it: the entry count takes the first four bytes, and the first record begins at
    // directory + 4.
    uint32_t directory = 0;
    for ( size_t i = 0; i < 4; ++i ) {
        directory |= static_cast<uint32_t>( good[4 + i] ) << ( 8 * i );
    }

    struct Case
    {
        const char* reason;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Eleven bytes is one less than the 8-byte header and the 4-byte entry count need together.
    cases.push_back( { "too short", std::vector<uint8_t>( good.begin(), good.begin() + 11 ) } );
    std::vector<uint8_t> bytes = good;
    bytes[3] = 0x04;
    cases.push_back( { "wrong magic", bytes } );
    bytes = good;
    // Offset 7 would put the directory inside the header, whose own bytes are 0 to 7.
    patch32( bytes, 4, 7 );
    cases.push_back( { "directory offset 7 lies outside the file", bytes } );
    bytes = good;
    // An offset equal to the file size is the first one past the last byte, so this tests the
    // upper boundary itself.
    patch32( bytes, 4, static_cast<uint32_t>( good.size() ) );
    cases.push_back( { "lies outside the file", bytes } );
    bytes = good;
    patch32( bytes, directory, 0 );
    cases.push_back( { "entry count is 0", bytes } );
    bytes = good;
    bytes[directory + 4 + 16] = 0; // the first record's name length
    bytes[directory + 4 + 17] = 0;
    cases.push_back( { "record 1 of 1 has a name length of 0", bytes } );
    // The directory is at the end of this archive, so dropping three bytes shortens its only
    // record while the count still says 1.
    bytes.assign( good.begin(), good.end() - 3 );
    cases.push_back( { "cut short in record 1 of 1", bytes } );
    bytes = good;
    // The count now promises two records where one exists, so the first reads well and the second
    // runs out of bytes.
    patch32( bytes, directory, 2 );
    cases.push_back( { "cut short in record 2 of 2", bytes } );
    bytes = good;
    patch32( bytes, directory + 4 + 4, 1000 ); // the first record's size
    cases.push_back( { "reaches past the end of the file", bytes } );

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.reason );
        const std::string path = _work.file( "broken.q7r" );
        ASSERT_TRUE( datakit::writeBinaryFile( path, test.bytes ) );
        // Both commands have to open the archive first, so both must give the same reason and
        // status 1.
        for ( const CommandFunction command : { datakit::runCheckCommand, datakit::runListCommand } ) {
            const CommandResult result = run( command, { path } );
            EXPECT_EQ( result.status, 1 );
            EXPECT_NE( result.output.find( "does not open" ), std::string::npos ) << result.output;
            EXPECT_NE( result.output.find( test.reason ), std::string::npos ) << result.output;
        }
    }
    // A file that is absent has its own wording, distinct from one that is there but has a broken
    // structure.
    const CommandResult missing = run( datakit::runCheckCommand, { _work.file( "absent.q7r" ) } );
    EXPECT_EQ( missing.status, 1 );
    EXPECT_NE( missing.output.find( "cannot be opened" ), std::string::npos ) << missing.output;
}

// The expected sizes come from building the sample entries again in memory, not from the archive,
// so the list is checked against an independent source.
TEST_F( KitCommandTest, ListShowsEveryEntryWithKindAndSizes )
{
    const CommandResult result = run( datakit::runListCommand, { mainArchive() } );
    ASSERT_EQ( result.status, 0 ) << result.output;
    std::string error;
    const std::optional<datakit::SampleEntries> entries = datakit::buildSampleEntries( error );
    ASSERT_TRUE( entries ) << error;
    for ( const datakit::NamedEntry& entry : entries->main ) {
        // The output is scanned from the top for each entry, so the order of the lines does not
        // matter. Lines whose first word is not an entry name are passed over.
        std::istringstream lines( result.output );
        std::string line;
        bool found = false;
        while ( std::getline( lines, line ) ) {
            std::istringstream fields( line );
            std::string name;
            std::string kind;
            std::string stored;
            std::string inflated;
            // The stored size is read only to reach the fourth column; it is not compared, as it
            // depends on the compression.
            fields >> name >> kind >> stored >> inflated;
            if ( name == entry.name ) {
                found = true;
                // The kind is the name up to its first dot: "font.prose_antique.20.q7d" must be
                // listed as "font".
                EXPECT_EQ( kind, entry.name.substr( 0, entry.name.find( '.' ) ) );
                EXPECT_EQ( inflated, std::to_string( entry.data.size() ) );
            }
        }
        EXPECT_TRUE( found ) << entry.name;
    }

    // A reference has to be listed with the name of its target.
    datakit::ArchiveWriter writer;
    writer.addCompressedEntry( "font.a.q7d", { 1 } );
    writer.addReference( "font.b.q7d", "font.a.q7d" );
    ASSERT_TRUE( writer.writeFile( _work.file( "reference.q7r" ) ) );
    const CommandResult references = run( datakit::runListCommand, { _work.file( "reference.q7r" ) } );
    EXPECT_NE( references.output.find( "-> font.a.q7d" ), std::string::npos ) << references.output;
}

// One piece as the list names it.
struct ListedPiece
{
    // Relative to the folder that the pieces were written into, while offset and size below count
    // bytes of the whole archive.
    std::string file;
    uint64_t offset;
    uint64_t size;
    std::string group;
};

// Keeps the pieces in the order the list gives them, which is the read order that the test checks.
std::vector<ListedPiece> readPieceList( const std::string& path )
{
    const std::vector<uint8_t> bytes = readBytes( path );
    const std::string text( bytes.begin(), bytes.end() );
    // The pattern follows the exact spacing and field order of the list, so an entry written
    // differently is skipped, not reported. The delimiter re is needed because the pattern itself
    // contains a parenthesis followed by a quote, which would end a plain raw string.
    const std::regex line( R"re(\{ "file": "([^"]+)", "offset": (\d+), "size": (\d+), "group": "(\w+)" \})re" );
    std::vector<ListedPiece> pieces;
    // The iterators refer to text and line without copying them, so both must stay alive and
    // unchanged through the loop.
    for ( auto found = std::sregex_iterator( text.begin(), text.end(), line ); found != std::sregex_iterator();
          ++found ) {
        pieces.push_back(
            { ( *found )[1], std::stoull( ( *found )[2] ), std::stoull( ( *found )[3] ), ( *found )[4] } );
    }
    return pieces;
}

TEST_F( KitCommandTest, PiecesCoverTheArchiveInWholeEntriesAndListTheReadOrder )
{
    // Entries of 300 KiB join no neighbour; the small ones join while a piece stays within 512 KiB.
    const std::vector<uint8_t> small( 1000, 7 );
    // At 307200 bytes this entry is far larger than its neighbours but still below the 512 KiB
    // bound, so no piece may exceed 524288 bytes.
    const std::vector<uint8_t> large( 300 * 1024, 9 );
    struct Case
    {
        const char* label;
        datakit::ArchiveLayout layout;
        std::vector<std::string> arguments;
        // The group of each entry's piece.
        std::map<std::string, std::string> groups;
        // The entries whose pieces come first in the list, in this order (then the others).
        std::vector<std::string> order;
    };
    // Names before "--" are wanted at the start and names after it ahead; the rest come later. For
    // "c.q7d", "--", "d.q7d", "a.q7d" the list must begin with c, then d, then a in the order of
    // the arguments, not of the archive, with b behind them.
    const Case cases[] = {
        { "nothing named",
          {},
          {},
          { { "a.q7d", "later" }, { "b.q7d", "later" }, { "c.q7d", "later" }, { "d.q7d", "later" } },
          {} },
        { "start and ahead",
          {},
          { "c.q7d", "--", "d.q7d", "a.q7d" },
          { { "a.q7d", "ahead" }, { "b.q7d", "later" }, { "c.q7d", "start" }, { "d.q7d", "ahead" } },
          { "c.q7d", "d.q7d", "a.q7d", "b.q7d" } },
        { "gaps and bytes at the end",
          { 5, false, 11 },
          { "b.q7d" },
          { { "a.q7d", "later" }, { "b.q7d", "start" }, { "c.q7d", "later" }, { "d.q7d", "later" } },
          { "b.q7d" } },
        { "directory first",
          { 0, true, 0 },
          { "--", "b.q7d" },
          { { "a.q7d", "later" }, { "b.q7d", "ahead" }, { "c.q7d", "later" }, { "d.q7d", "later" } },
          { "b.q7d" } },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.label );
        datakit::ArchiveWriter writer( test.layout );
        writer.addEntry( "a.q7d", small );
        writer.addEntry( "b.q7d", large );
        writer.addEntry( "c.q7d", small );
        writer.addEntry( "d.q7d", small );
        writer.addReference( "e.q7d", "a.q7d" );
        // The loop variable is a reference into the array, so the subtraction gives the index of
        // the case. Each case gets its own folder, which keeps its pieces apart from those of the
        // others.
        const std::string directory = _work.file( std::string( "pieces-" ) + std::to_string( &test - cases ) );
        // The command does not make the folder itself: PiecesRefuseWhatTheyCannotCut expects
        // status 1 for one that does not exist.
        fs::create_directories( directory );
        const std::string archivePath = directory + "/cut.q7r";
        ASSERT_TRUE( writer.writeFile( archivePath ) );
        const std::vector<uint8_t> archiveBytes = readBytes( archivePath );
        std::vector<std::string> arguments{ archivePath, directory };
        arguments.insert( arguments.end(), test.arguments.begin(), test.arguments.end() );
        const CommandResult result = run( datakit::runPiecesCommand, arguments );
        ASSERT_EQ( result.status, 0 ) << result.output;

        const std::vector<ListedPiece> pieces = readPieceList( directory + "/cut.q7r.pieces.json" );
        ASSERT_FALSE( pieces.empty() );
        // Laid side by side in the archive's order the pieces give its bytes, each once.
        std::vector<ListedPiece> byOffset = pieces;
        // Only the copy is sorted. The original order is still needed below, where positions in
        // the list are compared.
        std::sort( byOffset.begin(), byOffset.end(),
                   []( const ListedPiece& a, const ListedPiece& b ) { return a.offset < b.offset; } );
        std::vector<uint8_t> joined;
        for ( const ListedPiece& piece : byOffset ) {
            // Each piece must begin where the ones before it end, so a gap and an overlap both
            // fail here. If the first piece has 8 bytes, the second must state offset 8.
            EXPECT_EQ( piece.offset, joined.size() ) << piece.file;
            const std::vector<uint8_t> bytes = readBytes( directory + "/" + piece.file );
            EXPECT_EQ( bytes.size(), piece.size ) << piece.file;
            EXPECT_LE( piece.size, std::max<uint64_t>( large.size(), 512 * 1024 ) ) << piece.file;
            joined.insert( joined.end(), bytes.begin(), bytes.end() );
        }
        // Also covers the bytes that belong to no entry, such as gaps, the directory and the bytes
        // at the end.
        EXPECT_EQ( joined, archiveBytes );

        ArchiveFile archive;
        ASSERT_TRUE( archive.open( archivePath ) );
        // The bytes are promoted to int before shifting. The cast is needed for the top one only,
        // because a value of 128 or more shifted by 24 would not fit a signed int.
        const uint32_t directoryOffset = archiveBytes[4] | ( archiveBytes[5] << 8 ) | ( archiveBytes[6] << 16 ) |
                                         ( static_cast<uint32_t>( archiveBytes[7] ) << 24 );
        // The piece holding a byte range whole, by its place in the list.
        const auto holder = [&pieces]( uint64_t offset, uint64_t size ) {
            // Returns -1 when the range is spread over two pieces or more, so a result of 0 or
            // above proves that the range was not cut.
            for ( size_t i = 0; i < pieces.size(); ++i ) {
                if ( offset >= pieces[i].offset && offset + size <= pieces[i].offset + pieces[i].size ) {
                    return static_cast<int>( i );
                }
            }
            return -1;
        };
        const int header = holder( 0, 8 );
        // The directory begins with its entry count.
        const int directoryPiece = holder( directoryOffset, 4 );
        ASSERT_GE( header, 0 );
        ASSERT_GE( directoryPiece, 0 );
        // The header and the directory are needed before any entry can be found, so their pieces
        // belong to "start" even when no entry is named.
        EXPECT_EQ( pieces[static_cast<size_t>( header )].group, "start" );
        EXPECT_EQ( pieces[static_cast<size_t>( directoryPiece )].group, "start" );
        int previous = -1;
        for ( const std::string& name : test.order ) {
            const FileEntry& entry = archive.getEntries().at( name );
            const int at = holder( entry.offset, entry.size );
            // The comparison is strict, so entries named in order must lie in different pieces
            // with rising positions. A cut entry gives -1 and fails even as the first one, because
            // previous also starts at -1.
            EXPECT_GT( at, previous ) << name;
            // Keeps the highest position so far, so one entry out of place does not lower the bar
            // for those after it.
            previous = std::max( previous, at );
        }
        for ( const auto& [name, group] : test.groups ) {
            const FileEntry& entry = archive.getEntries().at( name );
            const int at = holder( entry.offset, entry.size );
            ASSERT_GE( at, 0 ) << name << " is cut";
            EXPECT_EQ( pieces[static_cast<size_t>( at )].group, group ) << name;
        }
        // The groups follow each other: start, ahead, later.
        const std::vector<std::string> groupOrder{ "start", "ahead", "later" };
        // The iterators compare by their position in groupOrder, so neighbours may share a group
        // or move forward, but "later" before "ahead" fails.
        for ( size_t i = 1; i < pieces.size(); ++i ) {
            EXPECT_LE( std::find( groupOrder.begin(), groupOrder.end(), pieces[i - 1].group ),
                       std::find( groupOrder.begin(), groupOrder.end(), pieces[i].group ) )
                << pieces[i].file;
        }
    }
}

// Status 2 stands for arguments that do not form a valid call, here a missing folder. Status 1
// stands for a valid call whose work could not be done.
TEST_F( KitCommandTest, PiecesRefuseWhatTheyCannotCut )
{
    struct Case
    {
        const char* label;
        std::vector<std::string> arguments;
        int status;
    };
    const Case cases[] = {
        { "no folder", { mainArchive() }, 2 },
        { "an entry the archive lacks", { mainArchive(), _work.path(), "font.none.q7d" }, 1 },
        { "an entry after -- that the archive lacks", { mainArchive(), _work.path(), "--", "font.none.q7d" }, 1 },
        { "no archive", { _work.file( "none.q7r" ), _work.path() }, 1 },
        { "a folder that does not exist", { mainArchive(), _work.file( "none/deeper" ) }, 1 },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.label );
        EXPECT_EQ( run( datakit::runPiecesCommand, test.arguments ).status, test.status );
    }
}

// Compares the extracted files and not the two archives, since packing may compress the same data
// into different bytes. Extract also fills the png and audio subfolders; filesOf leaves them out
// of the comparison.
TEST_F( KitCommandTest, ExtractPackExtractGivesIdenticalEntries )
{
    const std::string first = _work.file( "first" );
    const std::string packed = _work.file( "packed.q7r" );
    const std::string second = _work.file( "second" );
    ASSERT_EQ( run( datakit::runExtractCommand, { mainArchive(), first } ).status, 0 );
    ASSERT_EQ( run( datakit::runPackCommand, { first, packed } ).status, 0 );
    ASSERT_EQ( run( datakit::runExtractCommand, { packed, second } ).status, 0 );

    const auto firstFiles = filesOf( first );
    EXPECT_EQ( firstFiles.size(), 17u );
    EXPECT_TRUE( firstFiles == filesOf( second ) );
    EXPECT_EQ( run( datakit::runCheckCommand, { packed } ).status, 0 );

    // Each picture is also a PNG per sprite, its offset in the file name.
    const datakit::MenuLayout layout = datakit::getMenuLayout( 0 );
    // The position is taken from the layout that the sample was drawn from, so the test follows if
    // the layout moves. A button at 40, 50 would give a file name ending in ".005_x40_y50.png".
    const Rect& normal = layout.buttons[0].normal;
    const std::string layer = std::string( datakit::MENU_RESOLUTIONS[0].layersEntry ) + ".005_x" +
                              std::to_string( normal.x ) + "_y" + std::to_string( normal.y ) + ".png";
    EXPECT_TRUE( fs::is_regular_file( fs::path( first ) / "png" / layer ) ) << layer;
    EXPECT_TRUE( fs::is_regular_file( fs::path( first ) / "png" / "bitmap_raw.menu.main.1280.q7d.000_x0_y0.png" ) );
    EXPECT_TRUE( fs::is_regular_file( fs::path( first ) / "audio" / "sound.miscellaneous.button.q7d.wav" ) );
}

TEST_F( KitCommandTest, ExtractTakesChosenEntriesAndKeepsInsideItsFolder )
{
    const std::string chosen = _work.file( "chosen" );
    const CommandResult result = run( datakit::runExtractCommand, { mainArchive(), chosen, datakit::CURSOR_ENTRY } );
    EXPECT_EQ( result.status, 0 ) << result.output;
    // One chosen entry must leave exactly one file at the top of the folder.
    EXPECT_EQ( filesOf( chosen ).size(), 1u );
    EXPECT_EQ( run( datakit::runExtractCommand, { mainArchive(), chosen, "no.such.entry" } ).status, 1 );

    datakit::ArchiveWriter writer;
    // Taken from the folder "inside", this name would lead to _work/escaped.q7d, which is the path
    // checked below. The refusal must set status 1 and still let "data.fine" be extracted.
    writer.addCompressedEntry( "../escaped.q7d", { 1, 2 } );
    writer.addCompressedEntry( "data.fine", { 3 } );
    ASSERT_TRUE( writer.writeFile( _work.file( "escape.q7r" ) ) );
    const std::string inside = _work.file( "inside" );
    const CommandResult escape = run( datakit::runExtractCommand, { _work.file( "escape.q7r" ), inside } );
    EXPECT_EQ( escape.status, 1 );
    EXPECT_NE( escape.output.find( "not a plain file name" ), std::string::npos ) << escape.output;
    EXPECT_FALSE( fs::exists( _work.file( "escaped.q7d" ) ) );
    EXPECT_TRUE( fs::exists( fs::path( inside ) / "data.fine" ) );
}

TEST_F( KitCommandTest, ExtractReportsAnEntryThatBlocksTheDecodedFolder )
{
    // "audio" sorts before every sound entry, so it is written as a file where the sound's folder belongs.
    datakit::ArchiveWriter writer;
    writer.addCompressedEntry( "audio", { 1 } );
    writer.addCompressedEntry( "sound.click.q7d", datakit::writeEmbeddedSound( { 'R', 'I', 'F', 'F' } ) );
    ASSERT_TRUE( writer.writeFile( _work.file( "blocked.q7r" ) ) );
    const std::string folder = _work.file( "blocked" );
    const CommandResult result = run( datakit::runExtractCommand, { _work.file( "blocked.q7r" ), folder } );
    // The failed folder must be reported under the name of the sound entry, and the "audio" file
    // already written must stay a regular file and not be replaced.
    EXPECT_EQ( result.status, 1 );
    EXPECT_NE( result.output.find( "sound.click.q7d: cannot create" ), std::string::npos ) << result.output;
    EXPECT_TRUE( fs::is_regular_file( fs::path( folder ) / "audio" ) );
}

// Starts the built program as a process of its own, so the choice of command by its first argument
// and the exit status are tested too, which the direct calls above pass by.
TEST_F( KitCommandTest, ProgramReportsThroughItsExitStatus )
{
    struct Case
    {
        std::vector<std::string> arguments;
        int status;
    };
    const Case cases[] = {
        { { "check", mainArchive(), musicArchive() }, 0 },
        { { "check", damagedCopy( "sound.miscellaneous.button.q7d" ) }, 1 },
        { { "list" }, 2 },
        { { "unknown" }, 2 },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.arguments[0] );
        ChildProcess process;
        // A fatal check, because waiting makes sense only for a process that has started. The
        // arguments leave out the program's own name and begin with the command.
        ASSERT_TRUE( process.start( TARNWICK_KIT_BINARY, test.arguments, {}, {}, _work.path() ) );
        EXPECT_EQ( process.waitForExit( std::chrono::seconds( 60 ) ), test.status ) << process.standardOutput();
    }
}
} // namespace
