#include "datakit/font_writer.h"

#include "datakit/byte_writer.h"

namespace
{
constexpr size_t MAX_GLYPH_COUNT = 255;
}

namespace datakit
{
std::vector<uint8_t> writeFont( uint8_t firstCode, const std::vector<Glyph>& glyphs,
                                const std::array<uint8_t, 3>& unusedBytes )
{
    if ( glyphs.size() > MAX_GLYPH_COUNT ) {
        return {};
    }
    ByteWriter writer;
    writer.put16( 1 ); // format
    writer.put8( firstCode );
    writer.putBytes( unusedBytes.data(), unusedBytes.size() );
    writer.put8( static_cast<uint32_t>( glyphs.size() ) );
    for ( size_t i = 0; i < glyphs.size(); ++i ) {
        const Glyph& glyph = glyphs[i];
        if ( glyph.width < 0 || glyph.height < 0 ||
             glyph.coverage.size() != static_cast<uint64_t>( glyph.width ) * static_cast<uint64_t>( glyph.height ) ||
             ( glyph.coverage.empty() && i + 1 < glyphs.size() ) ) {
            return {};
        }
        writer.put32( static_cast<uint32_t>( glyph.width ) );
        writer.put32( static_cast<uint32_t>( glyph.height ) );
        writer.putSigned32( glyph.x );
        writer.putSigned32( glyph.y );
        writer.putBytes( glyph.coverage );
    }
    return writer.release();
}
} // namespace datakit
