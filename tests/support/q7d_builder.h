#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datakit/picture_writer.h"
#include "support/byte_builder.h"

// Writers of ".q7d" entry bytes for decoder tests. Each field is marked in the builder under its name with the
// given prefix, so that tests can cut or change an entry at every field.

// The data kit's palette image appended to the builder, its fields marked under the prefix (the names of
// datakit::appendPaletteImage). A test that needs a picture the kit does not write changes these bytes at the marks.
void addPaletteImage( ByteBuilder& out, const datakit::PaletteImage& image, const std::string& prefix = "" );
// The kit's image list of the pictures.
std::vector<uint8_t> imageListBytes( const std::vector<datakit::PaletteImage>& images );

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
