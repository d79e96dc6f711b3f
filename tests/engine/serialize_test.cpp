/*
 * Checks typed, raw and string reads and writes on memory streams and on files, comparing results
 * with literal bytes and numbers. The read-only stream is tried over borrowed and taken-over
 * vectors, the growing buffer on its capacity steps and read position, and the file stream on real
 * files in a temporary directory. Three pieces of state run through the tests: the read position,
 * a fail bit that stays set until cleared, and a byte-order bit that applies to get16, put16 and
 * the operators but not to the explicit LE and BE calls. The two kinds of stream treat a short
 * read differently: memory hands out what is left padded with zeros, a file gives nothing.
 */
#include "engine/serialize.h"
#include "engine/serialize_file.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/system.h"
#include "support/byte_builder.h"
#include "support/file_bytes.h"
#include "support/temp_directory.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// One row of the read table: a fresh stream over the input, one call of read, then three checks on
// the state left behind.
struct ReadCase
{
    const char* rule;
    Bytes input;
    bool bigEndian;
    // Goes through the stream interface and widens 8 and 16 bit results to 32 bits, so that one
    // table can hold reads of every width.
    std::function<uint32_t( IStreamBase& )> read;
    uint32_t expected;
    // The fail bit after the read, checked apart from the value because a failed read can still
    // return some bytes: 11 22 33 read as four little-endian bytes gives 0x00332211 and fails.
    bool expectFail;
    // Bytes still unread afterwards. A short read uses up the stream, so its rows expect 0 here;
    // getLE32 over five bytes expects 1.
    size_t expectedLeft;
};

TEST( MemoryStreamTest, TypedReadsFollowByteOrderAndFailPastTheEnd )
{
    // In the short reads a missing byte counts as zero in the place it would have had: 11 22 33
    // lacks the top byte in little-endian order (0x00332211) and the bottom one in big-endian
    // order (0x11223300).
    const std::vector<ReadCase> cases = {
        { "get8 on an empty stream", {}, false, []( IStreamBase& s ) { return s.get8(); }, 0, true, 0 },
        { "getLE32 after a failed get8 keeps reading zeros",
          {},
          false,
          []( IStreamBase& s ) {
              // Sets the fail bit first, so the row shows that a second read on a failed stream
              // still returns 0 and does not clear the bit.
              s.get8();
              return s.getLE32();
          },
          0,
          true,
          0 },
        { "getLE16 takes the low byte first",
          { 0x34, 0x12 },
          false,
          []( IStreamBase& s ) { return s.getLE16(); },
          0x1234,
          false,
          0 },
        { "getBE16 takes the high byte first",
          { 0x34, 0x12 },
          false,
          []( IStreamBase& s ) { return s.getBE16(); },
          0x3412,
          false,
          0 },
        { "getLE32 over four bytes",
          { 1, 2, 3, 4, 5 },
          false,
          []( IStreamBase& s ) { return s.getLE32(); },
          0x04030201,
          false,
          1 },
        { "getBE32 over four bytes",
          { 1, 2, 3, 4 },
          false,
          []( IStreamBase& s ) { return s.getBE32(); },
          0x01020304,
          false,
          0 },
        { "getLE32 with three bytes left keeps them in the low 24 bits",
          { 0x11, 0x22, 0x33 },
          false,
          []( IStreamBase& s ) { return s.getLE32(); },
          0x00332211,
          true,
          0 },
        { "getBE32 with three bytes left keeps them in the high 24 bits",
          { 0x11, 0x22, 0x33 },
          false,
          []( IStreamBase& s ) { return s.getBE32(); },
          0x11223300,
          true,
          0 },
        { "get16 is little-endian by default",
          { 0x34, 0x12 },
          false,
          []( IStreamBase& s ) { return s.get16(); },
          0x1234,
          false,
          0 },
        { "get16 follows the big-endian bit",
          { 0x34, 0x12 },
          true,
          []( IStreamBase& s ) { return s.get16(); },
          0x3412,
          false,
          0 },
        { "get32 follows the big-endian bit",
          { 1, 2, 3, 4 },
          true,
          []( IStreamBase& s ) { return s.get32(); },
          0x01020304,
          false,
          0 },
        { "explicit getLE32 ignores the big-endian bit",
          { 1, 2, 3, 4 },
          true,
          []( IStreamBase& s ) { return s.getLE32(); },
          0x04030201,
          false,
          0 },
        { "skip past the end stops at the end without failing",
          { 1, 2, 3, 4 },
          false,
          []( IStreamBase& s ) {
              // The constant 7 only satisfies the table's signature; what counts in this row is
              // that the fail bit stays clear and nothing is left.
              s.skip( 100 );
              return 7u;
          },
          7,
          false,
          0 },
        { "a read after a skip to the end fails",
          { 1, 2, 3, 4 },
          false,
          []( IStreamBase& s ) {
              s.skip( 100 );
              return s.get8();
          },
          0,
          true,
          0 },
    };

    for ( const ReadCase& test : cases ) {
        SCOPED_TRACE( test.rule );
        // The stream points into test.input and does not copy it, so the row has to outlive the
        // stream.
        ROStreamBuf stream( test.input );
        stream.setBigEndian( test.bigEndian );
        EXPECT_EQ( test.read( stream ), test.expected );
        EXPECT_EQ( stream.fail(), test.expectFail );
        EXPECT_EQ( stream.size(), test.expectedLeft );
    }
}

