#pragma once

#include <cstddef>
#include <cstdint>

// The standard (zlib) CRC-32; 0 for no bytes.
uint32_t calculateCRC32( const uint8_t* data, size_t length );
