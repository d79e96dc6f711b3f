#include "engine/zzlib.h"

#include <cstring>
#include <limits>
#include <memory>

#include <zlib.h>

namespace
{
constexpr size_t INFLATE_CHUNK_SIZE = 16384;
// Window bits 15 (32 KB) plus 16: gzip framing only.
constexpr int GZIP_WINDOW_BITS = 15 + 16;
constexpr size_t MAX_ZLIB_LENGTH = std::numeric_limits<uint32_t>::max();

// Ends an initialised inflate stream on every early return.
struct InflateEnder
{
    void operator()( z_stream* stream ) const { inflateEnd( stream ); }
};
} // namespace

std::vector<uint8_t> inflateGzip( const uint8_t* data, size_t length )
{
    if ( data == nullptr || length == 0 || length > MAX_ZLIB_LENGTH ) {
        return {};
    }

    z_stream stream{};
    stream.next_in = const_cast<Bytef*>( data );
    stream.avail_in = static_cast<uInt>( length );
    if ( inflateInit2( &stream, GZIP_WINDOW_BITS ) != Z_OK ) {
        return {};
    }
    std::unique_ptr<z_stream, InflateEnder> streamGuard( &stream );

    std::vector<uint8_t> result;
    for ( ;; ) {
        const size_t written = result.size();
        result.resize( written + INFLATE_CHUNK_SIZE );
        stream.next_out = result.data() + written;
        stream.avail_out = static_cast<uInt>( INFLATE_CHUNK_SIZE );

        // Z_BUF_ERROR included: the input ended before the stream did.
        const int code = inflate( &stream, Z_NO_FLUSH );
        if ( code != Z_OK && code != Z_STREAM_END ) {
            return {};
        }

        result.resize( written + INFLATE_CHUNK_SIZE - stream.avail_out );
        if ( code == Z_STREAM_END ) {
            break;
        }
    }

    // Ended by hand, so that its result can be checked.
    streamGuard.release();
    if ( inflateEnd( &stream ) != Z_OK ) {
        return {};
    }
    return result;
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
