/*
 * Builds gzip members of very many zeros by compressing one block once and appending copies of it.
 * The checksum is combined from the block's own checksum in the same steps, so header, segments,
 * final block and trailer form one member. A second function rewrites the trailer's size, which
 * can then disagree with the content.
 */
#include "support/gzip_bytes.h"

#include <zlib.h>

namespace
{
constexpr uint64_t ZERO_BLOCK_SIZE = 1 << 20;

void putLE32( std::vector<uint8_t>& out, uint32_t value )
{
    for ( int shift = 0; shift < 32; shift += 8 ) {
        out.push_back( static_cast<uint8_t>( value >> shift ) );
    }
}

// Raw deflate of count zeros ending in a full flush: not final, byte-aligned, no references before its start, so
// copies of it can follow one another.
std::vector<uint8_t> zeroSegment( uint64_t count )
{
    const std::vector<uint8_t> zeros( static_cast<size_t>( count ), 0 );
    z_stream stream{};
    // Window bits of -15 ask zlib for raw deflate, so no header or trailer comes between the
    // copies.
    if ( deflateInit2( &stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY ) != Z_OK ) {
        return {};
    }
    std::vector<uint8_t> result( deflateBound( &stream, static_cast<uLong>( count ) ) + 64 );
    stream.next_in = const_cast<Bytef*>( zeros.data() );
    stream.avail_in = static_cast<uInt>( zeros.size() );
    stream.next_out = result.data();
    stream.avail_out = static_cast<uInt>( result.size() );
    // Not Z_FINISH: that would mark the last block as final, and a decoder would stop after the
    // first copy.
    const int code = deflate( &stream, Z_FULL_FLUSH );
    result.resize( stream.total_out );
    deflateEnd( &stream );
    return code == Z_OK && stream.avail_in == 0 ? result : std::vector<uint8_t>();
}
} // namespace

std::vector<uint8_t> gzipZeros( uint64_t zeroCount )
{
    // Header: magic, deflate, no flags, no time, no extra flags, unknown system.
    std::vector<uint8_t> result = { 0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0xFF };

    const std::vector<uint8_t> blockSegment = zeroSegment( ZERO_BLOCK_SIZE );
    const std::vector<uint8_t> zeroBlock( ZERO_BLOCK_SIZE, 0 );
    const uLong blockCrc = crc32( 0, zeroBlock.data(), static_cast<uInt>( ZERO_BLOCK_SIZE ) );
    uLong crc = crc32( 0, nullptr, 0 );
    // 2.5 MiB of zeros take two copies here and a segment of 524288 zeros below; a count of 0
    // takes neither.
    for ( uint64_t i = 0; i < zeroCount / ZERO_BLOCK_SIZE; ++i ) {
        result.insert( result.end(), blockSegment.begin(), blockSegment.end() );
        crc = crc32_combine( crc, blockCrc, static_cast<z_off_t>( ZERO_BLOCK_SIZE ) );
    }
    const uint64_t rest = zeroCount % ZERO_BLOCK_SIZE;
    if ( rest > 0 ) {
        const std::vector<uint8_t> restSegment = zeroSegment( rest );
        result.insert( result.end(), restSegment.begin(), restSegment.end() );
        crc =
            crc32_combine( crc, crc32( 0, zeroBlock.data(), static_cast<uInt>( rest ) ), static_cast<z_off_t>( rest ) );
    }

    // The final block: fixed codes, only the end-of-block code.
    result.push_back( 0x03 );
    // Read from the lowest bit, the two bytes hold the final flag, two bits of block type and the
    // seven zero bits of the end code; the rest is padding.
    result.push_back( 0x00 );
    putLE32( result, static_cast<uint32_t>( crc ) );
    // The cast keeps the low 32 bits: 5 GiB is stated as 1 GiB.
    putLE32( result, static_cast<uint32_t>( zeroCount ) );
    return result;
}

std::vector<uint8_t> withStatedSize( std::vector<uint8_t> gzip, uint32_t statedSize )
{
    // Input shorter than the size field comes back unchanged.
    if ( gzip.size() >= 4 ) {
        gzip.resize( gzip.size() - 4 );
        putLE32( gzip, statedSize );
    }
    return gzip;
}
