#include "datakit/picture_writer.h"

#include <limits>

#include "datakit/byte_writer.h"

namespace
{
constexpr size_t MAX_PALETTE_SIZE = 256;
constexpr uint8_t ALPHA_MAX = 15;

bool isEmptyImage( const datakit::PaletteImage& image )
{
    return image.x == 0 && image.y == 0 && image.width == 0 && image.height == 0;
}

// Number of span pixels, or -1 when a span or the row count breaks the format's rules.
int64_t countSpanPixels( const datakit::PaletteImage& image )
{
    // The right and bottom edges are stored as signed 32-bit values too.
    const int64_t right = static_cast<int64_t>( image.x ) + image.width;
    const int64_t bottom = static_cast<int64_t>( image.y ) + image.height;
    if ( image.height < 1 || image.width < 0 || static_cast<int64_t>( image.rows.size() ) != image.height ||
         image.width > std::numeric_limits<int16_t>::max() || right > std::numeric_limits<int32_t>::max() ||
         bottom > std::numeric_limits<int32_t>::max() ) {
        return -1;
    }
    int64_t total = 0;
    for ( const datakit::RowSpan& span : image.rows ) {
        if ( span.startX < 0 || span.endX > image.width || span.startX > span.endX ) {
            return -1;
        }
        total += span.endX - span.startX;
    }
    return total;
}

// The palette holds 1 to 256 entries, more than the transparent count, and the name fits its 16-bit length.
bool isHeaderValid( const datakit::PaletteImage& image )
{
    return !image.palette.empty() && image.palette.size() <= MAX_PALETTE_SIZE &&
           image.transparentCount < image.palette.size() && image.name.size() <= std::numeric_limits<uint16_t>::max();
}

// One index (and for the alpha type one alpha step of at most 15) per span pixel; -1 when the spans or the pixels
// break a rule, else the number of span pixels.
int64_t countValidPixels( const datakit::PaletteImage& image )
{
    const int64_t total = countSpanPixels( image );
    const bool hasAlpha = image.imageType == datakit::PaletteImageType::ALPHA;
    if ( total < 0 || static_cast<int64_t>( image.indices.size() ) != total ||
         ( hasAlpha && static_cast<int64_t>( image.alpha.size() ) != total ) ||
         total > std::numeric_limits<int32_t>::max() ) {
        return -1;
    }
    for ( const uint8_t value : image.alpha ) {
        if ( value > ALPHA_MAX ) {
            return -1;
        }
    }
    return total;
}
// Where an image's index bytes start, counted from the image's first byte; its whole size for the empty image.
size_t pixelBlocksOffset( const datakit::PaletteImage& image )
{
    const size_t header = 2 + 2 + 3 * image.palette.size() + 2 + image.name.size() + 1 + 16;
    return isEmptyImage( image ) ? header : header + 8 * image.rows.size();
}
} // namespace

