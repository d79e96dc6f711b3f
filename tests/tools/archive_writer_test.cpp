// The kit's archive and gzip writers against the engine's archive reader and inflater.
#include <functional>

#include <gtest/gtest.h>

#include "datakit/archive_writer.h"
#include "datakit/file_io.h"
#include "datakit/gzip_writer.h"
#include "datakit/noise.h"
#include "engine/q7r_file.h"
#include "engine/zzlib.h"
#include "support/temp_directory.h"

namespace
{
// Each draw is shifted right by 29 before it is narrowed to a byte. Of a 32-bit draw only the top
// three bits are left, so the values run from 0 to 7. The tests pass different seeds so that their
// inputs do not depend on each other.
std::vector<uint8_t> noiseBytes( size_t size, uint32_t seed )
{
    datakit::Random random( seed );
    std::vector<uint8_t> bytes( size );
    for ( uint8_t& byte : bytes ) {
        // Runs of repeated values, so the data both compresses and is not trivial.
        byte = static_cast<uint8_t>( random.next() >> 29 );
    }
    return bytes;
}

TEST( GzipWriterTest, EngineInflatesWhatTheWriterDeflates )
{
    struct Case
    {
        const char* rule;
        std::vector<uint8_t> data;
    };
    // With chunks of 16384 bytes, the second case ends right on a chunk boundary, while 100000
    // bytes make six full chunks (98304 bytes) and a seventh of 1696.
    const Case cases[] = {
        { "one byte", { 42 } },
        { "exactly one inflate chunk", noiseBytes( 16384, 1 ) },
        { "several inflate chunks", noiseBytes( 100000, 2 ) },
        { "incompressible-ish text", std::vector<uint8_t>( 5000, 'a' ) },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        const std::vector<uint8_t> compressed = datakit::gzipBytes( test.data );
        // An empty result is how the writer reports failure. The assertion ends the whole test
        // here, so the cases after a failing one do not run.
        ASSERT_FALSE( compressed.empty() );
        EXPECT_EQ( inflateGzip( compressed ), test.data );
    }
}

TEST( GzipWriterTest, OutputIsDeterministicWithoutTimeStamp )
{
    const std::vector<uint8_t> data = noiseBytes( 3000, 3 );
    const std::vector<uint8_t> first = datakit::gzipBytes( data );
    // A gzip member has at least a 10-byte header and an 8-byte trailer, hence 18. The assertion
    // must come before the checks below, which index the first eight bytes directly.
    ASSERT_GE( first.size(), 18u );
    EXPECT_EQ( first, datakit::gzipBytes( data ) );
    // gzip header: 1F 8B, method 8, flags 0 (no file name), then a modification time of 0.
    EXPECT_EQ( first[0], 0x1F );
    EXPECT_EQ( first[1], 0x8B );
    EXPECT_EQ( first[2], 8 );
    EXPECT_EQ( first[3], 0 );
    EXPECT_EQ( std::vector<uint8_t>( first.begin() + 4, first.begin() + 8 ), std::vector<uint8_t>( 4, 0 ) );
}

// Each variation is what it says in the bytes, and the engine reads the first member back whatever follows it.
TEST( GzipWriterTest, VariationsAreInTheBytesAndInflate )
{
    const std::vector<uint8_t> data = noiseBytes( 20000, 4 );
    // The header is 10 bytes long only when it has no optional fields. The lambda below reads the
    // byte right after it, so it may be used only on members made without header fields.
    constexpr size_t plainHeader = 10;
    // The block type of the first deflate block: bits 1 and 2 of its first byte.
    const auto firstBlockType = []( const std::vector<uint8_t>& member ) { return ( member[plainHeader] >> 1 ) & 3; };

    // The options start at their defaults and one field is changed after each assignment. The
    // check receives the finished member and looks for the trace that this one option leaves in
    // the bytes.
    struct Case
    {
        const char* variation;
        datakit::GzipOptions options;
        std::function<void( const std::vector<uint8_t>& )> check;
    };
    // The size must match the slots filled below: a slot left out would hold an empty function,
    // and calling it throws. The checks capture locals by reference, which works because they run
    // before this test function returns.
    std::vector<Case> cases( 7 );
    cases[0] = { "stored blocks", {}, [&]( const std::vector<uint8_t>& member ) {
                    // Bit 0 of a deflate block marks the last block and the next two bits give its
                    // type: 0 stored, 1 fixed codes, 2 dynamic codes. A first byte of 5, binary
                    // 101, gives ( 5 >> 1 ) & 3 = 2.
                    EXPECT_EQ( firstBlockType( member ), 0 );
                    // Stored blocks copy the input unchanged, so the header, trailer and block
                    // headers make the member longer than its data.
                    EXPECT_GT( member.size(), data.size() );
                } };
    cases[0].options.blocks = datakit::DeflateBlocks::STORED;
    cases[1] = { "fixed Huffman codes", {}, [&]( const std::vector<uint8_t>& member ) {
                    EXPECT_EQ( firstBlockType( member ), 1 );
                } };
    cases[1].options.blocks = datakit::DeflateBlocks::FIXED_HUFFMAN;
    cases[2] = { "dynamic codes, as zlib chooses", {}, [&]( const std::vector<uint8_t>& member ) {
                    EXPECT_EQ( firstBlockType( member ), 2 );
                } };
    // The expected flag byte 0x1E is 2 + 4 + 8 + 16, one bit for each of the four optional fields.
    // The block type is not checked here, because those fields push the first block beyond byte
    // 10.
    cases[3] = { "header fields", {}, []( const std::vector<uint8_t>& member ) {
                    // FHCRC, FEXTRA, FNAME and FCOMMENT, and a modification time.
                    EXPECT_EQ( member[3], 0x1E );
                    EXPECT_NE( std::vector<uint8_t>( member.begin() + 4, member.begin() + 8 ),
                               std::vector<uint8_t>( 4, 0 ) );
                } };
    cases[3].options.headerFields = true;
    cases[4] = { "zero padding", {}, [&]( const std::vector<uint8_t>& member ) {
                    EXPECT_EQ( std::vector<uint8_t>( member.end() - 8, member.end() ), std::vector<uint8_t>( 8, 0 ) );
                    // The padding is added to a member that is otherwise the same as a default
                    // one, so the length must grow by exactly 8.
                    EXPECT_EQ( member.size(), datakit::gzipBytes( data ).size() + 8 );
                } };
    cases[4].options.zeroPadding = 8;
    cases[5] = { "a second member", {}, [&]( const std::vector<uint8_t>& member ) {
                    // Compressing the data again with default options gives the length of the
                    // first member, and so the place where the second begins. This relies on equal
                    // input giving equal output.
                    const std::vector<uint8_t> first = datakit::gzipBytes( data );
                    const std::vector<uint8_t> second( member.begin() + static_cast<long>( first.size() ),
                                                       member.end() );
                    EXPECT_EQ( inflateGzip( second ), ( std::vector<uint8_t>{ 9, 8, 7 } ) );
                } };
    cases[5].options.secondMember = std::vector<uint8_t>{ 9, 8, 7 };
    cases[6] = { "level 1 and level 9 differ", {}, [&]( const std::vector<uint8_t>& member ) {
                    datakit::GzipOptions best;
                    best.level = 9;
                    EXPECT_NE( member, datakit::gzipBytes( data, best ) );
                } };
    cases[6].options.level = 1;

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.variation );
        const std::vector<uint8_t> member = datakit::gzipBytes( data, test.options );
        // This guards the checks that read the byte at index 10.
        ASSERT_GT( member.size(), plainHeader );
        test.check( member );
        // The comparison is exact, so in the case with a second member the result must not have 9,
        // 8, 7 appended to it.
        EXPECT_EQ( inflateGzip( member ), data );
    }

    // The highest zlib level is 9. For 10 the writer returns an empty vector instead of falling
    // back to another level.
    datakit::GzipOptions outOfRange;
    outOfRange.level = 10;
    EXPECT_TRUE( datakit::gzipBytes( data, outOfRange ).empty() );
}

