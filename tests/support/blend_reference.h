#pragma once

#include <cstdint>

// The blend written out one channel at a time, as the tests expect it: each colour byte is
// (source x alpha + target x (255 - alpha)) / 255, truncated; the result is opaque; a transparent source pixel
// leaves the target pixel as it is, alpha included.
inline uint32_t referenceBlend( const uint32_t source, const uint32_t target )
{
    const uint32_t alpha = source >> 24;
    if ( alpha == 0 ) {
        return target;
    }
    uint32_t result = 0xFF000000u;
    for ( int shift = 0; shift < 24; shift += 8 ) {
        const uint32_t channel =
            ( ( ( source >> shift ) & 0xFF ) * alpha + ( ( target >> shift ) & 0xFF ) * ( 255 - alpha ) ) / 255;
        result |= channel << shift;
    }
    return result;
}
