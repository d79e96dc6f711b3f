#include "support/q7d_builder.h"

void appendPaletteImage( ByteBuilder& out, const PaletteImageFixture& image, const std::string& prefix )
{
    out.mark( prefix + "paletteSize" ).le16( image.paletteSize );
    out.mark( prefix + "transparentCount" ).le16( image.transparentCount );
    out.mark( prefix + "palette" ).bytes( image.palette );
    out.mark( prefix + "nameLength" ).le16( static_cast<uint16_t>( image.name.size() ) );
    out.mark( prefix + "name" ).text( image.name );
    out.mark( prefix + "imageType" ).u8( image.imageType );
    out.mark( prefix + "x1" ).le32( static_cast<uint32_t>( image.x1 ) );
    out.mark( prefix + "y1" ).le32( static_cast<uint32_t>( image.y1 ) );
    out.mark( prefix + "x2" ).le32( static_cast<uint32_t>( image.x2 ) );
    out.mark( prefix + "y2" ).le32( static_cast<uint32_t>( image.y2 ) );

    out.mark( prefix + "lineTable" );
    uint32_t running = 0;
    for ( size_t row = 0; row < image.spans.size(); ++row ) {
        const PaletteSpan& span = image.spans[row];
        const uint32_t offset = image.offsets.empty() ? running : image.offsets.at( row );
        out.le16( static_cast<uint16_t>( span.startX ) ).le16( static_cast<uint16_t>( span.endX ) ).le32( offset );
        running += static_cast<uint32_t>( span.endX - span.startX );
    }

    out.mark( prefix + "indices" ).bytes( image.indices );
    out.mark( prefix + "alpha" ).bytes( image.alpha );
    out.mark( prefix + "skippedBlock" ).bytes( image.skippedBlock );
}

std::vector<uint8_t> imageListBytes( const std::vector<PaletteImageFixture>& images )
{
    ByteBuilder out;
    out.le16( static_cast<uint16_t>( images.size() ) );
    for ( const PaletteImageFixture& image : images ) {
        appendPaletteImage( out, image );
    }
    return out.data();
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
