#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// zlib wrappers. None of them throws or logs: every failure gives an empty vector.

// The most bytes that inflateGzip gives: a stream that would inflate to more is refused.
constexpr uint32_t MAX_INFLATED_SIZE = 512u << 20;

// Why inflateGzip gave an empty result.
enum class InflateFailure
{
    NONE,
    // Empty, truncated, corrupt or non-gzip input (a raw zlib stream included), a member whose own trailer does not
    // match its data, or 4 GiB or more of input.
    BAD_STREAM,
    // The first member inflates to more than MAX_INFLATED_SIZE.
    TOO_LARGE
};

// Decompresses the first gzip member of the block; input after it (padding, another member, anything) is ignored,
// and the member's own trailer (CRC-32 and size) is checked. The decompressed size need not be known: inflating
// stops once the output passes MAX_INFLATED_SIZE, whatever the block states, so a hostile block costs at most
// inflating that many bytes, past a first buffer of at most 32 MiB into a fixed scratch chunk. The block's last four
// bytes, the member's size when nothing follows it, only guess the size of that first buffer (never more than the
// input can produce); a wrong guess costs a second inflation into a buffer of the exact size, never a refusal. Empty
// for an empty, truncated, corrupt or non-gzip block (a raw zlib stream included), for a block of 4 GiB or more and for
// a member past the limit.
[[nodiscard]] std::vector<uint8_t> inflateGzip( const uint8_t* data, size_t length );
[[nodiscard]] std::vector<uint8_t> inflateGzip( const uint8_t* data, size_t length, InflateFailure& failure );
[[nodiscard]] std::vector<uint8_t> inflateGzip( const std::vector<uint8_t>& data );

// A zlib stream at the default level; empty for no data or 4 GiB or more of it.
[[nodiscard]] std::vector<uint8_t> compressData( const uint8_t* data, size_t length );

// Decompresses a zlib stream. The output buffer starts at expectedLength (7 times the input length when 0) and
// doubles while it is too small; empty when the data is bad or the result would not fit in 32 bits.
[[nodiscard]] std::vector<uint8_t> uncompressData( const uint8_t* data, size_t length, size_t expectedLength = 0 );
