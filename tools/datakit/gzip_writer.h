#pragma once

#include <cstdint>
#include <vector>

namespace datakit
{
// Deflates the bytes into one gzip member. zlib's own header carries no time stamp and no file name,
// so the same input always gives the same output. Empty only when zlib fails.
std::vector<uint8_t> gzipBytes( const std::vector<uint8_t>& data );
} // namespace datakit