// Every layout puts the parts where it says, and the engine finds every entry in each.
TEST( ArchiveLayoutTest, EntriesAreFoundInEveryLayout )
{
    struct Case
    {
        const char* layout;
        datakit::ArchiveLayout settings;
        uint32_t directoryOffset; // 0: after the stored bytes
        // A value of 0 means that the exact offset is not compared, only that the entry lies
        // beyond the start of the directory. The stored bytes otherwise begin at 8, after the
        // field in bytes 4 to 7, and a gap of 5 moves the first entry to 13.
        size_t firstEntryOffset;
    };
    datakit::ArchiveLayout directoryFirst;
    directoryFirst.directoryFirst = true;
    datakit::ArchiveLayout gaps;
    gaps.gapBeforeEntries = 5;
    datakit::ArchiveLayout bytesAtEnd;
    bytesAtEnd.bytesAtEnd = 7;
    const Case cases[] = {
        { "the kit's own", {}, 0, 8 },
        { "the directory first", directoryFirst, 8, 0 },
        { "gaps before the entries", gaps, 0, 13 },
        { "bytes after the directory", bytesAtEnd, 0, 8 },
    };
    const std::vector<uint8_t> first = { 1, 2, 3 };
    const std::vector<uint8_t> second( 300, 4 );
    const TempDirectory work;
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.layout );
        datakit::ArchiveWriter writer( test.settings );
        writer.addCompressedEntry( "layers.first.q7d", first );
        writer.addReference( "layers.same.q7d", "layers.first.q7d" );
        writer.addCompressedEntry( "sound.second.q7d", second );
        const std::vector<uint8_t> bytes = writer.write();
        ASSERT_FALSE( bytes.empty() );
        // The directory's offset is stored with its lowest byte first: 13, 1, 0, 0 would give 13 +
        // 256 = 269. The top byte is widened to unsigned before the shift, since a value of 128 or
        // more would otherwise reach the sign bit of an int.
        const uint32_t directory = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<uint32_t>( bytes[7] ) << 24;
        // Only a leading directory has an offset known in advance. Elsewhere it depends on the
        // compressed sizes.
        if ( test.directoryOffset != 0 ) {
            EXPECT_EQ( directory, test.directoryOffset );
        }
        const std::string path = work.file( "layout.q7r" );
        ASSERT_TRUE( datakit::writeBinaryFile( path, bytes ) );
        ArchiveFile archive;
        ASSERT_TRUE( archive.open( path ) );
        if ( test.firstEntryOffset != 0 ) {
            EXPECT_EQ( archive.getEntries().at( "layers.first.q7d" ).offset, test.firstEntryOffset );
        } else {
            EXPECT_GT( archive.getEntries().at( "layers.first.q7d" ).offset, directory );
        }
        EXPECT_EQ( bytes.size() - directory > test.settings.bytesAtEnd, true );
        if ( test.settings.bytesAtEnd > 0 ) {
            // The literal 7 repeats the setting made above for this layout, so the two must be
            // changed together.
            EXPECT_EQ( std::vector<uint8_t>( bytes.end() - 7, bytes.end() ), std::vector<uint8_t>( 7, 0 ) );
        }
        EXPECT_EQ( inflateGzip( archive.getFile( "layers.first.q7d" ) ), first );
        EXPECT_EQ( inflateGzip( archive.getFile( "sound.second.q7d" ) ), second );
    }
}

