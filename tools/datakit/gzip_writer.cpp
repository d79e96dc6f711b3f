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

// Fixed contents for the optional header fields, so that the output stays the same from run to run.
char HEADER_NAME[] = "entry.q7d";
char HEADER_COMMENT[] = "written by the data kit";
Bytef HEADER_EXTRA[] = { 'Q', 'K', 2, 0, 1, 2 };
constexpr uLong HEADER_TIME = 1700000000;

std::vector<uint8_t> deflateMember( const std::vector<uint8_t>& data, const datakit::GzipOptions& options )
{
    if ( data.size() > std::numeric_limits<uInt>::max() || options.level < -1 || options.level > 9 ) {
        return {};
    }

    const int level = options.blocks == datakit::DeflateBlocks::STORED ? 0 : options.level;
    const int strategy = options.blocks == datakit::DeflateBlocks::FIXED_HUFFMAN ? Z_FIXED : Z_DEFAULT_STRATEGY;
    z_stream stream{};
    if ( deflateInit2( &stream, level, Z_DEFLATED, GZIP_WINDOW_BITS, DEFAULT_MEMORY_LEVEL, strategy ) != Z_OK ) {
        return {};
    }
    const std::unique_ptr<z_stream, DeflateEnder> streamGuard( &stream );

    gz_header header{};
    if ( options.headerFields ) {
        header.time = HEADER_TIME;
        header.os = 3; // Unix
        header.extra = HEADER_EXTRA;
        header.extra_len = sizeof( HEADER_EXTRA );
        header.name = reinterpret_cast<Bytef*>( HEADER_NAME );
        header.comment = reinterpret_cast<Bytef*>( HEADER_COMMENT );
        header.hcrc = 1;
        if ( deflateSetHeader( &stream, &header ) != Z_OK ) {
            return {};
        }
    }

    std::vector<uint8_t> result( deflateBound( &stream, static_cast<uLong>( data.size() ) ) + 128 );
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
} // namespace

namespace datakit
{
std::vector<uint8_t> gzipBytes( const std::vector<uint8_t>& data, const GzipOptions& options )
{
    std::vector<uint8_t> result = deflateMember( data, options );
    if ( result.empty() ) {
        return {};
    }
    result.insert( result.end(), options.zeroPadding, 0 );
    if ( options.secondMember.has_value() ) {
        const std::vector<uint8_t> second = deflateMember( *options.secondMember, {} );
        if ( second.empty() ) {
            return {};
        }
        result.insert( result.end(), second.begin(), second.end() );
    }
    return result;
}
} // namespace datakit
