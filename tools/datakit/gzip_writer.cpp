#include "datakit/gzip_writer.h"

#include <limits>
#include <memory>

#include <zlib.h>

namespace
{
// Window bits 15 plus 16 select gzip framing.
constexpr int GZIP_WINDOW_BITS = 15 + 16;
constexpr int DEFAULT_MEMORY_LEVEL = 8;

// Ends a stream that deflateInit2 set up; the stream itself lives on the caller's stack.
struct DeflateEnder
{
    void operator()( z_stream* stream ) const { deflateEnd( stream ); }
};
} // namespace

namespace datakit
{
std::vector<uint8_t> gzipBytes( const std::vector<uint8_t>& data )
{
    if ( data.size() > std::numeric_limits<uInt>::max() ) {
        return {};
    }

    z_stream stream{};
    if ( deflateInit2( &stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, GZIP_WINDOW_BITS, DEFAULT_MEMORY_LEVEL,
                       Z_DEFAULT_STRATEGY ) != Z_OK ) {
        return {};
    }
    const std::unique_ptr<z_stream, DeflateEnder> streamGuard( &stream );

    std::vector<uint8_t> result( deflateBound( &stream, static_cast<uLong>( data.size() ) ) + 32 );
    // zlib takes a non-const input pointer but never writes through it.
    stream.next_in = const_cast<Bytef*>( data.data() );
    stream.avail_in = static_cast<uInt>( data.size() );
    stream.next_out = result.data();
    stream.avail_out = static_cast<uInt>( result.size() );

    if ( deflate( &stream, Z_FINISH ) != Z_STREAM_END ) {
        return {};
    }
    result.resize( stream.total_out );
    return result;
}
} // namespace datakit
