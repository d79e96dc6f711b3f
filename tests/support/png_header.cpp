/*
 * Reads a PNG's size, bit depth and colour type from fixed offsets near its start, without
 * decoding pixels. The whole file is loaded first, and one condition checks length, signature and
 * header chunk before a field is taken.
 */
#include "support/png_header.h"

#include <cstring>
#include <vector>

#include "support/file_bytes.h"

namespace
{
uint32_t readBigEndian32( const std::vector<uint8_t>& bytes, size_t at )
{
    // Each byte is widened before its shift, because a uint8_t promotes to signed int. The bytes
    // 00 00 01 00 give 256.
    return ( static_cast<uint32_t>( bytes[at] ) << 24 ) | ( static_cast<uint32_t>( bytes[at + 1] ) << 16 ) |
           ( static_cast<uint32_t>( bytes[at + 2] ) << 8 ) | static_cast<uint32_t>( bytes[at + 3] );
}
} // namespace

std::optional<PngHeader> readPngHeader( const std::string& path )
{
    static const uint8_t signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    // The 33 bytes required below are signature (8), chunk length (4), type (4), data (13) and
    // checksum (4). The size is tested first, so the later reads stay inside the buffer; the
    // checksum is not compared.
    const std::vector<uint8_t> bytes = readFileBytes( path );
    // The signature, then the header chunk: its length (13), "IHDR", width, height, bit depth, colour type, ...
    if ( bytes.size() < 33 || std::memcmp( bytes.data(), signature, sizeof( signature ) ) != 0 ||
         readBigEndian32( bytes, 8 ) != 13 || std::memcmp( bytes.data() + 12, "IHDR", 4 ) != 0 ) {
        return std::nullopt;
    }
    PngHeader header;
    header.width = readBigEndian32( bytes, 16 );
    header.height = readBigEndian32( bytes, 20 );
    header.bitDepth = bytes[24];
    header.colorType = bytes[25];
    return header;
}
