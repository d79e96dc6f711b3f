#include "engine/zzlib.h"

#include <dlfcn.h>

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
} // namespace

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

TEST( ZzlibTest, InflateGzipGivesAllOrNothing )
{
    const Bytes abc = textBytes( "abc" );
    const Bytes gzipAbc = gzipBytes( abc );
    ASSERT_FALSE( gzipAbc.empty() );

    Bytes followedByJunk = gzipAbc;
    followedByJunk.insert( followedByJunk.end(), { 1, 2, 3, 4, 5 } );
    Bytes badChecksum = gzipAbc;
    badChecksum[badChecksum.size() - 8] ^= 0xFF;
    Bytes badMagic = gzipAbc;
    badMagic[0] = 0;

    struct Case
    {
        const char* rule;
        Bytes input;
        Bytes expected;
    };

    const std::vector<Case> cases = {
        { "a gzip member of abc", gzipAbc, abc },
        { "input after the first member is ignored", followedByJunk, abc },
        { "a raw zlib stream is refused", zlibStream( abc ), {} },
        { "no input", {}, {} },
        { "cut in the trailer", cut( gzipAbc, 1 ), {} },
        { "cut before the trailer", cut( gzipAbc, 8 ), {} },
        { "cut in the header", cut( gzipAbc, gzipAbc.size() - 5 ), {} },
        { "a wrong checksum", badChecksum, {} },
        { "a wrong magic", badMagic, {} },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        EXPECT_EQ( inflateGzip( test.input ), test.expected );
        EXPECT_EQ( inflateGzip( test.input.data(), test.input.size() ), test.expected );
    }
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