class ArchiveWriterTest : public ::testing::Test
{
protected:
    // Writes the archive to a file and opens it with the engine's reader.
    bool writeAndOpen( const datakit::ArchiveWriter& writer )
    {
        // The steps stop at the first failure: an archive the writer refuses is neither written to
        // disk nor opened.
        const std::vector<uint8_t> bytes = writer.write();
        return !bytes.empty() && datakit::writeBinaryFile( _path, bytes ) && _archive.open( _path );
    }

    // The order of these members matters. The path is built from the directory, so the directory
    // must be declared first, and the archive, declared last, is destroyed before the directory
    // is.
    TempDirectory _directory;
    std::string _path{ _directory.file( "test.q7r" ) };
    ArchiveFile _archive;
};

TEST_F( ArchiveWriterTest, EngineReadsEveryEntryAndField )
{
    datakit::ArchiveWriter writer;
    const std::vector<uint8_t> small = { 1, 2, 3 };
    const std::vector<uint8_t> large = noiseBytes( 70000, 4 );
    writer.addCompressedEntry( "layers.small.q7d", small );
    writer.addCompressedEntry( "Sound.Mixed.Case.q7d", large );
    // The target is written in upper case and expected in lower case further down, so a reference
    // must match the names as the reader lists them.
    writer.addReference( "bitmap_raw.alias.q7d", "LAYERS.SMALL.Q7D" );
    datakit::ArchiveRecord record;
    record.name = "data.extra";
    record.stored = { 9, 8, 7, 6 };
    // This differs from the four stored bytes, so mixing up the two sizes would show. Likewise the
    // four bytes of the next value all differ, which would reveal a wrong byte order.
    record.compressedSize = 1234;
    record.auxValue1 = 0xA1B2C3D4;
    record.auxText = "Kept As Is";
    record.auxValue2 = 77;
    writer.addRecord( record );
    ASSERT_TRUE( writeAndOpen( writer ) );

    const std::map<std::string, FileEntry>& entries = _archive.getEntries();
    ASSERT_EQ( entries.size(), 4u );
    EXPECT_EQ( inflateGzip( _archive.getFile( "layers.small.q7d" ) ), small );
    // The engine lower-cases names; the bytes stay as written.
    EXPECT_EQ( inflateGzip( _archive.getFile( "sound.mixed.case.q7d" ) ), large );
    // The reader hands back the stored bytes without inflating them, so a record need not hold
    // gzip data.
    EXPECT_EQ( _archive.getFile( "data.extra" ), record.stored );

    const FileEntry& reference = entries.at( "bitmap_raw.alias.q7d" );
    EXPECT_EQ( reference.offset, 0u );
    EXPECT_EQ( reference.reference, "layers.small.q7d" );
    // Asking for a reference yields no bytes: the reader does not follow it, and the caller has to
    // look up the target's name itself.
    EXPECT_TRUE( _archive.getFile( "bitmap_raw.alias.q7d" ).empty() );

    const FileEntry& extra = entries.at( "data.extra" );
    EXPECT_EQ( extra.size, 4u );
    EXPECT_EQ( extra.compressedSize, 1234u );
    EXPECT_EQ( extra.auxValue1, 0xA1B2C3D4u );
    EXPECT_EQ( extra.auxText, "Kept As Is" );
    EXPECT_EQ( extra.auxValue2, 77u );
    // Without a compressed size of its own a record carries its stored size there, which the engine requires.
    EXPECT_EQ( entries.at( "layers.small.q7d" ).compressedSize, entries.at( "layers.small.q7d" ).size );
}