// getRaw returns exactly the count asked for, and a count of 0 means all that remains. Running
// short does not set the fail bit, unlike the typed reads, so a caller has to compare sizes itself
// to notice missing data.
TEST( MemoryStreamTest, GetRawPadsWithZerosAndNeverFails )
{
    const Bytes input = { 1, 2, 3, 4, 5, 6 };
    ROStreamBuf stream( input );
    stream.skip( 2 );

    // Four of the six bytes are left after the skip, so a request for ten gives those four and six
    // zeros.
    const Bytes padded = stream.getRaw( 10 );
    EXPECT_EQ( padded, ( Bytes{ 3, 4, 5, 6, 0, 0, 0, 0, 0, 0 } ) );
    EXPECT_EQ( stream.size(), 0u );
    EXPECT_FALSE( stream.fail() );

    ROStreamBuf whole( input );
    whole.get8();
    EXPECT_EQ( whole.getRaw( 0 ), ( Bytes{ 2, 3, 4, 5, 6 } ) );
    // At the end "all that remains" is nothing: the result is empty and the position stays at 6.
    EXPECT_EQ( whole.getRaw( 0 ), Bytes{} );
    EXPECT_EQ( whole.readOffset(), 6u );
    EXPECT_FALSE( whole.fail() );
}

// Suits fixed-width text fields: the text ends at the first zero, yet the position moves by the
// full count, so the next field starts in the right place.
TEST( MemoryStreamTest, ToStringStopsAtZeroButConsumesTheWholeCount )
{
    const Bytes input = ByteBuilder().text( "ab" ).u8( 0 ).text( "cdefg" ).text( "XY" );
    ROStreamBuf stream( input );
    // The eight bytes are "ab", the zero and "cdefg". The last five are dropped from the text but
    // consumed, which leaves "XY".
    EXPECT_EQ( stream.toString( 8 ), "ab" );
    EXPECT_EQ( stream.size(), 2u );
    // Asks for five with two left: the text is simply shorter, and the fail bit stays clear.
    EXPECT_EQ( stream.toString( 5 ), "XY" );
    EXPECT_FALSE( stream.fail() );
}

// Views point into the stream's own memory, so they are valid only as long as that memory is. They
// are cut to what remains instead of being padded as getRaw does.
TEST( MemoryStreamTest, ViewsTakeAtMostWhatRemainsWithoutCopying )
{
    const Bytes input = ByteBuilder().text( "name" ).u8( 0 ).text( "tail" );
    ROStreamBuf stream( input );
    EXPECT_EQ( stream.data(), input.data() );

    const ByteView first = stream.getRawView( 2 );
    EXPECT_EQ( first.data, input.data() );
    EXPECT_EQ( first.size, 2u );

    // Takes the five bytes 'm', 'e', 0, 't', 'a': the view ends before the zero, but the position
    // moves past all five, so "il" is left for the next view.
    EXPECT_EQ( stream.getStringView( 5 ), "me" );
    const ByteView rest = stream.getRawView( 100 );
    EXPECT_EQ( rest.size, 2u );
    EXPECT_EQ( std::string( reinterpret_cast<const char*>( rest.data ), rest.size ), "il" );
    EXPECT_EQ( stream.getRawView( 0 ).size, 0u );
    EXPECT_FALSE( stream.fail() );
}

