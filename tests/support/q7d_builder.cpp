#include "support/q7d_builder.h"

#include <cstdio>
#include <cstdlib>

void addPaletteImage( ByteBuilder& out, const datakit::PaletteImage& image, const std::string& prefix )
{
    std::vector<uint8_t> bytes;
    datakit::FieldMarks marks;
    if ( !datakit::appendPaletteImage( image, bytes, &marks, prefix ) ) {
        // A fixture that breaks the format's rules is a fault of the test itself.
        std::fputs( "the data kit refused a test picture\n", stderr );
        std::abort();
    }
    out.marked( bytes, marks );
}

std::vector<uint8_t> imageListBytes( const std::vector<datakit::PaletteImage>& images )
{
    std::vector<uint8_t> bytes = datakit::writeImageList( images );
    if ( bytes.empty() ) {
        std::fputs( "the data kit refused a test image list\n", stderr );
        std::abort();
    }
    return bytes;
}

void appendFont( ByteBuilder& out, uint8_t firstCharacter, const std::vector<GlyphFixture>& glyphs )
{
    out.mark( "format" ).le16( 1 );
    out.mark( "firstCharacter" ).u8( firstCharacter );
    out.mark( "unused" ).bytes( { 0, 0, 0 } );
    out.mark( "glyphCount" ).u8( static_cast<uint8_t>( glyphs.size() ) );
    for ( size_t i = 0; i < glyphs.size(); ++i ) {
        const GlyphFixture& glyph = glyphs[i];
        const std::string prefix = "glyph" + std::to_string( i ) + ".";
        out.mark( prefix + "width" ).le32( glyph.width );
        out.mark( prefix + "height" ).le32( glyph.height );
        out.mark( prefix + "x" ).le32( static_cast<uint32_t>( glyph.x ) );
        out.mark( prefix + "y" ).le32( static_cast<uint32_t>( glyph.y ) );
        out.mark( prefix + "coverage" ).bytes( glyph.coverage );
    }
}

void appendBitmapRaw( ByteBuilder& out, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb )
{
    out.mark( "format" ).le16( 1 );
    out.mark( "reserved" ).le16( 0 );
    out.mark( "height" ).le32( height );
    out.mark( "width" ).le32( width );
    out.mark( "dataSize" ).le32( static_cast<uint32_t>( rgb.size() ) );
    out.mark( "pixels" ).bytes( rgb );
}

void appendRawSound( ByteBuilder& out, uint8_t channels, uint32_t sampleRate, uint16_t blockAlign,
                     const std::vector<uint8_t>& samples, uint16_t soundType )
{
    out.mark( "soundType" ).le16( soundType );
    out.mark( "unused1" ).le16( 0xBEEF );
    out.mark( "channels" ).u8( channels );
    out.mark( "sampleRate" ).le32( sampleRate );
    out.mark( "unused2" ).le32( 0xDEADBEEF );
    out.mark( "blockAlign" ).le16( blockAlign );
    out.mark( "samples" ).bytes( samples );
}

void appendEmbeddedSound( ByteBuilder& out, const std::vector<uint8_t>& audioFile )
{
    out.mark( "soundType" ).le16( 1 );
    out.mark( "unused" ).fill( 17, 0x77 );
    out.mark( "audioFile" ).bytes( audioFile );
}
