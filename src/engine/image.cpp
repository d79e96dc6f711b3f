/*
 * Stores 32-bit and palette images and moves rectangles of pixels between them. Copies and blits
 * clip the request against both images first, then walk the remaining rows with a row operation,
 * so the operations themselves do no bounds checks. The overloads taking points, sizes and
 * rectangles only unpack their arguments for the version with plain integers. Cropping and region
 * backups are built on the same copy, and copy assignment goes through the virtual resize so that
 * a subclass can decide about its size.
 */
#include "engine/image.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/pixel_blend.h"

namespace
{
// A rectangle shared by a source and a target image, both corners inside their images after clipping.
struct TransferArea
{
    // Held in 64 bits so that corner plus length cannot overflow for 32-bit arguments.
    int64_t inX;
    int64_t inY;
    int64_t outX;
    int64_t outY;
    int64_t width;
    int64_t height;
};

// Clips one axis of a transfer: the target span to the target, moving the source start along, then to the source.
// A negative source corner is refused rather than clipped. False when nothing is left.
bool clipTransferAxis( int64_t& inPos, int64_t& outPos, int64_t& length, const int64_t inLength,
                       const int64_t outLength )
{
    if ( inPos < 0 ) {
        return false;
    }
    // The source start moves by as much as the target start was pushed in. Source 0, target -3,
    // length 10 becomes source 3, target 0, length 7; a source 8 long then cuts the length to 5.
    // The second clip cannot move the source start, which is already 0 or more, so both starts
    // stay matched.
    const int64_t requestedOutPos = outPos;
    clipSpan( outPos, length, outLength );
    inPos += outPos - requestedOutPos;
    clipSpan( inPos, length, inLength );
    return length > 0;
}

// On false the area may be half clipped, as the vertical axis is skipped once the horizontal one
// fails; callers must drop it.
bool clipTransfer( const Image& in, const Image& out, TransferArea& area )
{
    if ( in.empty() || out.empty() ) {
        return false;
    }

    return clipTransferAxis( area.inX, area.outX, area.width, in.width(), out.width() ) &&
           clipTransferAxis( area.inY, area.outY, area.height, in.height(), out.height() );
}

// Calls the operation with the start of each row of the clipped area in both images and the area's width.
template <typename RowOperation>
void forEachRow( const Image& in, Image& out, const TransferArea& area, RowOperation operation )
{
    // Each step is a full image width rather than the area's width, because rows lie one after
    // another without gaps. The two images may have different widths.
    const int64_t inWidth = in.width();
    const int64_t outWidth = out.width();
    const uint32_t* source = in.pixels() + area.inY * inWidth + area.inX;
    uint32_t* target = out.pixels() + area.outY * outWidth + area.outX;
    for ( int64_t row = 0; row < area.height; ++row ) {
        operation( source, target, static_cast<size_t>( area.width ) );
        source += inWidth;
        target += outWidth;
    }
}

// The rectangle clipped to the image; false when nothing is left.
bool clipToImage( const Image& image, int64_t& x, int64_t& y, int64_t& width, int64_t& height )
{
    // Both axes are clipped before the test, so even on false the four values have been changed.
    clipSpan( x, width, image.width() );
    clipSpan( y, height, image.height() );
    return width > 0 && height > 0;
}
} // namespace

Image::Image( const int32_t width, const int32_t height )
{
    Image::resize( width, height );
}

Image::Image( const Image& image )
{
    // Works on the buffer directly, since a virtual resize would not reach a subclass during
    // construction.
    _buffer.resize( image.width(), image.height() );
    _buffer.copyElements( image._buffer );
}

Image::Image( Image&& image ) noexcept : _buffer( std::move( image._buffer ) ) {}