namespace datakit
{
std::vector<uint8_t> writeBitmapRaw( const RgbPicture& picture, FieldMarks* marks )
{
    if ( picture.width <= 0 || picture.height <= 0 ) {
        return {};
    }
    const uint64_t pixelSize = 3ull * static_cast<uint64_t>( picture.width ) * static_cast<uint64_t>( picture.height );
    const uint64_t dataSize = pixelSize + picture.extraBytes.size();
    if ( pixelSize != picture.pixels.size() || dataSize > std::numeric_limits<uint32_t>::max() ) {
        return {};
    }
    ByteWriter writer;
    markField( marks, "format", writer.size() );
    writer.put16( 1 );
    markField( marks, "reserved", writer.size() );
    writer.put16( 0 );
    markField( marks, "height", writer.size() );
    writer.put32( static_cast<uint32_t>( picture.height ) );
    markField( marks, "width", writer.size() );
    writer.put32( static_cast<uint32_t>( picture.width ) );
    markField( marks, "dataSize", writer.size() );
    writer.put32( static_cast<uint32_t>( dataSize ) );
    markField( marks, "pixels", writer.size() );
    writer.putBytes( picture.pixels );
    writer.putBytes( picture.extraBytes );
    return writer.release();
}

bool appendPaletteImage( const PaletteImage& image, std::vector<uint8_t>& bytes, FieldMarks* marks,
                         const std::string& prefix )
{
    if ( !isHeaderValid( image ) ) {
        return false;
    }
    const bool isEmpty = isEmptyImage( image );
    const int64_t total = isEmpty ? 0 : countValidPixels( image );
    if ( total < 0 ) {
        return false;
    }

    ByteWriter writer;
    FieldMarks imageMarks;
    const auto mark = [&]( const char* field ) {
        imageMarks.emplace_back( prefix + field, bytes.size() + writer.size() );
    };
    mark( "paletteSize" );
    writer.put16( static_cast<uint32_t>( image.palette.size() ) );
    mark( "transparentCount" );
    writer.put16( image.transparentCount );
    mark( "palette" );
    for ( const std::array<uint8_t, 3>& entry : image.palette ) {
        writer.putBytes( entry.data(), entry.size() );
    }
    mark( "nameLength" );
    writer.put16( static_cast<uint32_t>( image.name.size() ) );
    mark( "name" );
    writer.putText( image.name );
    mark( "imageType" );
    writer.put8( static_cast<uint8_t>( image.imageType ) );

    // The empty image stores all four edges 0 and nothing after them.
    mark( "x1" );
    writer.putSigned32( isEmpty ? 0 : image.x );
    mark( "y1" );
    writer.putSigned32( isEmpty ? 0 : image.y );
    mark( "x2" );
    writer.putSigned32( isEmpty ? 0 : image.x + image.width );
    mark( "y2" );
    writer.putSigned32( isEmpty ? 0 : image.y + image.height );

    if ( !isEmpty ) {
        // Each row's offset is the running count of span pixels before it.
        mark( "lineTable" );
        uint32_t offset = 0;
        for ( const RowSpan& span : image.rows ) {
            writer.put16( static_cast<uint16_t>( span.startX ) );
            writer.put16( static_cast<uint16_t>( span.endX ) );
            writer.put32( offset );
            offset += static_cast<uint32_t>( span.endX - span.startX );
        }
        mark( "indices" );
        writer.putBytes( image.indices );

        if ( image.imageType == PaletteImageType::ALPHA ) {
            // Two span pixels per byte: the first in the low nibble, the second in the high nibble.
            mark( "alpha" );
            for ( size_t i = 0; i < image.alpha.size(); i += 2 ) {
                const uint8_t high = i + 1 < image.alpha.size() ? image.alpha[i + 1] : 0;
                writer.put8( image.alpha[i] | ( high << 4 ) );
            }
            if ( image.transparentCount > 0 ) {
                // A block the engine skips; its content has no meaning for it.
                mark( "skippedBlock" );
                writer.putZeros( static_cast<size_t>( ( total + 131 ) / 128 ) );
            }
        }
    }

    bytes.insert( bytes.end(), writer.bytes().begin(), writer.bytes().end() );
    if ( marks != nullptr ) {
        marks->insert( marks->end(), imageMarks.begin(), imageMarks.end() );
    }
    return true;
}

std::vector<uint8_t> writeImageList( const std::vector<PaletteImage>& images, const ImageListOptions& options )
{
    if ( images.empty() || images.size() > std::numeric_limits<uint16_t>::max() ) {
        return {};
    }
    std::vector<uint8_t> bytes = { static_cast<uint8_t>( images.size() ), static_cast<uint8_t>( images.size() >> 8 ) };
    size_t lastImageBlocks = 0;
    for ( size_t i = 0; i < images.size(); ++i ) {
        const PaletteImage& image = images[i];
        // Readers take an alpha block of no bytes as all the bytes left: such an image can only end the list.
        if ( i + 1 < images.size() && image.imageType == PaletteImageType::ALPHA && !isEmptyImage( image ) &&
             countSpanPixels( image ) == 0 ) {
            return {};
        }
        const size_t imageStart = bytes.size();
        if ( !appendPaletteImage( image, bytes ) ) {
            return {};
        }
        lastImageBlocks = imageStart + pixelBlocksOffset( image );
    }
    if ( options.cutTrailingZeros ) {
        size_t end = bytes.size();
        while ( end > lastImageBlocks && bytes[end - 1] == 0 ) {
            --end;
        }
        bytes.resize( end );
    }
    bytes.insert( bytes.end(), options.extraBytes.begin(), options.extraBytes.end() );
    return bytes;
}
} // namespace datakit
