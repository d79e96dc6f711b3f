#include "engine/checksum.h"

#include <algorithm>
#include <limits>

#include <zlib.h>

uint32_t calculateCRC32( const uint8_t* data, size_t length )
{
    // zlib takes the length as a 32-bit count, so longer blocks go in pieces.
    uLong crc = crc32( 0L, Z_NULL, 0 );
    while ( length > 0 ) {
        const uInt piece = static_cast<uInt>( std::min<size_t>( length, std::numeric_limits<uInt>::max() ) );
        crc = crc32( crc, data, piece );
        data += piece;
        length -= piece;
    }
    return static_cast<uint32_t>( crc );
}
