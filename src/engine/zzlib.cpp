#include "engine/zzlib.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include <zlib.h>

#include "engine/system.h"

namespace
{
constexpr size_t INFLATE_CHUNK_SIZE = 16384;
// Window bits 15 (32 KB) plus 16: gzip framing only.
constexpr int GZIP_WINDOW_BITS = 15 + 16;
constexpr size_t MAX_ZLIB_LENGTH = std::numeric_limits<uint32_t>::max();
// Deflate's best case: one 258-byte match in two bits.
constexpr uint64_t MAX_DEFLATE_RATIO = 1032;

// Ends an initialised inflate stream on every early return.
struct InflateEnder
{
    void operator()( z_stream* stream ) const { inflateEnd( stream ); }
};
} // namespace

uint32_t getGzipStatedSize( const uint8_t* data, size_t length )
{
    if ( data == nullptr || length < 4 ) {
        return 0;
    }
    const uint8_t* trailer = data + length - 4;
    return static_cast<uint32_t>( trailer[0] ) | static_cast<uint32_t>( trailer[1] ) << 8 |
           static_cast<uint32_t>( trailer[2] ) << 16 | static_cast<uint32_t>( trailer[3] ) << 24;
}

std::vector<uint8_t> inflateGzip( const uint8_t* data, size_t length, InflateFailure& failure )
{
    failure = InflateFailure::BAD_STREAM;
    if ( data == nullptr || length < 4 || length > MAX_ZLIB_LENGTH ) {
        return {};
    }

    const uint32_t statedSize = getGzipStatedSize( data, length );
    if ( statedSize > MAX_INFLATED_SIZE ) {
        failure = InflateFailure::STATED_SIZE_TOO_LARGE;
        return {};
    }

    z_stream stream{};
    stream.next_in = const_cast<Bytef*>( data );
    stream.avail_in = static_cast<uInt>( length );
    if ( inflateInit2( &stream, GZIP_WINDOW_BITS ) != Z_OK ) {
        return {};
    }
    std::unique_ptr<z_stream, InflateEnder> streamGuard( &stream );

    // One byte of room past the stated size shows a stream that inflates to more. The buffer starts at the
    // stated size, but never above what the input can produce, so that a trailer stating more than the stream
    // holds costs no large allocation.
    const size_t limit = static_cast<size_t>( statedSize ) + 1;
    const uint64_t mostProducible = static_cast<uint64_t>( length ) * MAX_DEFLATE_RATIO + INFLATE_CHUNK_SIZE;
    std::vector<uint8_t> result = makeZeroedBytes( static_cast<size_t>( std::min<uint64_t>( limit, mostProducible ) ) );
    size_t written = 0;
    for ( ;; ) {
        if ( written == result.size() ) {
            result.resize( std::min( limit, written + std::max( written / 2, INFLATE_CHUNK_SIZE ) ) );
        }
        stream.next_out = result.data() + written;
        stream.avail_out = static_cast<uInt>( result.size() - written );

        const int code = inflate( &stream, Z_NO_FLUSH );
        written = result.size() - stream.avail_out;
        if ( written == limit ) {
            failure = InflateFailure::PAST_STATED_SIZE;
            return {};
        }
        // Z_BUF_ERROR included: the input ended before the stream did.
        if ( code != Z_OK && code != Z_STREAM_END ) {
            return {};
        }
        if ( code == Z_STREAM_END ) {
            break;
        }
    }
    result.resize( written );

    // Ended by hand, so that its result can be checked.
    streamGuard.release();
    if ( inflateEnd( &stream ) != Z_OK ) {
        return {};
    }
    failure = InflateFailure::NONE;
    return result;
}

std::vector<uint8_t> inflateGzip( const uint8_t* data, size_t length )
{
    InflateFailure failure;
    return inflateGzip( data, length, failure );
}

std::vector<uint8_t> inflateGzip( const std::vector<uint8_t>& data )
{
    return inflateGzip( data.data(), data.size() );
}

std::vector<uint8_t> compressData( const uint8_t* data, size_t length )
{
    if ( data == nullptr || length == 0 || length > MAX_ZLIB_LENGTH ) {
        return {};
    }

    uLongf compressedLength = compressBound( static_cast<uLong>( length ) );
    std::vector<uint8_t> result( compressedLength );
    if ( compress( result.data(), &compressedLength, data, static_cast<uLong>( length ) ) != Z_OK ) {
        return {};
    }
    result.resize( compressedLength );
    return result;
}

std::vector<uint8_t> uncompressData( const uint8_t* data, size_t length, size_t expectedLength )
{
    if ( data == nullptr || length == 0 || length > MAX_ZLIB_LENGTH ) {
        return {};
    }

    uint64_t bufferSize = expectedLength != 0 ? expectedLength : static_cast<uint64_t>( length ) * 7;
    std::vector<uint8_t> result;
    for ( ;; ) {
        if ( bufferSize > MAX_ZLIB_LENGTH ) {
            return {};
        }
        result.resize( static_cast<size_t>( bufferSize ), 0 );

        uLongf resultLength = static_cast<uLongf>( bufferSize );
        const int code = uncompress( result.data(), &resultLength, data, static_cast<uLong>( length ) );
        if ( code == Z_OK ) {
            result.resize( resultLength );
            return result;
        }
        if ( code != Z_BUF_ERROR ) {
            return {};
        }
        bufferSize *= 2;
    }
}
