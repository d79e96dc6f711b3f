#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datakit
{
// Writes the bytes to a file, replacing it. False on any failure.
[[nodiscard]] bool writeBinaryFile( const std::string& path, const std::vector<uint8_t>& bytes );
// Reads the whole file. False when it cannot be opened or read.
[[nodiscard]] bool readBinaryFile( const std::string& path, std::vector<uint8_t>& bytes );
} // namespace datakit
