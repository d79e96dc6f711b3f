#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datakit
{
// Writes width x height pixels of four bytes (red, green, blue, alpha) as an 8-bit RGBA PNG file.
// False when the sizes do not match the pixels or the file cannot be written.
[[nodiscard]] bool writePngFile( const std::string& path, int32_t width, int32_t height,
                                 const std::vector<uint8_t>& rgba );
} // namespace datakit
