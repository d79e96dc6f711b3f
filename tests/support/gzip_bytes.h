#pragma once

#include <cstdint>
#include <vector>

// The bytes as one gzip member (zlib's deflate with gzip framing); empty when zlib fails.
std::vector<uint8_t> gzipBytes( const std::vector<uint8_t>& bytes );
