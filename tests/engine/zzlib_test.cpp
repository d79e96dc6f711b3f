#include "engine/zzlib.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "support/gzip_bytes.h"

namespace
{
// Every output size handed to zlib's uncompress by the code under test.
std::vector<uLong> uncompressBufferSizes;
// The largest block asked of operator new since the last reset.
size_t largestAllocation = 0;
} // namespace

// Stand in for the global allocation functions in this test program, to see how much a call allocates. Kept out
// of line, so that the compiler does not pair their malloc and free with the new and delete of the callers.
__attribute__( ( noinline ) ) void* operator new( size_t size )
{
    largestAllocation = std::max( largestAllocation, size );
    if ( void* block = std::malloc( size == 0 ? 1 : size ) ) {
        return block;
    }
    throw std::bad_alloc();
}

__attribute__( ( noinline ) ) void operator delete( void* block ) noexcept
{
    std::free( block );
}

__attribute__( ( noinline ) ) void operator delete( void* block, size_t /*size*/ ) noexcept
{
    std::free( block );
}

// Stands in for zlib's uncompress in this test program: records the buffer size and calls the real one.
extern "C" int uncompress( Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen )
{
    using Uncompress = int ( * )( Bytef*, uLongf*, const Bytef*, uLong );
    static const auto realUncompress = reinterpret_cast<Uncompress>( dlsym( RTLD_NEXT, "uncompress" ) );
    uncompressBufferSizes.push_back( *destLen );
    return realUncompress( dest, destLen, source, sourceLen );
}

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes textBytes( const std::string& text )
{
    return Bytes( text.begin(), text.end() );
}

Bytes randomBytes( size_t count, uint32_t seed )
{
    std::mt19937 random( seed );
    Bytes bytes( count );
    for ( uint8_t& byte : bytes ) {
        byte = static_cast<uint8_t>( random() );
    }
    return bytes;
}

Bytes zlibStream( const Bytes& bytes )
{
    uLongf length = compressBound( static_cast<uLong>( bytes.size() ) );
    Bytes result( length );
    EXPECT_EQ( compress( result.data(), &length, bytes.data(), static_cast<uLong>( bytes.size() ) ), Z_OK );
    result.resize( length );
    return result;
}

Bytes cut( Bytes bytes, size_t dropAtEnd )
{
    bytes.resize( bytes.size() - dropAtEnd );
    return bytes;
}

Bytes joined( Bytes first, const Bytes& second )
{
    first.insert( first.end(), second.begin(), second.end() );
    return first;
}

// count bytes whose last four state the size, as a gzip trailer does.
Bytes statingSize( size_t count, uint32_t size )
{
    Bytes bytes( count, 0 );
    for ( size_t i = 0; i < 4; ++i ) {
        bytes[count - 4 + i] = static_cast<uint8_t>( size >> ( 8 * i ) );
    }
    return bytes;
}