TEST( MemoryStreamTest, FailBitIsStickyUntilCleared )
{
    const Bytes input = { 9 };
    ROStreamBuf stream( input );
    // Two bytes wanted and one there: the read fails and uses up that byte, which is why get8
    // finds nothing further down.
    stream.getLE16();
    ASSERT_TRUE( stream.fail() );

    // Neither call fails at the end of the data, and neither may reset a failure that came before
    // it.
    stream.getRaw( 0 );
    stream.skip( 1 );
    EXPECT_TRUE( stream.fail() );

    // Clearing the bit does not move the position back, so the next read is at the end again and
    // fails anew.
    stream.setFail( false );
    EXPECT_FALSE( stream.fail() );
    EXPECT_EQ( stream.get8(), 0 );
    EXPECT_TRUE( stream.fail() );
}

// Passing an rvalue moves the vector into the stream, in contrast to the borrowing constructor
// used elsewhere. The address is noted before the move to prove that the buffer changed hands
// without a copy.
TEST( MemoryStreamTest, TakenOverVectorIsOwnedByTheStream )
{
    Bytes input = { 7, 8 };
    const uint8_t* original = input.data();
    ROStreamBuf stream( std::move( input ) );
    EXPECT_TRUE( input.empty() );
    EXPECT_EQ( stream.data(), original );
    EXPECT_EQ( stream.getLE16(), 0x0807 );
}

// Growth may move the block, so the test reads two bytes first and then checks that the read
// offset and the unread bytes come through.
TEST( RWStreamBufTest, GrowthKeepsWrittenBytesAndReadPosition )
{
    RWStreamBuf stream( 44 );
    // A request for 44 bytes is rounded up to the minimum block of 1024.
    EXPECT_EQ( stream.capacity(), 1024u );
    EXPECT_EQ( stream.writtenSize(), 0u );

    for ( size_t i = 0; i < 1024; ++i ) {
        stream.put8( static_cast<uint8_t>( i ) );
    }
    EXPECT_EQ( stream.capacity(), 1024u );
    EXPECT_EQ( stream.get8(), 0 );
    EXPECT_EQ( stream.get8(), 1 );

    // The first byte that does not fit adds half the capacity: 1024 + 512 = 1536. Unread bytes are
    // then 1025 written - 2 read = 1023.
    stream.put8( 0xAB );
    EXPECT_EQ( stream.capacity(), 1536u );
    EXPECT_EQ( stream.writtenSize(), 1025u );
    EXPECT_EQ( stream.readOffset(), 2u );
    EXPECT_EQ( stream.size(), 1023u );

    const Bytes rest = stream.getRaw( 0 );
    ASSERT_EQ( rest.size(), 1023u );
    // The first 1022 are the old bytes from offset 2 on, wrapping at 256 as they were written; the
    // last one is the byte that caused the growth.
    for ( size_t i = 0; i < 1022; ++i ) {
        ASSERT_EQ( rest[i], static_cast<uint8_t>( i + 2 ) );
    }
    EXPECT_EQ( rest.back(), 0xAB );
}

// When a write does not fit, the capacity grows by the larger of half the capacity and the size of
// the write.
TEST( RWStreamBufTest, PutRawGrowthDependsOnTheWriteSize )
{
    struct Case
    {
        const char* rule;
        size_t alreadyWritten;
        size_t count;
        size_t expectedCapacity;
    };

    // All rows start from a capacity of 1024. Writing 511 after 1000 tells the two rules apart:
    // growing by half gives 1536, growing by the write's size would give 1535.
    const std::vector<Case> cases = {
        { "a write that fits does not grow", 0, 1024, 1024 },
        { "a large write grows by its own size", 0, 2000, 3024 },
        { "a small write that does not fit grows by half", 1000, 100, 1536 },
        { "a write of half the capacity grows by its own size", 1000, 512, 1536 },
        { "a write just under half the capacity grows by half", 1000, 511, 1536 },
        { "a write of the capacity into a full block", 1024, 1024, 2048 },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        RWStreamBuf stream( 44 );
        const Bytes first( test.alreadyWritten, 0x5A );
        stream.putRaw( first.data(), first.size() );

        Bytes second( test.count );
        for ( size_t i = 0; i < second.size(); ++i ) {
            // A changing pattern, unlike the constant 0x5A before it, so that bytes shifted or
            // lost in the move to a larger block show up.
            second[i] = static_cast<uint8_t>( i * 7 );
        }
        stream.putRaw( second.data(), second.size() );

        EXPECT_EQ( stream.capacity(), test.expectedCapacity );
        Bytes expected = first;
        expected.insert( expected.end(), second.begin(), second.end() );
        EXPECT_EQ( stream.getRaw( 0 ), expected );
    }
}

