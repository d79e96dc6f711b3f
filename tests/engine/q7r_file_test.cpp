// Test label: threads
#include "engine/q7r_file.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/archive_builder.h"
#include "support/file_bytes.h"
#include "support/temp_directory.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// GoogleTest builds a new fixture object for each test, so the archives a test writes go through
// its own _directory member.
class ArchiveFileTest : public ::testing::Test
{
protected:
    TempDirectory _directory;

    // Returns the path that ArchiveFile::open needs. A second call with the same name writes to
    // the same path, so a test that opens two archives in turn passes two names.
    std::string writeArchive( const Bytes& bytes, const std::string& name = "test.q7r" )
    {
        const std::string path = _directory.file( name );
        // EXPECT_TRUE is used because ASSERT_TRUE returns without a value and would not compile in
        // a function that returns a string. After a failed write the path is still returned, and
        // the failure shows up here first.
        EXPECT_TRUE( writeFileBytes( path, bytes ) );
        return path;
    }
};

// Describes an entry whose compressed size equals its size. It makes a directory record only and
// checks nothing, so the caller chooses an offset that points at real bytes or, on purpose, at
// none. With size 0 both sizes become 0.
ArchiveRecord storedRecord( uint32_t offset, uint32_t size, const std::string& name )
{
    ArchiveRecord record;
    record.offset = offset;
    record.size = size;
    record.compressedSize = size;
    record.name = name;
    return record;
}

// A valid archive with two entries, then one extra record; the rows below vary the extra record.
Bytes archiveWithExtraRecord( const ArchiveRecord& extra )
{
    // The two good records come first, so a refusal caused by the extra one happens after part of
    // the directory was already acceptable. MalformedArchivesAreRejected relies on this when it
    // asks a refused archive for first.q7d.
    ArchiveBuilder builder;
    builder.addEntry( "first.q7d", { 1, 2, 3 } ).addEntry( "second.q7d", { 4, 5 } ).addRecord( extra );
    return builder.build();
}

// An extra record at the offset whose stored bytes end `beyondEnd` bytes after the end of the whole file.
Bytes archiveWithRecordReaching( uint32_t offset, uint32_t beyondEnd )
{
    // Every field has a fixed width here, so the file size does not depend on the values.
    const size_t fileSize = archiveWithExtraRecord( storedRecord( offset, 1, "edge" ) ).size();
    // The size is chosen so that offset + size equals fileSize + beyondEnd. In a file of 100
    // bytes, offset 12 and beyondEnd 1 give size 89, which ends at 101. The offset must not exceed
    // the file size, or the unsigned subtraction wraps. Both builds must use the same name,
    // because its length counts towards the file size.
    return archiveWithExtraRecord(
        storedRecord( offset, static_cast<uint32_t>( fileSize ) - offset + beyondEnd, "edge" ) );
}

// Takes the bytes by value, so the caller's archive stays whole for other rows. The size must not
// exceed the present one, because resize would then append zeros instead of cutting.
Bytes cutAt( Bytes bytes, size_t size )
{
    bytes.resize( size );
    return bytes;
}

