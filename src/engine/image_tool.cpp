#include "engine/image_tool.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/image.h"
#include "engine/serialize.h"

namespace
{
constexpr uint32_t MAX_PALETTE_SIZE = 256;
constexpr uint8_t IMAGE_TYPE_WITH_ALPHA = 4;
constexpr size_t LINE_ENTRY_SIZE = 8;

using Palette = std::array<uint32_t, MAX_PALETTE_SIZE>;

struct LineInfo
{
    int16_t startX;
    int16_t endX;
    uint32_t offset;
};

// Every row's span lies inside the picture, and each offset counts the span pixels of the rows above it.
bool isLineTableValid( const std::vector<LineInfo>& lines, int32_t width )
{
    uint64_t spanPixels = 0;
    for ( const LineInfo& line : lines ) {
        if ( line.offset != spanPixels || line.startX < 0 || line.endX > width || line.startX > line.endX ) {
            return false;
        }
        spanPixels += static_cast<uint64_t>( line.endX - line.startX );
    }
    return true;
}

// Palette entries as opaque pixels; indices below the transparent count are transparent.
Palette readPalette( ROStreamBuf& stream, uint32_t paletteSize, uint32_t transparentCount )
{
    Palette palette{};
    const ByteView entries = stream.getRawView( static_cast<size_t>( paletteSize ) * 3 );
    if ( entries.size != static_cast<size_t>( paletteSize ) * 3 ) {
        // Cut short: the picture fails as a read past the end does.
        stream.setFail( true );
        return palette;
    }
    const uint8_t* entry = entries.data;
    for ( uint32_t i = 0; i < paletteSize; ++i, entry += 3 ) {
        palette[i] =
            0xFF000000u | static_cast<uint32_t>( entry[2] ) << 16 | static_cast<uint32_t>( entry[1] ) << 8 | entry[0];
    }
    // Entries past the palette size stay opaque black.
    for ( uint32_t i = paletteSize; i < MAX_PALETTE_SIZE; ++i ) {
        palette[i] = 0xFF000000u;
    }
    for ( uint32_t i = 0; i < transparentCount; ++i ) {
        palette[i] = 0;
    }
    return palette;
}

// Bytes taken from the stream as one view; a byte past the view's end reads as 0, as a short block does.
struct PaddedBytes
{
    ByteView view;