// A default-constructed stream holds no block at all: reading must fail cleanly on the null data,
// and the first put allocates.
TEST( RWStreamBufTest, AnEmptyStreamGetsTheMinimumBlockOnFirstWrite )
{
    RWStreamBuf stream;
    EXPECT_EQ( stream.capacity(), 0u );
    EXPECT_EQ( stream.data(), nullptr );
    EXPECT_EQ( stream.get8(), 0 );
    EXPECT_TRUE( stream.fail() );

    stream.put8( 1 );
    EXPECT_EQ( stream.capacity(), 1024u );
    stream.putRaw( nullptr, 0 );
    EXPECT_EQ( stream.writtenSize(), 1u );
}

TEST( RWStreamBufTest, ReallocateNeverDropsWrittenBytes )
{
    RWStreamBuf stream( 44 );
    const Bytes block( 1500, 0x33 );
    stream.putRaw( block.data(), block.size() );
    ASSERT_EQ( stream.freeSpace(), stream.capacity() - 1500 );

    // By the growth rule the capacity is 1024 + 1500 = 2524 with 1024 free, so this asks for 1025,
    // less than the 1500 bytes already written. The block must still hold them all.
    stream.reallocate( stream.freeSpace() + 1 );
    EXPECT_GE( stream.capacity(), 1500u );
    EXPECT_EQ( stream.getRaw( 0 ), block );
}

// Compares against literal bytes, because a round trip alone would also pass if reading and
// writing shared the same wrong order.
TEST( RWStreamBufTest, TypedWritesFollowByteOrder )
{
    struct Case
    {
        const char* rule;
        bool bigEndian;
        std::function<void( OStreamBase& )> write;
        Bytes expected;
    };

    const std::vector<Case> cases = {
        { "put32 little-endian", false, []( OStreamBase& s ) { s.put32( 0x01020304 ); }, { 4, 3, 2, 1 } },
        { "put32 big-endian", true, []( OStreamBase& s ) { s.put32( 0x01020304 ); }, { 1, 2, 3, 4 } },
        { "put16 little-endian", false, []( OStreamBase& s ) { s.put16( 0x0102 ); }, { 2, 1 } },
        { "put16 big-endian", true, []( OStreamBase& s ) { s.put16( 0x0102 ); }, { 1, 2 } },
        { "explicit putLE32 ignores the bit", true, []( OStreamBase& s ) { s.putLE32( 0x01020304 ); }, { 4, 3, 2, 1 } },
        { "explicit putBE16 ignores the bit", false, []( OStreamBase& s ) { s.putBE16( 0x0102 ); }, { 1, 2 } },
        { "string: 32-bit length, then the bytes",
          false,
          []( OStreamBase& s ) { s << std::string_view( "hi" ); },
          { 2, 0, 0, 0, 'h', 'i' } },
        { "signed values keep their bits",
          true,
          []( OStreamBase& s ) { s << static_cast<int16_t>( -2 ) << static_cast<int8_t>( -1 ) << true; },
          { 0xFF, 0xFE, 0xFF, 1 } },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        RWStreamBuf stream( 44 );
        stream.setBigEndian( test.bigEndian );
        test.write( stream );
        EXPECT_EQ( stream.getRaw( 0 ), test.expected );
    }
}

TEST( RWStreamBufTest, OperatorsRoundTripInBothByteOrders )
{
    // The order is set once and serves both directions, including the length in front of the
    // string.
    for ( const bool bigEndian : { false, true } ) {
        SCOPED_TRACE( bigEndian ? "big-endian" : "little-endian" );
        RWStreamBuf stream( 44 );
        stream.setBigEndian( bigEndian );
        // The values lie outside the range of the type of other signedness or of the next smaller
        // one (200, 60000, -70000, 4000000000), so a wrong sign or a cut-off value would change
        // them.
        stream << true << 'q' << static_cast<int8_t>( -5 ) << static_cast<uint8_t>( 200 )
               << static_cast<int16_t>( -300 ) << static_cast<uint16_t>( 60000 ) << static_cast<int32_t>( -70000 )
               << static_cast<uint32_t>( 4000000000u ) << std::string_view( "text" );

        bool flag = false;
        char c = 0;
        int8_t s8 = 0;
        uint8_t u8 = 0;
        int16_t s16 = 0;
        uint16_t u16 = 0;
        int32_t s32 = 0;
        uint32_t u32 = 0;
        std::string text;
        stream >> flag >> c >> s8 >> u8 >> s16 >> u16 >> s32 >> u32 >> text;

        EXPECT_TRUE( flag );
        EXPECT_EQ( c, 'q' );
        EXPECT_EQ( s8, -5 );
        EXPECT_EQ( u8, 200 );
        EXPECT_EQ( s16, -300 );
        EXPECT_EQ( u16, 60000 );
        EXPECT_EQ( s32, -70000 );
        EXPECT_EQ( u32, 4000000000u );
        EXPECT_EQ( text, "text" );
        EXPECT_FALSE( stream.fail() );
    }
}

