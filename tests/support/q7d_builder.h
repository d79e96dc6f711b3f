#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datakit/font_writer.h"
#include "datakit/picture_writer.h"
#include "datakit/sound_writer.h"
#include "support/byte_builder.h"

// Writers of ".q7d" entry bytes for decoder tests. Each field is marked in the builder under its name with the
// given prefix, so that tests can cut or change an entry at every field.

// The data kit's palette image appended to the builder, its fields marked under the prefix (the names of
// datakit::appendPaletteImage). A test that needs a picture the kit does not write changes these bytes at the marks.
void addPaletteImage( ByteBuilder& out, const datakit::PaletteImage& image, const std::string& prefix = "" );
// The kit's image list of the pictures.
std::vector<uint8_t> imageListBytes( const std::vector<datakit::PaletteImage>& images );

// The kit's entries with their fields marked (the names of the kit's writers).
ByteBuilder fontBytes( uint8_t firstCode, const std::vector<datakit::Glyph>& glyphs );
// Red, green, blue per pixel.
ByteBuilder bitmapRawBytes( int32_t width, int32_t height, const std::vector<uint8_t>& rgb );
ByteBuilder rawSoundBytes( const datakit::RawSound& sound );
ByteBuilder embeddedSoundBytes( const std::vector<uint8_t>& audioFile );
