#include "support/gzip_bytes.h"

#include <zlib.h>

std::vector<uint8_t> gzipBytes( const std::vector<uint8_t>& bytes )
{
    z_stream stream{};
    // Window bits 15 plus 16 selects the gzip header and trailer.
    if ( deflateInit2( &stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY ) != Z_OK ) {
        return {};
    }

    std::vector<uint8_t> result( deflateBound( &stream, static_cast<uLong>( bytes.size() ) ) + 32 );
    stream.next_in = const_cast<Bytef*>( bytes.data() );
    stream.avail_in = static_cast<uInt>( bytes.size() );
    stream.next_out = result.data();
    stream.avail_out = static_cast<uInt>( result.size() );
    const int code = deflate( &stream, Z_FINISH );
    result.resize( stream.total_out );
    deflateEnd( &stream );
    return code == Z_STREAM_END ? result : std::vector<uint8_t>();
}