// The length claims 4294967295 bytes with three present. The string gets those three and the
// stream fails, so a damaged file cannot make the reader allocate what the length says.
TEST( MemoryStreamTest, StringWithDamagedLengthFailsWithoutGrowing )
{
    const Bytes input = ByteBuilder().le32( 0xFFFFFFFF ).text( "abc" );
    ROStreamBuf stream( input );
    std::string text;
    stream >> text;
    EXPECT_TRUE( stream.fail() );
    EXPECT_EQ( text, "abc" );
}

// Gives each test its own temporary directory, since googletest builds a new fixture object per
// test.
class StreamFileTest : public ::testing::Test
{
protected:
    TempDirectory _directory;

    // Uses one fixed name, so a second call in the same test replaces the earlier file. The check
    // is an EXPECT because googletest's ASSERT macros cannot be used in a function that returns a
    // value.
    std::string makeFile( const Bytes& bytes )
    {
        const std::string path = _directory.file( "data.bin" );
        EXPECT_TRUE( writeFileBytes( path, bytes ) );
        return path;
    }

    // Byte i holds i + 1, so a value read back tells its offset: after eight bytes the next one is
    // 9.
    static Bytes counting( size_t count )
    {
        Bytes bytes( count );
        for ( size_t i = 0; i < count; ++i ) {
            bytes[i] = static_cast<uint8_t>( i + 1 );
        }
        return bytes;
    }
};

TEST_F( StreamFileTest, OpenFailureIsClearedByALaterOpen )
{
    StreamFile file;
    EXPECT_FALSE( file.open( _directory.file( "missing.bin" ), "rb" ) );
    EXPECT_TRUE( file.fail() );

    EXPECT_TRUE( file.open( makeFile( { 1, 2 } ), "rb" ) );
    EXPECT_FALSE( file.fail() );
    EXPECT_EQ( file.getLE16(), 0x0201 );
}

TEST_F( StreamFileTest, FailedOpenKeepsThePreviousFile )
{
    StreamFile file;
    ASSERT_TRUE( file.open( makeFile( { 1, 2, 3 } ), "rb" ) );
    EXPECT_EQ( file.get8(), 1 );
    // The open file and its position must survive: one byte was read before, so the next get8
    // gives 2.
    EXPECT_FALSE( file.open( _directory.file( "missing.bin" ), "rb" ) );
    EXPECT_EQ( file.get8(), 2 );
}

// Unlike the memory stream, a file read that runs short delivers nothing: three bytes left give
// getLE32 a 0, not the partial value, and getRaw an empty vector without padding.
TEST_F( StreamFileTest, ReadsAreAllOrNothing )
{
    struct Case
    {
        const char* rule;
        size_t fileSize;
        size_t skipFirst;
        std::function<size_t( StreamFile& )> read;
        size_t expected;
        bool expectFail;
    };

    const std::vector<Case> cases = {
        { "getRaw of 0 at the end is empty and good", 10, 10, []( StreamFile& f ) { return f.getRaw( 0 ).size(); }, 0,
          false },
        { "getRaw of 0 takes the rest", 10, 3, []( StreamFile& f ) { return f.getRaw( 0 ).size(); }, 7, false },
        { "getRaw of more than is left gives nothing", 10, 0, []( StreamFile& f ) { return f.getRaw( 100 ).size(); }, 0,
          true },
        { "getRaw of exactly what is left", 10, 4, []( StreamFile& f ) { return f.getRaw( 6 ).size(); }, 6, false },
        { "getLE32 at the end", 8, 8, []( StreamFile& f ) { return static_cast<size_t>( f.getLE32() ); }, 0, true },
        { "getLE32 with three bytes left gives 0", 8, 5,
          []( StreamFile& f ) { return static_cast<size_t>( f.getLE32() ); }, 0, true },
        { "getBE32 swaps", 4, 0, []( StreamFile& f ) { return static_cast<size_t>( f.getBE32() ); }, 0x01020304,
          false },
        { "getLE16 and getBE16", 4, 0,
          []( StreamFile& f ) { return static_cast<size_t>( f.getLE16() ) << 16 | f.getBE16(); }, 0x02010304, false },
        { "skip past the end is not a failure", 4, 0,
          []( StreamFile& f ) {
              // The position really goes to 10 in a file of four bytes, whereas a memory stream
              // stops at its end.
              f.skip( 10 );
              return static_cast<size_t>( f.tell() );
          },
          10, false },
        { "a negative seek fails", 4, 0,
          []( StreamFile& f ) {
              // The refused seek sets the fail bit and leaves the position where it was, at 0.
              f.seek( -1 );
              return static_cast<size_t>( f.tell() );
          },
          0, true },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        StreamFile file;
        ASSERT_TRUE( file.open( makeFile( counting( test.fileSize ) ), "rb" ) );
        file.skip( test.skipFirst );
        EXPECT_EQ( test.read( file ), test.expected );
        EXPECT_EQ( file.fail(), test.expectFail );
    }
}