TEST( ZzlibTest, InflateGzipGivesAllOrNothing )
{
    const Bytes abc = textBytes( "abc" );
    const Bytes gzipAbc = gzipBytes( abc );
    ASSERT_FALSE( gzipAbc.empty() );

    Bytes badChecksum = gzipAbc;
    badChecksum[badChecksum.size() - 8] ^= 0xFF;
    Bytes badMagic = gzipAbc;
    badMagic[0] = 0;
    const Bytes gzipRandom = gzipBytes( randomBytes( 100000, 5 ) );

    constexpr uint64_t gibibyte = uint64_t{ 1 } << 30;
    const Bytes bombStatingItsSize = gzipZeros( 3 * gibibyte );
    // gzip states the size modulo 4 GiB: this one claims 1000 bytes.
    const Bytes bombWrappingItsSize = gzipZeros( 4 * gibibyte + 1000 );
    // Nothing failing to inflate may allocate more than this.
    constexpr size_t smallAllocation = 1 << 20;

    struct Case
    {
        const char* rule;
        Bytes input;
        Bytes expected;
        InflateFailure failure;
    };

    const std::vector<Case> cases = {
        { "a gzip member of abc", gzipAbc, abc, InflateFailure::NONE },
        { "a raw zlib stream is refused", zlibStream( abc ), {}, InflateFailure::BAD_STREAM },
        { "no input", {}, {}, InflateFailure::BAD_STREAM },
        { "cut in the trailer", cut( gzipAbc, 1 ), {}, InflateFailure::BAD_STREAM },
        { "cut before the trailer", cut( gzipAbc, 8 ), {}, InflateFailure::BAD_STREAM },
        { "cut in the header", cut( gzipAbc, gzipAbc.size() - 5 ), {}, InflateFailure::BAD_STREAM },
        { "a wrong checksum", badChecksum, {}, InflateFailure::BAD_STREAM },
        { "a wrong magic", badMagic, {}, InflateFailure::BAD_STREAM },
        { "a bomb of 3 GiB stops at the limit", bombStatingItsSize, {}, InflateFailure::TOO_LARGE },
        { "a bomb of 4 GiB whose trailer wraps to 1000 bytes stops at the limit",
          bombWrappingItsSize,
          {},
          InflateFailure::TOO_LARGE },
        { "a bomb one byte past the limit", gzipZeros( MAX_INFLATED_SIZE + 1ull ), {}, InflateFailure::TOO_LARGE },
        // The member's own trailer is checked against its data.
        { "a trailer stating one byte above the limit",
          withStatedSize( gzipAbc, MAX_INFLATED_SIZE + 1 ),
          {},
          InflateFailure::BAD_STREAM },
        { "a trailer stating one byte less than the data",
          withStatedSize( gzipAbc, 2 ),
          {},
          InflateFailure::BAD_STREAM },
        { "a trailer stating half of the data", withStatedSize( gzipRandom, 50000 ), {}, InflateFailure::BAD_STREAM },
        { "a trailer stating one byte more than the data",
          withStatedSize( gzipAbc, 4 ),
          {},
          InflateFailure::BAD_STREAM },
        { "a trailer stating the limit for three bytes",
          withStatedSize( gzipAbc, MAX_INFLATED_SIZE ),
          {},
          InflateFailure::BAD_STREAM },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        largestAllocation = 0;
        InflateFailure failure = InflateFailure::NONE;
        EXPECT_EQ( inflateGzip( test.input.data(), test.input.size(), failure ), test.expected );
        EXPECT_EQ( failure, test.failure );
        if ( test.expected.empty() ) {
            EXPECT_LE( largestAllocation, smallAllocation );
        }
        EXPECT_EQ( inflateGzip( test.input ), test.expected );
    }
}

// Whatever follows the first member changes nothing: the output is the first member's, however large or small the
// block's last four bytes make it look.
TEST( ZzlibTest, InflateGzipIgnoresInputAfterTheFirstMember )
{
    const Bytes abc = textBytes( "abc" );
    const Bytes large = randomBytes( 200000, 9 );
    const Bytes zeros( 1 << 20, 0 );

    struct Case
    {
        const char* rule;
        Bytes member;
        Bytes after;
    };
    const std::vector<Case> cases = {
        { "eight zero bytes of padding", gzipBytes( abc ), Bytes( 8, 0 ) },
        { "junk", gzipBytes( abc ), { 1, 2, 3, 4, 5 } },
        { "a second, smaller member", gzipBytes( large ), gzipBytes( abc ) },
        { "a second, larger member", gzipBytes( abc ), gzipBytes( large ) },
        { "zero padding after a large member", gzipBytes( large ), Bytes( 8, 0 ) },
        { "bytes stating more than the limit", gzipBytes( large ), { 0xFF, 0xFF, 0xFF, 0xFF } },
        // Within what the block could produce: the first buffer is sized by them and given back.
        { "bytes stating far more than the member holds", gzipBytes( zeros ), statingSize( 3000, 2000000 ) },
        { "one byte", gzipBytes( abc ), { 0x7F } },
        { "a damaged second member", gzipBytes( abc ), cut( gzipBytes( large ), 100 ) },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        const Bytes expected = inflateGzip( test.member );
        ASSERT_FALSE( expected.empty() );
        InflateFailure failure = InflateFailure::BAD_STREAM;
        const Bytes block = joined( test.member, test.after );
        EXPECT_EQ( inflateGzip( block.data(), block.size(), failure ), expected );
        EXPECT_EQ( failure, InflateFailure::NONE );
    }
}