// An archive may hold no stored bytes at all as long as its directory has an entry. The target
// here is not in the archive, so neither writing nor opening requires that it exists.
TEST_F( ArchiveWriterTest, ArchiveOfOnlyReferencesOpens )
{
    datakit::ArchiveWriter writer;
    writer.addReference( "font.a.q7d", "font.b.q7d" );
    ASSERT_TRUE( writeAndOpen( writer ) );
    EXPECT_EQ( _archive.getEntries().size(), 1u );
}

TEST_F( ArchiveWriterTest, RefusesWhatTheFormatCannotHold )
{
    struct Case
    {
        const char* rule;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void ( *fill )( datakit::ArchiveWriter& );
    };
    // A record needs a name and exactly one of stored bytes and a reference: having neither is
    // refused, and so is having both. The length of 65536 is the first one over the limit.
    const Case cases[] = {
        { "no entries", []( datakit::ArchiveWriter& ) {} },
        { "an empty name", []( datakit::ArchiveWriter& writer ) { writer.addEntry( "", { 1 } ); } },
        { "a name longer than 65535 bytes",
          []( datakit::ArchiveWriter& writer ) { writer.addEntry( std::string( 65536, 'a' ), { 1 } ); } },
        { "a reference longer than 65535 bytes",
          []( datakit::ArchiveWriter& writer ) { writer.addReference( "a", std::string( 65536, 'b' ) ); } },
        { "an entry without stored bytes", []( datakit::ArchiveWriter& writer ) { writer.addEntry( "a", {} ); } },
        { "an empty reference", []( datakit::ArchiveWriter& writer ) { writer.addReference( "a", "" ); } },
        { "stored bytes and a reference",
          []( datakit::ArchiveWriter& writer ) {
              datakit::ArchiveRecord record;
              record.name = "a";
              record.stored = { 1 };
              record.reference = "b";
              writer.addRecord( record );
          } },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        datakit::ArchiveWriter writer;
        test.fill( writer );
        // The calls that add entries are not checked. The refusal shows up only on writing, as an
        // empty result here and as false from the file variant.
        EXPECT_TRUE( writer.write().empty() );
        EXPECT_FALSE( writer.writeFile( _path + ".refused" ) );
    }
}
} // namespace
