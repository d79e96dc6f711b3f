#pragma once

#include <cstdint>
#include <vector>

#include "datakit/gzip_writer.h"

// Valid members come from the data kit's writer; the builders below add the hostile ones.
using datakit::gzipBytes;

// One valid gzip member of zeroCount zero bytes, built without inflating or deflating all of them: a deflate segment
// of 1 MiB of zeros repeated (a few kilobytes of input for every gigabyte of output). Its trailer states zeroCount
// modulo 4 GiB, as gzip does.
std::vector<uint8_t> gzipZeros( uint64_t zeroCount );

// The bytes with the gzip trailer's size field (the last four bytes) replaced.
std::vector<uint8_t> withStatedSize( std::vector<uint8_t> gzip, uint32_t statedSize );