// Runs a table of archives through open and checks both the answer and the reason for it. Accepted
// rows sit next to rows that miss the same limit by one byte, so a comparison that is off by one
// fails in one direction or the other.
TEST_F( ArchiveFileTest, MalformedArchivesAreRejected )
{
    const Bytes valid = ArchiveBuilder().addEntry( "a.q7d", { 9, 9, 9, 9 } ).addEntry( "b.q7d", { 8 } ).build();
    const size_t validSize = valid.size();

    Bytes wrongMagic = valid;
    // The fourth byte of a good magic is 5, as in the hand-built headers below, so this changes
    // that byte alone.
    wrongMagic[3] = 0x04;
    Bytes lowerMagic = valid;
    lowerMagic[0] = 'q';
    // Magic, directory offset and three bytes of the count make 4 + 4 + 3 = 11 bytes, one short of
    // a full count. The offset 8 is acceptable in itself: countZero uses it too and gets as far as
    // the entry count.
    const Bytes elevenBytes = ByteBuilder().bytes( { 'Q', '7', 'R', 5 } ).le32( 8 ).bytes( { 0, 0, 0 } );
    // The magic and the offset field fill bytes 0 to 7, so a directory at 7 would overlap the
    // header.
    const Bytes offsetSeven = ByteBuilder().bytes( { 'Q', '7', 'R', 5 } ).le32( 7 ).le32( 1 );
    // The file is 12 bytes long, so offset 12 is the first position past its last byte.
    const Bytes offsetAtEnd = ByteBuilder().bytes( { 'Q', '7', 'R', 5 } ).le32( 12 ).le32( 1 );
    const Bytes countZero = ByteBuilder().bytes( { 'Q', '7', 'R', 5 } ).le32( 8 ).le32( 0 );
    const Bytes countTooLarge = ArchiveBuilder().addEntry( "a.q7d", { 1 } ).setCount( 2 ).build();

    // 8 + 0xFFFFFFFF is 0x100000007, which is 7 when cut to 32 bits, and 9 + 0xFFFFFFF8 in the
    // next record becomes 1. Both would look like ends inside the file, so the check has to add
    // without losing the carry.
    ArchiveRecord hugeSize = storedRecord( 8, 0xFFFFFFFF, "huge" );
    ArchiveRecord wrapping = storedRecord( 9, 0xFFFFFFF8, "wrap" );
    ArchiveRecord storedWithReference = storedRecord( 8, 1, "withref" );
    storedWithReference.reference = "first.q7d";
    ArchiveRecord noCompressedSize = storedRecord( 8, 1, "nocomp" );
    // Only the compressed size is 0 here. The row with size 0 has both at 0 and expects ZERO_SIZE,
    // so the plain size is judged first.
    noCompressedSize.compressedSize = 0;
    // Measured with the name "edge", because the rows that use this size also carry that name and
    // so give a file of the same length.
    const size_t sizeWithExtra = archiveWithExtraRecord( storedRecord( 8, 1, "edge" ) ).size();

    struct Case
    {
        const char* rule;
        Bytes bytes;
        bool accepted;
        ArchiveProblem problem;
    };

    const std::vector<Case> cases = {
        { "a valid archive", valid, true, ArchiveProblem::NONE },
        { "stored bytes ending exactly at the end of the file", archiveWithRecordReaching( 12, 0 ), true,
          ArchiveProblem::NONE },
        { "a wrong version byte in the magic", wrongMagic, false, ArchiveProblem::WRONG_MAGIC },
        { "a lower-case magic", lowerMagic, false, ArchiveProblem::WRONG_MAGIC },
        { "11 bytes with a correct magic", elevenBytes, false, ArchiveProblem::TOO_SHORT },
        { "a directory offset of 7", offsetSeven, false, ArchiveProblem::DIRECTORY_OUTSIDE_FILE },
        { "a directory offset equal to the file size", offsetAtEnd, false, ArchiveProblem::DIRECTORY_OUTSIDE_FILE },
        { "an entry count of 0", countZero, false, ArchiveProblem::NO_ENTRIES },
        { "more records counted than present", countTooLarge, false, ArchiveProblem::RECORD_CUT_SHORT },
        { "a name length of 0 after valid records", archiveWithExtraRecord( storedRecord( 8, 1, "" ) ), false,
          ArchiveProblem::EMPTY_NAME },
        { "a directory cut in the middle of a record", cutAt( valid, validSize - 3 ), false,
          ArchiveProblem::RECORD_CUT_SHORT },
        { "a directory cut in a name", cutAt( valid, validSize - 12 ), false, ArchiveProblem::RECORD_CUT_SHORT },
        { "stored bytes one past the end of the file", archiveWithRecordReaching( 12, 1 ), false,
          ArchiveProblem::OUTSIDE_FILE },
        { "stored bytes starting at the file size",
          archiveWithExtraRecord( storedRecord( static_cast<uint32_t>( sizeWithExtra ), 1, "edge" ) ), false,
          ArchiveProblem::OUTSIDE_FILE },
        { "stored bytes starting in the last byte",
          archiveWithRecordReaching( static_cast<uint32_t>( sizeWithExtra - 1 ), 0 ), true, ArchiveProblem::NONE },
        { "a size that would wrap around in 32 bits", archiveWithExtraRecord( wrapping ), false,
          ArchiveProblem::OUTSIDE_FILE },
        { "a huge size", archiveWithExtraRecord( hugeSize ), false, ArchiveProblem::OUTSIDE_FILE },
        { "a size of 0", archiveWithExtraRecord( storedRecord( 8, 0, "empty" ) ), false, ArchiveProblem::ZERO_SIZE },
        { "a compressed size of 0", archiveWithExtraRecord( noCompressedSize ), false,
          ArchiveProblem::ZERO_COMPRESSED_SIZE },
        { "a reference on a stored entry", archiveWithExtraRecord( storedWithReference ), false,
          ArchiveProblem::STORED_WITH_REFERENCE },
        { "offset 0 without a reference", archiveWithExtraRecord( storedRecord( 0, 1, "dangling" ) ), false,
          ArchiveProblem::NO_REFERENCE },
        { "an empty file", {}, false, ArchiveProblem::TOO_SHORT },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        ArchiveFile archive;
        // The rows share one file name. That works because the ArchiveFile of a row is destroyed
        // at the end of its pass, before the next row rewrites the file.
        const bool opened = archive.open( writeArchive( test.bytes ) );
        EXPECT_EQ( opened, test.accepted );
        EXPECT_EQ( archive.refusal().problem, test.problem );
        // A refused archive must offer nothing, not even the good records that came before the bad
        // one.
        if ( !opened ) {
            EXPECT_TRUE( archive.getEntries().empty() );
            EXPECT_TRUE( archive.getFile( "first.q7d" ).empty() );
        }
    }
}