Image& Image::operator=( const Image& image )
{
    // Assigning an image to itself has nothing to copy.
    if ( this == &image ) {
        return *this;
    }

    // An empty source clears the buffer without asking the virtual resize.
    if ( image.empty() ) {
        clear();
        return *this;
    }

    // Through the virtual slot: an image that refuses to change its size (the display) keeps its pixels.
    resize( image.width(), image.height() );
    // The elements are copied only if the resize took effect, because both buffers must have the
    // same size.
    if ( width() == image.width() && height() == image.height() ) {
        _buffer.copyElements( image._buffer );
    }

    return *this;
}

Image& Image::operator=( Image&& image ) noexcept
{
    // The buffer changes hands without a call to resize, unlike in copy assignment.
    _buffer = std::move( image._buffer );
    return *this;
}

void Image::resize( const int32_t width, const int32_t height )
{
    // Left uninitialised: every caller overwrites the whole image.
    _buffer.resize( width, height );
}

void Image::reset()
{
    fill( 0 );
}

void Image::fill( const uint32_t value )
{
    _buffer.fill( value );
}

void Image::clear()
{
    _buffer.clear();
}

Sprite::Sprite( const int32_t width, const int32_t height, const int32_t x, const int32_t y )
    : Image( width, height ), _x( x ), _y( y )
{}

Sprite::Sprite( const Image& image, const int32_t x, const int32_t y ) : Image( image ), _x( x ), _y( y ) {}

Sprite::Sprite( Image&& image, const int32_t x, const int32_t y ) : Image( std::move( image ) ), _x( x ), _y( y ) {}

void Sprite::setPosition( const int32_t x, const int32_t y )
{
    _x = x;
    _y = y;
}

PackedImage::PackedImage( const int32_t width, const int32_t height )
{
    PackedImage::resize( width, height );
}

PackedImage::PackedImage( const PackedImage& image ) : _palette( image._palette )
{
    _buffer.resize( image.width(), image.height() );
    _buffer.copyElements( image._buffer );
}

// The palette is a plain array, so moving copies it: the source loses its pixels but keeps its
// colours.
PackedImage::PackedImage( PackedImage&& image ) noexcept
    : _buffer( std::move( image._buffer ) ), _palette( image._palette )
{}

PackedImage& PackedImage::operator=( const PackedImage& image )
{
    if ( this == &image ) {
        return *this;
    }

    // Taken before the empty check, so an image without pixels still passes on its palette.
    _palette = image._palette;

    if ( image.empty() ) {
        _buffer.clear();
        return *this;
    }

    resize( image.width(), image.height() );
    // As in Image, a subclass may refuse the new size; it then has the new palette with its old
    // pixels.
    if ( width() == image.width() && height() == image.height() ) {
        _buffer.copyElements( image._buffer );
    }

    return *this;
}

PackedImage& PackedImage::operator=( PackedImage&& image ) noexcept
{
    if ( this != &image ) {
        _buffer = std::move( image._buffer );
        _palette = image._palette;
    }
    return *this;
}

void PackedImage::resize( const int32_t width, const int32_t height )
{
    _buffer.resize( width, height );
}

void PackedImage::reset()
{
    fill( 0 );
}

// The value is a palette index, so the colour it shows depends on the palette.
void PackedImage::fill( const uint8_t index )
{
    _buffer.fill( index );
}

RegionBackup::RegionBackup( Image& target ) : RegionBackup( target, 0, 0, target.width(), target.height() ) {}

RegionBackup::RegionBackup( Image& target, const int32_t x, const int32_t y, const int32_t width, const int32_t height )
    : _target( target )
{
    update( x, y, width, height );
}

RegionBackup::RegionBackup( Image& target, const Rect& roi )
    : RegionBackup( target, roi.x, roi.y, roi.width, roi.height )
{}

