/*
 * Turns the data kit's writers into fixtures for decoder tests. Most functions have the kit write
 * an entry along with its field marks and wrap both in a ByteBuilder; the image list comes back as
 * plain bytes without marks. A refusal by the kit ends the whole test program, so callers need not
 * check for failure.
 */
#include "support/q7d_builder.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// A fixture that breaks the format's rules is a fault of the test itself.
void refused( const char* what )
{
    // The message goes out before abort, which would otherwise leave no hint of which fixture was
    // at fault.
    std::fprintf( stderr, "the data kit refused a test %s\n", what );
    std::abort();
}

ByteBuilder markedEntry( const std::vector<uint8_t>& bytes, const datakit::FieldMarks& marks, const char* what )
{
    // The writers passed through here signal refusal by an empty result, so emptiness is the only
    // error test.
    if ( bytes.empty() ) {
        refused( what );
    }
    return ByteBuilder().marked( bytes, marks );
}
} // namespace

void addPaletteImage( ByteBuilder& out, const datakit::PaletteImage& image, const std::string& prefix )
{
    // The picture is written into an empty vector of its own, so bytes and marks describe just
    // this picture, whatever `out` already holds.
    std::vector<uint8_t> bytes;
    datakit::FieldMarks marks;
    // Unlike the entry writers, this one reports refusal through its return value.
    if ( !datakit::appendPaletteImage( image, bytes, &marks, prefix ) ) {
        refused( "picture" );
    }
    out.marked( bytes, marks );
}

std::vector<uint8_t> imageListBytes( const std::vector<datakit::PaletteImage>& images )
{
    std::vector<uint8_t> bytes = datakit::writeImageList( images );
    if ( bytes.empty() ) {
        refused( "image list" );
    }
    return bytes;
}

ByteBuilder fontBytes( uint8_t firstCode, const std::vector<datakit::Glyph>& glyphs )
{
    datakit::FieldMarks marks;
    // The marks are filled by the writer in the same call that passes them on. This works in
    // either order of argument evaluation because markedEntry takes them by reference and reads
    // them only in its body; by value, they could be copied while still empty.
    return markedEntry( datakit::writeFont( firstCode, glyphs, {}, &marks ), marks, "font" );
}

ByteBuilder bitmapRawBytes( int32_t width, int32_t height, const std::vector<uint8_t>& rgb )
{
    datakit::RgbPicture picture;
    picture.width = width;
    picture.height = height;
    // Three bytes belong to each pixel, so a picture of 2 by 1 needs 6 bytes.
    picture.pixels = rgb;
    datakit::FieldMarks marks;
    return markedEntry( datakit::writeBitmapRaw( picture, &marks ), marks, "raw bitmap" );
}

ByteBuilder rawSoundBytes( const datakit::RawSound& sound )
{
    datakit::FieldMarks marks;
    return markedEntry( datakit::writeRawSound( sound, &marks ), marks, "raw sound" );
}

ByteBuilder embeddedSoundBytes( const std::vector<uint8_t>& audioFile )
{
    datakit::FieldMarks marks;
    // Every embedded sound built here gets the same second argument; a test that needs another
    // value has to change the bytes afterwards.
    return markedEntry( datakit::writeEmbeddedSound( audioFile, 0x77, &marks ), marks, "embedded sound" );
}