TEST_F( ArchiveFileTest, MissingFilesAreRejected )
{
    // One object takes all three failing calls, so a failed open must leave it fit for another.
    ArchiveFile archive;
    EXPECT_FALSE( archive.open( "" ) );
    EXPECT_EQ( archive.refusal().problem, ArchiveProblem::CANNOT_READ );
    EXPECT_FALSE( archive.open( _directory.file( "missing.q7r" ) ) );
    EXPECT_EQ( archive.refusal().problem, ArchiveProblem::CANNOT_READ );
    EXPECT_FALSE( archive.open( _directory.path() ) );
}

TEST_F( ArchiveFileTest, NamesAreLowerCasedAndTheFirstRecordWins )
{
    ArchiveRecord withAux = storedRecord( 0, 0, "" );
    ArchiveBuilder builder;
    // The first two names differ only in case and become one key, which keeps the bytes 1, 1. The
    // explicit lengths (8 and 24) carry the zero byte and the text after it into the file; without
    // them the string would end at the zero byte and the cut would not be tested.
    builder.addEntry( "Bitmap_RAW.Menu.q7d", { 1, 1 } )
        .addEntry( "bitmap_raw.MENU.q7d", { 2, 2, 2 } )
        .addEntry( std::string( "abc\0defg", 8 ), { 3 } )
        .addReference( "Alias.Q7D", std::string( "Bitmap_Raw.Menu.q7d\0junk", 24 ) );

    // nextOffset has to be read before data-for-aux is added, so that this record points at the
    // byte 7 that entry stores. Two records then share one stored byte.
    ArchiveRecord aux = storedRecord( builder.nextOffset(), 1, "aux.q7d" );
    builder.addEntry( "data-for-aux", { 7 } );
    aux.auxValue1 = 0x11223344;
    aux.auxText = std::string( "Mixed Case\0hidden", 17 );
    aux.auxValue2 = 0x55667788;
    builder.addRecord( aux );

    ArchiveFile archive;
    ASSERT_TRUE( archive.open( writeArchive( builder.build() ) ) );

    const std::map<std::string, FileEntry>& entries = archive.getEntries();
    std::vector<std::string> names;
    for ( const auto& entry : entries ) {
        names.push_back( entry.first );
    }
    // Six records give five names, because the two spellings of the bitmap name merge. The map
    // iterates in sorted order, so the order of adding does not matter.
    EXPECT_EQ( names,
               ( std::vector<std::string>{ "abc", "alias.q7d", "aux.q7d", "bitmap_raw.menu.q7d", "data-for-aux" } ) );

    EXPECT_EQ( archive.getFile( "bitmap_raw.menu.q7d" ), ( Bytes{ 1, 1 } ) );
    EXPECT_EQ( archive.getFile( "abc" ), ( Bytes{ 3 } ) );
    EXPECT_EQ( entries.at( "alias.q7d" ).reference, "bitmap_raw.menu.q7d" );

    const FileEntry& auxEntry = entries.at( "aux.q7d" );
    EXPECT_EQ( auxEntry.auxValue1, 0x11223344u );
    // The text is cut at its zero byte like a name, but keeps its capitals.
    EXPECT_EQ( auxEntry.auxText, "Mixed Case" );
    EXPECT_EQ( auxEntry.auxValue2, 0x55667788u );
    EXPECT_EQ( archive.getFile( "aux.q7d" ), ( Bytes{ 7 } ) );
}