void RegionBackup::update( const int32_t x, const int32_t y, const int32_t width, const int32_t height )
{
    // A fresh backup counts as not yet restored, even when the object is used again after restore.
    _isRestored = false;

    int64_t left = x;
    int64_t top = y;
    int64_t clippedWidth = width;
    int64_t clippedHeight = height;
    // Clipping moves a negative corner to 0 and shortens the span: x -4 with width 10 saves 6
    // pixels from x 0. The position kept is the clipped one, so restore writes to where the pixels
    // came from.
    clipSpan( left, clippedWidth, _target.width() );
    clipSpan( top, clippedHeight, _target.height() );

    // A rectangle that starts outside the target keeps nothing of its corner either.
    if ( left >= _target.width() || top >= _target.height() ) {
        left = 0;
        top = 0;
        clippedWidth = 0;
        clippedHeight = 0;
    }

    _x = static_cast<int32_t>( left );
    _y = static_cast<int32_t>( top );
    _width = static_cast<int32_t>( clippedWidth );
    _height = static_cast<int32_t>( clippedHeight );

    // A rectangle with no area leaves the copy without pixels, and the call below then returns at
    // once.
    _copy.resize( _width, _height );
    copy( _target, _x, _y, _copy, 0, 0, _width, _height );
}

void RegionBackup::restore()
{
    // Only records that restore was called; the saved pixels stay, so it can be called again until
    // the next update.
    _isRestored = true;
    // The copy holds just the rectangle, so reading starts at its own (0, 0). The target is
    // clipped again, in case its size has changed since the backup.
    copy( _copy, 0, 0, _target, _x, _y, _width, _height );
}

void copy( const Image& in, const int32_t inX, const int32_t inY, Image& out, const int32_t outX, const int32_t outY,
           const int32_t width, const int32_t height )
{
    TransferArea area{ inX, inY, outX, outY, width, height };
    if ( !clipTransfer( in, out, area ) ) {
        return;
    }

    // When the area covers both images completely, the sizes are equal, so assignment can copy the
    // buffer as a whole without reallocating.
    if ( area.inX == 0 && area.inY == 0 && area.outX == 0 && area.outY == 0 && area.width == in.width() &&
         area.height == in.height() && area.width == out.width() && area.height == out.height() ) {
        copy( in, out );
        return;
    }

    forEachRow( in, out, area, []( const uint32_t* source, uint32_t* target, const size_t count ) {
        // memmove: a careless copy within one image must not become undefined behaviour.
        std::memmove( target, source, count * sizeof( uint32_t ) );
    } );
}

void copy( const Image& in, const Point& inPos, Image& out, const Point& outPos, const Size& size )
{
    copy( in, inPos.x, inPos.y, out, outPos.x, outPos.y, size.width, size.height );
}

void copy( const Image& in, const Rect& inRoi, Image& out, const Point& outPos )
{
    copy( in, inRoi.x, inRoi.y, out, outPos.x, outPos.y, inRoi.width, inRoi.height );
}

void copy( const Image& in, const Point& inPos, Image& out, const Rect& outRoi )
{
    copy( in, inPos.x, inPos.y, out, outRoi.x, outRoi.y, outRoi.width, outRoi.height );
}

void copy( const Image& in, Image& out )
{
    // The assignment is the one of Image, so a Sprite passed as out gets new pixels but keeps its
    // position.
    if ( &in != &out ) {
        out = in;
    }
}

void blit( const Image& in, const int32_t inX, const int32_t inY, Image& out, const int32_t outX, const int32_t outY,
           const int32_t width, const int32_t height )
{
    TransferArea area{ inX, inY, outX, outY, width, height };
    if ( !clipTransfer( in, out, area ) ) {
        return;
    }

    // blendPixels gets the source row, the target row and the pixel count, already clipped.
    forEachRow( in, out, area, blendPixels );
}

void blit( const Image& in, const Point& inPos, Image& out, const Point& outPos, const Size& size )
{
    blit( in, inPos.x, inPos.y, out, outPos.x, outPos.y, size.width, size.height );
}

