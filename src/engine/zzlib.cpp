#include "engine/zzlib.h"

#include <algorithm>
#include <array>
#include <cstddef>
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
// The largest first output buffer: far above the game's largest entry (a 1280 x 1024 background, under 4 MiB), so
// that real entries inflate once, yet all that a block stating a huge size gets before its output is counted.
constexpr size_t MAX_FIRST_BUFFER_SIZE = 32u << 20;

// Ends an initialised inflate stream on every early return.
struct InflateEnder
{
    void operator()( z_stream* stream ) const { inflateEnd( stream ); }
};

enum class MemberOutcome
{
    WHOLE,
    BAD,
    TOO_LARGE
};

// The first output buffer: the size the block's last four bytes state, which is the first member's own size when
// nothing follows it, as long as the input can produce that much and it is within the limit (never above
// MAX_FIRST_BUFFER_SIZE); else one chunk. Only a guess: a block with anything after its first member states some
// other number there.
size_t guessInflatedSize( const uint8_t* data, size_t length )
{
    const uint8_t* last = data + length - std::min<size_t>( length, 4 );
    uint32_t stated = 0;
    for ( size_t i = 0; last + i < data + length; ++i ) {
        stated |= static_cast<uint32_t>( last[i] ) << ( 8 * i );
    }
    const uint64_t mostProducible = static_cast<uint64_t>( length ) * MAX_DEFLATE_RATIO + INFLATE_CHUNK_SIZE;
    if ( stated == 0 || stated > MAX_INFLATED_SIZE || stated > mostProducible ) {
        return INFLATE_CHUNK_SIZE;
    }
    return std::min<size_t>( stated, MAX_FIRST_BUFFER_SIZE );
}

// Inflates the block's first gzip member: its first room bytes go to out, the rest is only counted, in a scratch
// chunk, until the member ends (zlib checks its trailer) or passes MAX_INFLATED_SIZE. memberSize is the member's
// whole inflated size when it ends.
MemberOutcome inflateFirstMember( const uint8_t* data, size_t length, uint8_t* out, size_t room, size_t& memberSize )
{
    z_stream stream{};
    // zlib takes a non-const input pointer but never writes through it.
    stream.next_in = const_cast<Bytef*>( data );
    stream.avail_in = static_cast<uInt>( length );
    if ( inflateInit2( &stream, GZIP_WINDOW_BITS ) != Z_OK ) {
        return MemberOutcome::BAD;
    }
    std::unique_ptr<z_stream, InflateEnder> streamGuard( &stream );

    std::array<uint8_t, INFLATE_CHUNK_SIZE> scratch;
    uint64_t produced = 0;
    for ( ;; ) {
        const bool counting = produced >= room;
        uint8_t* next = counting ? scratch.data() : out + produced;
        const size_t space = counting ? scratch.size() : room - static_cast<size_t>( produced );
        stream.next_out = next;
        stream.avail_out = static_cast<uInt>( space );

        const int code = inflate( &stream, Z_NO_FLUSH );
        produced += space - stream.avail_out;
        if ( produced > MAX_INFLATED_SIZE ) {
            return MemberOutcome::TOO_LARGE;
        }
        if ( code == Z_STREAM_END ) {
            break;
        }
        // Z_BUF_ERROR included: the input ended before the member did.
        if ( code != Z_OK ) {
            return MemberOutcome::BAD;
        }
    }

    // Ended by hand, so that its result can be checked.
    streamGuard.release();
    if ( inflateEnd( &stream ) != Z_OK ) {
        return MemberOutcome::BAD;
    }
    memberSize = static_cast<size_t>( produced );
    return MemberOutcome::WHOLE;
}
} // namespace

std::vector<uint8_t> inflateGzip( const uint8_t* data, size_t length, InflateFailure& failure )
{
    failure = InflateFailure::BAD_STREAM;
    if ( data == nullptr || length == 0 || length > MAX_ZLIB_LENGTH ) {
        return {};
    }

    std::vector<uint8_t> result = makeZeroedBytes( guessInflatedSize( data, length ) );
    size_t memberSize = 0;
    MemberOutcome outcome = inflateFirstMember( data, length, result.data(), result.size(), memberSize );
    if ( outcome == MemberOutcome::TOO_LARGE ) {
        failure = InflateFailure::TOO_LARGE;
        return {};
    }
    if ( outcome != MemberOutcome::WHOLE ) {
        return {};
    }

    if ( memberSize > result.size() ) {
        // The guess was short (input follows the member): the member is known to be whole and within the limit
        // now, so it is inflated again into a buffer of its size.
        result = std::vector<uint8_t>();
        result = makeZeroedBytes( memberSize );
        size_t secondSize = 0;
        outcome = inflateFirstMember( data, length, result.data(), result.size(), secondSize );
        if ( outcome != MemberOutcome::WHOLE || secondSize != memberSize ) {
            return {};
        }
    }
    if ( result.size() - memberSize > INFLATE_CHUNK_SIZE ) {
        // The guess was long: the result does not keep the unused room.
        result = std::vector<uint8_t>( result.begin(), result.begin() + static_cast<std::ptrdiff_t>( memberSize ) );
    } else {
        result.resize( memberSize );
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
