#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// zlib wrappers. None of them throws or logs: every failure gives an empty vector.

// Decompresses the first gzip member of the block; input after it is ignored. Empty for an empty, truncated,
// corrupt or non-gzip block (a raw zlib stream included), and for a block of 4 GiB or more.
std::vector<uint8_t> inflateGzip( const uint8_t* data, size_t length );
std::vector<uint8_t> inflateGzip( const std::vector<uint8_t>& data );

// A zlib stream at the default level; empty for no data or 4 GiB or more of it.
std::vector<uint8_t> compressData( const uint8_t* data, size_t length );

// Decompresses a zlib stream. The output buffer starts at expectedLength (7 times the input length when 0) and
// doubles while it is too small; empty when the data is bad or the result would not fit in 32 bits.
std::vector<uint8_t> uncompressData( const uint8_t* data, size_t length, size_t expectedLength = 0 );
