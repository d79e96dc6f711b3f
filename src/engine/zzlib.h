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
    // Empty, truncated, corrupt or non-gzip input (a raw zlib stream included), or 4 GiB or more of it.
    BAD_STREAM,
    // The size stated by the gzip trailer (its last four bytes) is above MAX_INFLATED_SIZE.
    STATED_SIZE_TOO_LARGE,
    // The output grew past the size the trailer states.
    PAST_STATED_SIZE
};

// Decompresses the first gzip member of the block; input after it is ignored. The output may not grow past the
// size stated by the last four bytes of the block (the gzip trailer's ISIZE) nor past MAX_INFLATED_SIZE; a trailer
// stating more than MAX_INFLATED_SIZE is refused before anything is inflated. Empty for an empty, truncated,
// corrupt or non-gzip block (a raw zlib stream included), for a block of 4 GiB or more and for a block past its
// limit.
[[nodiscard]] std::vector<uint8_t> inflateGzip( const uint8_t* data, size_t length );
[[nodiscard]] std::vector<uint8_t> inflateGzip( const uint8_t* data, size_t length, InflateFailure& failure );
[[nodiscard]] std::vector<uint8_t> inflateGzip( const std::vector<uint8_t>& data );

// The size that the last four bytes of a gzip block state (ISIZE, little-endian); 0 for fewer than four bytes.
uint32_t getGzipStatedSize( const uint8_t* data, size_t length );

// A zlib stream at the default level; empty for no data or 4 GiB or more of it.
[[nodiscard]] std::vector<uint8_t> compressData( const uint8_t* data, size_t length );

// Decompresses a zlib stream. The output buffer starts at expectedLength (7 times the input length when 0) and
// doubles while it is too small; empty when the data is bad or the result would not fit in 32 bits.
[[nodiscard]] std::vector<uint8_t> uncompressData( const uint8_t* data, size_t length, size_t expectedLength = 0 );