void blit( const Image& in, const Rect& inRoi, Image& out, const Point& outPos )
{
    blit( in, inRoi.x, inRoi.y, out, outPos.x, outPos.y, inRoi.width, inRoi.height );
}

void blit( const Image& in, const Point& inPos, Image& out, const Rect& outRoi )
{
    blit( in, inPos.x, inPos.y, out, outRoi.x, outRoi.y, outRoi.width, outRoi.height );
}

void blit( const Image& in, Image& out, const int32_t outX, const int32_t outY )
{
    // The whole source is requested; a negative target corner cuts off its left or top part.
    blit( in, 0, 0, out, outX, outY, in.width(), in.height() );
}

void blit( const Image& in, Image& out, const Point& outPos )
{
    blit( in, out, outPos.x, outPos.y );
}

void fill( Image& image, const int32_t x, const int32_t y, const int32_t width, const int32_t height,
           const uint32_t value )
{
    int64_t left = x;
    int64_t top = y;
    int64_t areaWidth = width;
    int64_t areaHeight = height;
    if ( image.empty() || !clipToImage( image, left, top, areaWidth, areaHeight ) ) {
        return;
    }

    const int64_t imageWidth = image.width();
    const int64_t imageHeight = image.height();

    // The full image needs no row stepping.
    if ( areaWidth == imageWidth && areaHeight == imageHeight ) {
        image.fill( value );
        return;
    }

    // The first pixel is top rows down and left pixels in: in an image 100 wide, top 2 and left 5
    // start at index 205.
    uint32_t* target = image.pixels() + top * imageWidth + left;
    for ( int64_t row = 0; row < areaHeight; ++row ) {
        // Writes only the area's width and then steps a full row, so pixels beside the rectangle
        // stay untouched.
        std::fill_n( target, areaWidth, value );
        target += imageWidth;
    }
}

void fill( Image& image, const Point& pos, const Size& size, const uint32_t value )
{
    fill( image, pos.x, pos.y, size.width, size.height, value );
}

void fill( Image& image, const Rect& roi, const uint32_t value )
{
    fill( image, roi.x, roi.y, roi.width, roi.height, value );
}

Sprite crop( const Image& image, const int32_t x, const int32_t y, const int32_t width, const int32_t height )
{
    // Sizes of 0 or less end here, so the edge tests below deal with positive lengths only.
    if ( image.empty() || width <= 0 || height <= 0 ) {
        return {};
    }

    // Wholly before the image or starting past its far edge: nothing. Starting exactly on the far edge gives a
    // sprite without pixels at that corner.
    int64_t left = x;
    int64_t top = y;
    int64_t areaWidth = width;
    int64_t areaHeight = height;
    // For an image 10 wide and a width of 5: x -5 ends at 0 and gives the default sprite, x -3
    // keeps 2 pixels at x 0, x 10 passes and gives width 0 at x 10, and x 11 gives the default
    // sprite again.
    if ( left + areaWidth <= 0 || top + areaHeight <= 0 || left > image.width() || top > image.height() ) {
        return {};
    }
    clipSpan( left, areaWidth, image.width() );
    clipSpan( top, areaHeight, image.height() );

    // The sprite's offset is the corner after clipping, not the one asked for.
    Sprite result( static_cast<int32_t>( areaWidth ), static_cast<int32_t>( areaHeight ), static_cast<int32_t>( left ),
                   static_cast<int32_t>( top ) );
    // Fills the new sprite, whose pixels are undefined until now; with no pixels the copy does
    // nothing.
    copy( image, static_cast<int32_t>( left ), static_cast<int32_t>( top ), result, 0, 0, result.width(),
          result.height() );
    return result;
}

Sprite crop( const Image& image, const Point& pos, const Size& size )
{
    return crop( image, pos.x, pos.y, size.width, size.height );
}

Sprite crop( const Image& image, const Rect& roi )
{
    return crop( image, roi.x, roi.y, roi.width, roi.height );
}
