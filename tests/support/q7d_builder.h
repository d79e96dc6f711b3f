#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/byte_builder.h"

// Writers of ".q7d" entry bytes for decoder tests. Each field is marked in the builder under its name with the
// given prefix, so that tests can cut an entry at every field.

struct PaletteSpan
{
    int16_t startX;
    int16_t endX;
};

struct PaletteImageFixture
{
    uint16_t paletteSize{ 0 };
    uint16_t transparentCount{ 0 };
    // Written as it stands: normally 3 bytes (red, green, blue) per palette entry.
    std::vector<uint8_t> palette;
    std::string name;
    uint8_t imageType{ 0 };
    int32_t x1{ 0 };
    int32_t y1{ 0 };
    int32_t x2{ 0 };
    int32_t y2{ 0 };
    // One span per row.
    std::vector<PaletteSpan> spans;
    // The line-table offsets; when empty, the running count of span pixels.
    std::vector<uint32_t> offsets;
    std::vector<uint8_t> indices;
    std::vector<uint8_t> alpha;
    std::vector<uint8_t> skippedBlock;
};

void appendPaletteImage( ByteBuilder& out, const PaletteImageFixture& image, const std::string& prefix = "" );
std::vector<uint8_t> imageListBytes( const std::vector<PaletteImageFixture>& images );

struct GlyphFixture
{
    uint32_t width{ 0 };
    uint32_t height{ 0 };
    int32_t x{ 0 };
    int32_t y{ 0 };
    std::vector<uint8_t> coverage;
};

void appendFont( ByteBuilder& out, uint8_t firstCharacter, const std::vector<GlyphFixture>& glyphs );

// Red, green, blue per pixel; the data size field is the number of those bytes.
void appendBitmapRaw( ByteBuilder& out, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb );

void appendRawSound( ByteBuilder& out, uint8_t channels, uint32_t sampleRate, uint16_t blockAlign,
                     const std::vector<uint8_t>& samples, uint16_t soundType = 0 );
void appendEmbeddedSound( ByteBuilder& out, const std::vector<uint8_t>& audioFile );
