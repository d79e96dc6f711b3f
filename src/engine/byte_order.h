/*
 * Reverses the bytes of integers, or writes them lowest byte first with shifts, so the stored
 * order does not depend on the host.
 */
#pragma once

#include <cstdint>

// Byte-order helpers shared by the memory and file streams.

inline uint16_t swapBytes16( uint16_t value )
{
    return static_cast<uint16_t>( ( value << 8 ) | ( value >> 8 ) );
}

inline uint32_t swapBytes32( uint32_t value )
{
    // For 0x12345678 the four terms are 0x78000000, 0x00560000, 0x00003400 and 0x12, together
    // 0x78563412.
    return ( value << 24 ) | ( ( value << 8 ) & 0x00FF0000 ) | ( ( value >> 8 ) & 0x0000FF00 ) | ( value >> 24 );
}

inline void storeLE16( uint8_t* out, uint16_t value )
{
    out[0] = static_cast<uint8_t>( value );
    out[1] = static_cast<uint8_t>( value >> 8 );
}

inline void storeLE32( uint8_t* out, uint32_t value )
{
    out[0] = static_cast<uint8_t>( value );
    out[1] = static_cast<uint8_t>( value >> 8 );
    out[2] = static_cast<uint8_t>( value >> 16 );
    out[3] = static_cast<uint8_t>( value >> 24 );
}
