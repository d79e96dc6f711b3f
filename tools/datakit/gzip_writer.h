#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace datakit
{
// How deflate codes the member's blocks.
enum class DeflateBlocks
{
    CHOSEN_BY_ZLIB, // dynamic Huffman codes where they pay, as zlib decides
    STORED,         // uncompressed blocks (level 0)
    FIXED_HUFFMAN   // only the fixed Huffman codes
};

// Variations that other gzip writers make and that readers must take. The defaults give zlib's plain member.
struct GzipOptions
{
    // -1 is zlib's default level; 0 to 9 as zlib counts them.
    int level{ -1 };
    DeflateBlocks blocks{ DeflateBlocks::CHOSEN_BY_ZLIB };
    // A file name, a comment, an extra field, a modification time and a header checksum in the member's header.
    bool headerFields{ false };
    // Zero bytes after the member, as writers that align their entries leave.
    size_t zeroPadding{ 0 };
    // A second member after the padding, holding these bytes; readers take the first member only.
    std::optional<std::vector<uint8_t>> secondMember;
};

// Deflates the bytes into one gzip member. Without header fields the header carries no time stamp and no file
// name, so the same input always gives the same output. Empty only when zlib fails or the level is out of range.
std::vector<uint8_t> gzipBytes( const std::vector<uint8_t>& data, const GzipOptions& options = {} );
} // namespace datakit
