/*
 * Serialises a font into bytes: a short header, then the size, offset and mask of each glyph in
 * turn. A field's position is marked just before the field is written, so marks and bytes stay in
 * step. Glyphs are checked as they are reached; a refused one discards the bytes, but marks
 * already added stay with the caller.
 */
#include "datakit/font_writer.h"

#include "datakit/byte_writer.h"

#include <string>

namespace
{
// The glyph count is stored in a single byte.
constexpr size_t MAX_GLYPH_COUNT = 255;
}

namespace datakit
{
std::vector<uint8_t> writeFont( uint8_t firstCode, const std::vector<Glyph>& glyphs,
                                const std::array<uint8_t, 3>& unusedBytes, FieldMarks* marks )
{
    if ( glyphs.size() > MAX_GLYPH_COUNT ) {
        return {};
    }
    ByteWriter writer;
    markField( marks, "format", writer.size() );
    writer.put16( 1 );
    markField( marks, "firstCharacter", writer.size() );
    writer.put8( firstCode );
    markField( marks, "unused", writer.size() );
    writer.putBytes( unusedBytes.data(), unusedBytes.size() );
    markField( marks, "glyphCount", writer.size() );
    writer.put8( static_cast<uint32_t>( glyphs.size() ) );
    for ( size_t i = 0; i < glyphs.size(); ++i ) {
        const Glyph& glyph = glyphs[i];
        // Negative sizes are ruled out before the product is taken, and in 64 bits it cannot
        // overflow: a glyph of 3 by 2 needs exactly 6 coverage bytes.
        if ( glyph.width < 0 || glyph.height < 0 ||
             glyph.coverage.size() != static_cast<uint64_t>( glyph.width ) * static_cast<uint64_t>( glyph.height ) ||
             ( glyph.coverage.empty() && i + 1 < glyphs.size() ) ) {
            return {};
        }
        const std::string prefix = "glyph" + std::to_string( i ) + ".";
        markField( marks, prefix + "width", writer.size() );
        writer.put32( static_cast<uint32_t>( glyph.width ) );
        markField( marks, prefix + "height", writer.size() );
        writer.put32( static_cast<uint32_t>( glyph.height ) );
        markField( marks, prefix + "x", writer.size() );
        writer.putSigned32( glyph.x );
        markField( marks, prefix + "y", writer.size() );
        writer.putSigned32( glyph.y );
        markField( marks, prefix + "coverage", writer.size() );
        writer.putBytes( glyph.coverage );
    }
    return writer.release();
}
} // namespace datakit