    uint8_t at( uint64_t position ) const { return position < view.size ? view.data[position] : 0; }
};

// A four-bit alpha scaled to eight bits (times 17), in the alpha byte of a pixel.
constexpr std::array<uint32_t, 16> ALPHA_BYTES = []() {
    std::array<uint32_t, 16> bytes{};
    for ( uint32_t alpha = 0; alpha < 16; ++alpha ) {
        bytes[alpha] = alpha * 17u << 24;
    }
    return bytes;
}();

// The span pixels of one row from their index bytes; missing index bytes select palette entry 0.
void writeSpan( uint32_t* out, size_t count, const PaddedBytes& indices, uint64_t firstSpanPixel,
                const Palette& palette )
{
    const size_t available =
        firstSpanPixel < indices.view.size
            ? static_cast<size_t>( std::min<uint64_t>( count, indices.view.size - firstSpanPixel ) )
            : 0;
    if ( available > 0 ) {
        const uint8_t* in = indices.view.data + firstSpanPixel;
        for ( size_t i = 0; i < available; ++i ) {
            out[i] = palette[in[i]];
        }
    }
    std::fill( out + available, out + count, palette[0] );
}

// The same with each pixel's alpha from the nibbles: byte k holds the alpha of span pixel 2k in its low nibble and
// of span pixel 2k + 1 in its high nibble. The colours come from a palette whose alpha bytes are 0.
void writeSpanWithAlpha( uint32_t* out, size_t count, const PaddedBytes& indices, const PaddedBytes& nibbles,
                         uint64_t firstSpanPixel, const Palette& colors )
{
    const auto onePixel = [&]( uint64_t spanPixel ) {
        const uint8_t packed = nibbles.at( spanPixel / 2 );
        const uint32_t alpha = ( spanPixel % 2 == 0 ) ? ( packed & 0x0Fu ) : static_cast<uint32_t>( packed >> 4 );
        return colors[indices.at( spanPixel )] | ALPHA_BYTES[alpha];
    };

    uint64_t spanPixel = firstSpanPixel;
    const uint64_t end = firstSpanPixel + count;
    if ( spanPixel % 2 == 1 && spanPixel < end ) {
        *out++ = onePixel( spanPixel++ );
    }

    // Pairs of pixels whose index bytes and alpha byte are all there.
    const uint64_t presentEnd = std::min<uint64_t>( { end, indices.view.size, nibbles.view.size * 2 } );
    const uint64_t pairs = presentEnd > spanPixel ? ( presentEnd - spanPixel ) / 2 : 0;
    if ( pairs > 0 ) {
        const uint8_t* in = indices.view.data + spanPixel;
        const uint8_t* packed = nibbles.view.data + spanPixel / 2;
        for ( uint64_t pair = 0; pair < pairs; ++pair, in += 2, out += 2 ) {
            out[0] = colors[in[0]] | ALPHA_BYTES[packed[pair] & 0x0Fu];
            out[1] = colors[in[1]] | ALPHA_BYTES[packed[pair] >> 4];
        }
        spanPixel += pairs * 2;
    }

    for ( ; spanPixel < end; ++spanPixel ) {
        *out++ = onePixel( spanPixel );
    }
}

// Every row: zeros outside its span, and its span pixels. Without nibbles the palette is used as it is; with them
// its alpha bytes are replaced.
void decodeRows( const std::vector<LineInfo>& lines, const Palette& palette, const PaddedBytes& indices,
                 const PaddedBytes* nibbles, Sprite& sprite )
{
    Palette colors = palette;
    for ( uint32_t& color : colors ) {
        color &= 0x00FFFFFFu;
    }

    const int32_t width = sprite.width();
    uint32_t* row = sprite.pixels();
    uint64_t spanPixel = 0;
    for ( const LineInfo& line : lines ) {
        const size_t spanWidth = static_cast<size_t>( line.endX - line.startX );
        uint32_t* span = row + line.startX;
        std::fill( row, span, 0u );
        if ( nibbles != nullptr ) {
            writeSpanWithAlpha( span, spanWidth, indices, *nibbles, spanPixel, colors );
        } else {
            writeSpan( span, spanWidth, indices, spanPixel, palette );
        }
        std::fill( span + spanWidth, row + width, 0u );
        spanPixel += spanWidth;
        row += width;
    }
}

// The part of a picture read before its line table.
struct PaletteImageHeader
{
    Palette palette{};
    uint32_t transparentCount{ 0 };
    uint8_t imageType{ 0 };
    // Right and bottom exclusive.
    int32_t x1{ 0 };
    int32_t y1{ 0 };
    int32_t x2{ 0 };
    int32_t y2{ 0 };
};

bool readHeader( ROStreamBuf& stream, PaletteImageHeader& header, std::string& name )
{
    const uint32_t paletteSize = stream.getLE16();
    if ( paletteSize == 0 || paletteSize > MAX_PALETTE_SIZE ) {
        return false;
    }
    header.transparentCount = stream.getLE16();
    if ( header.transparentCount >= paletteSize ) {
        return false;
    }

    header.palette = readPalette( stream, paletteSize, header.transparentCount );

    const uint16_t nameLength = stream.getLE16();
    if ( nameLength > 0 ) {
        // A name cut short leaves nothing to read after it, so the header fails below.
        const ByteView nameBytes = stream.getRawView( nameLength );
        if ( nameBytes.size > 0 ) {
            name.assign( reinterpret_cast<const char*>( nameBytes.data ), nameBytes.size );
        } else {
            name.clear();
        }
    } else {
        name.clear();
    }

    header.imageType = stream.get8();
    header.x1 = static_cast<int32_t>( stream.getLE32() );
    header.y1 = static_cast<int32_t>( stream.getLE32() );
    header.x2 = static_cast<int32_t>( stream.getLE32() );
    header.y2 = static_cast<int32_t>( stream.getLE32() );

    // A header cut short reads as zeros, which must not pass for an empty picture.
    return !stream.fail();
}

bool isEmptyPicture( const PaletteImageHeader& header )
{
    return header.x1 == 0 && header.y1 == 0 && header.x2 == 0 && header.y2 == 0;
}

// The picture's size from its edges; false unless the height lies between 1 and the largest dimension and the width
// between 0 and it. A picture of width 0 has rows, each with the empty span, and no pixels.
bool findSize( const PaletteImageHeader& header, int32_t& width, int32_t& height )
{
    const int64_t wide = static_cast<int64_t>( header.x2 ) - header.x1;
    const int64_t high = static_cast<int64_t>( header.y2 ) - header.y1;
    if ( high < 1 || wide < 0 || wide > MAX_PALETTE_IMAGE_DIMENSION || high > MAX_PALETTE_IMAGE_DIMENSION ) {
        return false;
    }
    width = static_cast<int32_t>( wide );
    height = static_cast<int32_t>( high );
    return true;
}

bool readLineTable( ROStreamBuf& stream, int32_t width, int32_t height, std::vector<LineInfo>& lines )
{
    // The whole line table must be there before anything is allocated for it.
    if ( static_cast<uint64_t>( height ) * LINE_ENTRY_SIZE > stream.size() ) {
        return false;
    }

    lines.resize( static_cast<size_t>( height ) );
    for ( LineInfo& line : lines ) {
        line.startX = static_cast<int16_t>( stream.getLE16() );
        line.endX = static_cast<int16_t>( stream.getLE16() );
        line.offset = stream.getLE32();
    }
    return isLineTableValid( lines, width );
}

void readPixels( ROStreamBuf& stream, const PaletteImageHeader& header, const std::vector<LineInfo>& lines,
                 Sprite& sprite )
{
    const LineInfo& last = lines.back();
    const uint64_t totalSpanPixels = static_cast<uint64_t>( last.endX - last.startX ) + last.offset;
    // A view count of 0 means all remaining bytes: a picture without span pixels takes no index bytes.
    const PaddedBytes indices{ totalSpanPixels > 0 ? stream.getRawView( static_cast<size_t>( totalSpanPixels ) )
                                                   : ByteView{} };

    // A picture of width 0 has no pixels to write.
    const bool hasPixels = !sprite.empty();
    if ( header.imageType != IMAGE_TYPE_WITH_ALPHA ) {
        if ( hasPixels ) {
            decodeRows( lines, header.palette, indices, nullptr, sprite );
        }
        return;
    }

    // A nibble count of 0 takes all remaining bytes, as a block read of 0 does.
    const PaddedBytes nibbles{ stream.getRawView( static_cast<size_t>( ( totalSpanPixels + 1 ) / 2 ) ) };
    if ( hasPixels ) {
        decodeRows( lines, header.palette, indices, &nibbles, sprite );
    }
    if ( header.transparentCount > 0 ) {
        stream.skip( static_cast<size_t>( ( totalSpanPixels + 131 ) / 128 ) );
    }
}
} // namespace

bool readPaletteImage( ROStreamBuf& stream, Sprite& sprite, std::string& name )
{
    PixelBudget budget;
    return readPaletteImage( stream, sprite, name, budget );
}

bool readPaletteImage( ROStreamBuf& stream, Sprite& sprite, std::string& name, PixelBudget& budget )
{
    if ( stream.fail() ) {
        return false;
    }

    PaletteImageHeader header;
    if ( !readHeader( stream, header, name ) ) {
        return false;
    }
    if ( isEmptyPicture( header ) ) {
        return true;
    }

    sprite.setPosition( header.x1, header.y1 );
    int32_t width = 0;
    int32_t height = 0;
    std::vector<LineInfo> lines;
    if ( !findSize( header, width, height ) ||
         !budget.take( static_cast<uint64_t>( width ), static_cast<uint64_t>( height ) ) ||
         !readLineTable( stream, width, height, lines ) ) {
        return false;
    }

    sprite.resize( width, height );
    readPixels( stream, header, lines, sprite );
    return !stream.fail();
}
