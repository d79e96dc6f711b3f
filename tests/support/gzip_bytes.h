#pragma once

#include <cstdint>
#include <vector>

// The bytes as one gzip member (zlib's deflate with gzip framing); empty when zlib fails.
std::vector<uint8_t> gzipBytes( const std::vector<uint8_t>& bytes );

// One valid gzip member of zeroCount zero bytes, built without inflating or deflating all of them: a deflate segment
// of 1 MiB of zeros repeated (a few kilobytes of input for every gigabyte of output). Its trailer states zeroCount
// modulo 4 GiB, as gzip does.
std::vector<uint8_t> gzipZeros( uint64_t zeroCount );

// The bytes with the gzip trailer's size field (the last four bytes) replaced.
std::vector<uint8_t> withStatedSize( std::vector<uint8_t> gzip, uint32_t statedSize );
