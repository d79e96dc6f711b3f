#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the header chunk of a PNG file says.
struct PngHeader
{
    uint32_t width{ 0 };
    uint32_t height{ 0 };
    uint8_t bitDepth{ 0 };
    uint8_t colorType{ 0 }; // 6: red, green, blue and alpha
};

// The header of the PNG file; nothing when the file cannot be read or does not start with the PNG signature and
// a header chunk.
std::optional<PngHeader> readPngHeader( const std::string& path );