TEST_F( StreamFileTest, SizesDoNotMoveThePosition )
{
    StreamFile file;
    ASSERT_TRUE( file.open( makeFile( counting( 20 ) ), "rb" ) );
    EXPECT_EQ( file.getRaw( 8 ).size(), 8u );
    // Finding a file's size may involve seeking, so the position and the next byte are checked
    // after both calls.
    EXPECT_EQ( file.remainingSize(), 12 );
    EXPECT_EQ( file.totalSize(), 20 );
    EXPECT_EQ( file.tell(), 8 );
    EXPECT_EQ( file.get8(), 9 );
    EXPECT_FALSE( file.fail() );
}

TEST_F( StreamFileTest, WritesReachTheFileInTheirByteOrder )
{
    const std::string path = _directory.file( "out.bin" );
    {
        // The inner block ends the stream's life before the file is read back, so the comparison
        // does not depend on when written bytes leave a buffer.
        StreamFile file;
        ASSERT_TRUE( file.open( path, "wb" ) );
        file.put8( 0xAA );
        file.putLE16( 0x0102 );
        file.putBE16( 0x0102 );
        file.putLE32( 0x01020304 );
        file.putBE32( 0x01020304 );
        // From here on the operators write big-endian: 0x0A0B becomes 0A 0B, and the length of
        // "ok" becomes 0 0 0 2.
        file.setBigEndian( true );
        file << static_cast<uint16_t>( 0x0A0B ) << std::string_view( "ok" );
        // A count of 0 writes nothing here; it does not mean "the rest" as it does for getRaw.
        file.putRaw( "xy", 0 );
        EXPECT_FALSE( file.fail() );
    }
    EXPECT_EQ( readFileBytes( path ),
               ( Bytes{ 0xAA, 2, 1, 1, 2, 4, 3, 2, 1, 1, 2, 3, 4, 0x0A, 0x0B, 0, 0, 0, 2, 'o', 'k' } ) );
}

TEST_F( StreamFileTest, WithoutAFileNothingHappens )
{
    const std::string path = _directory.file( "missing/out.bin" );
    StreamFile file;
    EXPECT_FALSE( file.open( path, "wb" ) );
    // Clears the failure of the open, so that the check at the end shows that the calls in between
    // do not set the bit themselves.
    file.setFail( false );

    file.put8( 1 );
    file.putRaw( "abc", 3 );
    file.putLE32( 5 );
    // Returns 0 without failing, while the same call on an empty memory stream fails.
    EXPECT_EQ( file.get8(), 0 );
    EXPECT_EQ( file.getRaw( 0 ), Bytes{} );
    EXPECT_EQ( file.totalSize(), 0 );
    EXPECT_FALSE( file.fail() );
    EXPECT_FALSE( isRegularFile( path ) );
}

TEST_F( StreamFileTest, MemoryStreamTakesTheRestOfAFile )
{
    StreamFile file;
    ASSERT_TRUE( file.open( makeFile( counting( 6 ) ), "rb" ) );
    file.skip( 2 );
    // Takes the file from its current position, not from the start: two of six bytes are skipped,
    // so 3 to 6 remain.
    ROStreamBuf stream( file );
    EXPECT_EQ( stream.getRaw( 0 ), ( Bytes{ 3, 4, 5, 6 } ) );
}
} // namespace