TEST_F( ArchiveFileTest, GetFileReturnsOnlyStoredEntriesByTheirExactName )
{
    ArchiveBuilder builder;
    builder.addEntry( "sound.button.q7d", { 10, 20, 30 } ).addReference( "sound.alias.q7d", "sound.button.q7d" );
    ArchiveFile archive;
    ASSERT_TRUE( archive.open( writeArchive( builder.build() ) ) );

    struct Case
    {
        std::string name;
        Bytes expected;
    };

    // The lookup does not lower-case its argument, so a name with capitals finds nothing although
    // the directory holds it in lower case. An alias yields no bytes either; the caller has to
    // follow its reference.
    const std::vector<Case> cases = {
        { "sound.button.q7d", { 10, 20, 30 } },
        { "Sound.Button.q7d", {} },
        { "sound.alias.q7d", {} },
        { "sound.missing.q7d", {} },
        { "", {} },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.name );
        EXPECT_EQ( archive.getFile( test.name ), test.expected );
    }
}

TEST_F( ArchiveFileTest, AFailedReadDoesNotSpoilLaterReads )
{
    ArchiveBuilder builder;
    // The file is later cut to 50 bytes after the header. The three early bytes must lie within
    // that part, while the 100 late bytes cannot fit into it.
    builder.addEntry( "early.q7d", { 1, 2, 3 } ).addEntry( "late.q7d", Bytes( 100, 0x42 ) );
    const std::string path = writeArchive( builder.build() );
    ArchiveFile archive;
    ASSERT_TRUE( archive.open( path ) );

    // The file loses its end while the archive is open.
    std::filesystem::resize_file( path, ArchiveBuilder::HEADER_SIZE + 50 );
    EXPECT_TRUE( archive.getFile( "late.q7d" ).empty() );
    // This read comes after the failed one on purpose: an error state or position left over from
    // it would show here. It also needs the directory that open read earlier.
    EXPECT_EQ( archive.getFile( "early.q7d" ), ( Bytes{ 1, 2, 3 } ) );
}

TEST_F( ArchiveFileTest, ReopeningReplacesTheDirectory )
{
    ArchiveFile archive;
    ASSERT_TRUE( archive.open( writeArchive( ArchiveBuilder().addEntry( "one.q7d", { 1 } ).build(), "one.q7r" ) ) );
    ASSERT_TRUE( archive.open( writeArchive( ArchiveBuilder().addEntry( "two.q7d", { 2 } ).build(), "two.q7r" ) ) );
    EXPECT_EQ( archive.getEntries().size(), 1u );
    EXPECT_EQ( archive.getFile( "two.q7d" ), ( Bytes{ 2 } ) );
    EXPECT_TRUE( archive.getFile( "one.q7d" ).empty() );
}

TEST_F( ArchiveFileTest, ConcurrentReadsGetTheirOwnBytes )
{
    // The two entries differ in length and in value, so a read that starts at the other thread's
    // position or takes its size cannot compare equal.
    const Bytes first( 3000, 0x11 );
    const Bytes second( 5000, 0x22 );
    ArchiveFile archive;
    ASSERT_TRUE( archive.open(
        writeArchive( ArchiveBuilder().addEntry( "first.q7d", first ).addEntry( "second.q7d", second ).build() ) ) );

    // The threads only count, and the single assertion runs after both joins. The counter is
    // atomic because both threads may raise it at once.
    std::atomic<int> mismatches{ 0 };
    const auto reader = [&archive, &mismatches]( const std::string& name, const Bytes& expected ) {
        for ( int i = 0; i < 2000; ++i ) {
            if ( archive.getFile( name ) != expected ) {
                ++mismatches;
            }
        }
    };

    std::thread one( reader, "first.q7d", first );
    std::thread two( reader, "second.q7d", second );
    // Both joins must come before the test ends, since the lambda holds archive and mismatches by
    // reference.
    one.join();
    two.join();
    EXPECT_EQ( mismatches, 0 );
}
} // namespace