// A block whose last four bytes state the limit itself: what it may allocate before inflating stops is bounded by
// the first buffer's fixed size, not by the size it states.
TEST( ZzlibTest, ABombStatingTheLimitGetsOnlyTheFirstBuffer )
{
    const Bytes bomb = withStatedSize( gzipZeros( 600u << 20 ), MAX_INFLATED_SIZE );
    largestAllocation = 0;
    InflateFailure failure = InflateFailure::NONE;
    EXPECT_TRUE( inflateGzip( bomb.data(), bomb.size(), failure ).empty() );
    EXPECT_EQ( failure, InflateFailure::TOO_LARGE );
    EXPECT_LE( largestAllocation, size_t{ 32 } << 20 );
}

TEST( ZzlibTest, InflateGzipCrossesChunkBoundaries )
{
    for ( const size_t size :
          { size_t{ 1 }, size_t{ 16383 }, size_t{ 16384 }, size_t{ 16385 }, size_t{ 32768 }, size_t{ 200000 } } ) {
        SCOPED_TRACE( size );
        const Bytes original = randomBytes( size, static_cast<uint32_t>( size ) );
        const Bytes packed = gzipBytes( original );
        EXPECT_EQ( inflateGzip( packed ), original );
        EXPECT_TRUE( inflateGzip( cut( packed, packed.size() / 2 ) ).empty() );
    }

    // Highly compressible: a little input expands to many chunks.
    const Bytes zeros( 1 << 20, 0 );
    EXPECT_EQ( inflateGzip( gzipBytes( zeros ) ), zeros );
    // The test's own bomb builder makes whole, valid streams.
    const Bytes moreZeros( ( 3 << 20 ) + 5, 0 );
    EXPECT_EQ( inflateGzip( gzipZeros( moreZeros.size() ) ), moreZeros );
}

TEST( ZzlibTest, CompressDataMakesAZlibStream )
{
    const Bytes original = randomBytes( 5000, 7 );
    const Bytes packed = compressData( original.data(), original.size() );
    ASSERT_FALSE( packed.empty() );

    Bytes unpacked( original.size() );
    uLongf length = static_cast<uLongf>( unpacked.size() );
    ASSERT_EQ( uncompress( unpacked.data(), &length, packed.data(), static_cast<uLong>( packed.size() ) ), Z_OK );
    EXPECT_EQ( unpacked, original );

    EXPECT_TRUE( compressData( nullptr, 10 ).empty() );
    EXPECT_TRUE( compressData( original.data(), 0 ).empty() );
}

TEST( ZzlibTest, UncompressDataDoublesItsBufferUntilTheDataFits )
{
    const Bytes hundred = randomBytes( 100, 3 );
    const Bytes packedHundred = zlibStream( hundred );
    const Bytes zeros( 1000, 0 );
    const Bytes packedZeros = zlibStream( zeros );

    struct Case
    {
        const char* rule;
        Bytes packed;
        size_t expectedLength;
        Bytes expected;
        std::vector<uLong> bufferSizes;
    };

    const std::vector<Case> cases = {
        { "too small a guess doubles until it fits", packedHundred, 10, hundred, { 10, 20, 40, 80, 160 } },
        { "an exact guess needs one call", packedHundred, 100, hundred, { 100 } },
        { "a generous guess is shrunk", packedHundred, 4096, hundred, { 4096 } },
        { "no guess starts at seven times the input",
          packedZeros,
          0,
          zeros,
          { 7 * packedZeros.size(), 14 * packedZeros.size(), 28 * packedZeros.size(), 56 * packedZeros.size(),
            112 * packedZeros.size() } },
        { "corrupt data stops at once", Bytes( 20, 0xAB ), 10, {}, { 10 } },
        { "a cut stream is not grown forever", cut( packedHundred, 10 ), 1000, {}, { 1000 } },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        uncompressBufferSizes.clear();
        EXPECT_EQ( uncompressData( test.packed.data(), test.packed.size(), test.expectedLength ), test.expected );
        EXPECT_EQ( uncompressBufferSizes, test.bufferSizes );
    }
}

TEST( ZzlibTest, UncompressDataRefusesImpossibleBuffers )
{
    const Bytes packed = zlibStream( textBytes( "abc" ) );
    uncompressBufferSizes.clear();
    EXPECT_TRUE( uncompressData( nullptr, 5, 10 ).empty() );
    EXPECT_TRUE( uncompressData( packed.data(), 0, 10 ).empty() );
    EXPECT_TRUE( uncompressData( packed.data(), packed.size(), size_t{ 1 } << 32 ).empty() );
    EXPECT_TRUE( uncompressBufferSizes.empty() );
}
} // namespace
