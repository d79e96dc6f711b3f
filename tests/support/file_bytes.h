#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes the bytes as the whole file; false when it cannot be written.
bool writeFileBytes( const std::string& path, const std::vector<uint8_t>& bytes );
// The whole file; empty when it cannot be read.
std::vector<uint8_t> readFileBytes( const std::string& path );
