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
    int64_t inX;
    int64_t inY;
    int64_t outX;
    int64_t outY;
    int64_t width;
    int64_t height;
};

// Clips one axis of a transfer against the target's leading edge, then both trailing edges.
// A negative source corner is refused rather than clipped.
bool clipAxis( int64_t& inPos, int64_t& outPos, int64_t& length, const int64_t inLength, const int64_t outLength )
{
    if ( inPos < 0 || inPos > inLength ) {
        return false;
    }

    if ( outPos < 0 ) {
        if ( -outPos >= length ) {
            return false;
        }
        inPos -= outPos;
        length += outPos;
        outPos = 0;
    }

    if ( outPos > outLength ) {
        return false;
    }

    if ( inPos + length > inLength ) {
        if ( inPos + length - inLength >= length ) {
            return false;
        }
        length = inLength - inPos;
    }

    if ( outPos + length > outLength ) {
        if ( outPos + length - outLength >= length ) {
            return false;
        }
        length = outLength - outPos;
    }

    return true;
}

bool clipTransfer( const Image& in, const Image& out, TransferArea& area )
{
    if ( in.width() <= 0 || in.height() <= 0 || out.width() <= 0 || out.height() <= 0 || area.width <= 0 ||
         area.height <= 0 ) {
        return false;
    }

    return clipAxis( area.inX, area.outX, area.width, in.width(), out.width() ) &&
           clipAxis( area.inY, area.outY, area.height, in.height(), out.height() );
}

bool isAllocatableSize( const int32_t width, const int32_t height )
{
    return width > 0 && height > 0;
}
} // namespace

Image::Image( const int32_t width, const int32_t height )
{
    Image::resize( width, height );
}

Image::Image( const Image& image )
{
    if ( !image.empty() ) {
        Image::resize( image._width, image._height );
        std::memcpy( _data.get(), image._data.get(), static_cast<size_t>( _width ) * _height * sizeof( uint32_t ) );
    }
}

Image::Image( Image&& image ) noexcept
    : _width( std::exchange( image._width, 0 ) ), _height( std::exchange( image._height, 0 ) ),
      _data( std::move( image._data ) )
{}

Image& Image::operator=( const Image& image )
{
    if ( this == &image ) {
        return *this;
    }

    if ( image.empty() ) {
        clear();
        return *this;
    }

    // Through the virtual slot: an image that refuses to change its size (the display) keeps its pixels.
    resize( image._width, image._height );
    if ( _width == image._width && _height == image._height ) {
        std::memcpy( _data.get(), image._data.get(), static_cast<size_t>( _width ) * _height * sizeof( uint32_t ) );
    }

    return *this;
}

Image& Image::operator=( Image&& image ) noexcept
{
    if ( this != &image ) {
        _width = std::exchange( image._width, 0 );
        _height = std::exchange( image._height, 0 );
        _data = std::move( image._data );
    }
    return *this;
}

void Image::resize( const int32_t width, const int32_t height )
{
    if ( width == _width && height == _height ) {
        return;
    }

    if ( !isAllocatableSize( width, height ) ) {
        clear();
        return;
    }

    // Left uninitialised: every caller overwrites the whole image.
    _data.reset( new uint32_t[static_cast<size_t>( width ) * static_cast<size_t>( height )] );
    _width = width;
    _height = height;
}

void Image::reset()
{
    fill( 0 );
}

void Image::fill( const uint32_t value )
{
    if ( empty() ) {
        return;
    }

    std::fill_n( _data.get(), static_cast<size_t>( _width ) * _height, value );
}

void Image::clear()
{
    _data.reset();
    _width = 0;
    _height = 0;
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
    if ( !image.empty() ) {
        PackedImage::resize( image._width, image._height );
        std::memcpy( _data.get(), image._data.get(), static_cast<size_t>( _width ) * _height );
    }
}

PackedImage::PackedImage( PackedImage&& image ) noexcept
    : _width( std::exchange( image._width, 0 ) ), _height( std::exchange( image._height, 0 ) ),
      _data( std::move( image._data ) ), _palette( image._palette )
{}

PackedImage& PackedImage::operator=( const PackedImage& image )
{
    if ( this == &image ) {
        return *this;
    }

    _palette = image._palette;

    if ( image.empty() ) {
        _data.reset();
        _width = 0;
        _height = 0;
        return *this;
    }

    resize( image._width, image._height );
    if ( _width == image._width && _height == image._height ) {
        std::memcpy( _data.get(), image._data.get(), static_cast<size_t>( _width ) * _height );
    }

    return *this;
}

PackedImage& PackedImage::operator=( PackedImage&& image ) noexcept
{
    if ( this != &image ) {
        _width = std::exchange( image._width, 0 );
        _height = std::exchange( image._height, 0 );
        _data = std::move( image._data );
        _palette = image._palette;
    }
    return *this;
}

void PackedImage::resize( const int32_t width, const int32_t height )
{
    if ( width == _width && height == _height ) {
        return;
    }

    if ( !isAllocatableSize( width, height ) ) {
        _data.reset();
        _width = 0;
        _height = 0;
        return;
    }

    _data.reset( new uint8_t[static_cast<size_t>( width ) * static_cast<size_t>( height )] );
    _width = width;
    _height = height;
}

void PackedImage::reset()
{
    fill( 0 );
}

void PackedImage::fill( const uint8_t index )
{
    if ( empty() ) {
        return;
    }

    std::memset( _data.get(), index, static_cast<size_t>( _width ) * _height );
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
    _isRestored = false;

    int64_t left = x;
    int64_t top = y;
    int64_t clippedWidth = std::max( width, 0 );
    int64_t clippedHeight = std::max( height, 0 );

    if ( left < 0 ) {
        clippedWidth = std::max<int64_t>( 0, clippedWidth + left );
        left = 0;
    }
    if ( top < 0 ) {
        clippedHeight = std::max<int64_t>( 0, clippedHeight + top );
        top = 0;
    }

    if ( left >= _target.width() || top >= _target.height() ) {
        left = 0;
        top = 0;
        clippedWidth = 0;
        clippedHeight = 0;
    } else {
        clippedWidth = std::min<int64_t>( clippedWidth, _target.width() - left );
        clippedHeight = std::min<int64_t>( clippedHeight, _target.height() - top );
    }

    _x = static_cast<int32_t>( left );
    _y = static_cast<int32_t>( top );
    _width = static_cast<int32_t>( clippedWidth );
    _height = static_cast<int32_t>( clippedHeight );

    _copy.resize( _width, _height );
    copy( _target, _x, _y, _copy, 0, 0, _width, _height );
}

void RegionBackup::restore()
{
    _isRestored = true;
    copy( _copy, 0, 0, _target, _x, _y, _width, _height );
}

void copy( const Image& in, const int32_t inX, const int32_t inY, Image& out, const int32_t outX, const int32_t outY,
           const int32_t width, const int32_t height )
{
    TransferArea area{ inX, inY, outX, outY, width, height };
    if ( !clipTransfer( in, out, area ) ) {
        return;
    }

    if ( area.inX == 0 && area.inY == 0 && area.outX == 0 && area.outY == 0 && area.width == in.width() &&
         area.height == in.height() && area.width == out.width() && area.height == out.height() ) {
        copy( in, out );
        return;
    }

    const int64_t inWidth = in.width();
    const int64_t outWidth = out.width();
    const uint32_t* source = in.pixels() + area.inY * inWidth + area.inX;
    uint32_t* target = out.pixels() + area.outY * outWidth + area.outX;
    const size_t rowBytes = static_cast<size_t>( area.width ) * sizeof( uint32_t );

    for ( int64_t row = 0; row < area.height; ++row ) {
        // memmove: a careless copy within one image must not become undefined behaviour.
        std::memmove( target, source, rowBytes );
        source += inWidth;
        target += outWidth;
    }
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

    const int64_t inWidth = in.width();
    const int64_t outWidth = out.width();
    const uint32_t* source = in.pixels() + area.inY * inWidth + area.inX;
    uint32_t* target = out.pixels() + area.outY * outWidth + area.outX;

    for ( int64_t row = 0; row < area.height; ++row ) {
        blendPixels( source, target, static_cast<size_t>( area.width ) );
        source += inWidth;
        target += outWidth;
    }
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
    blit( in, 0, 0, out, outX, outY, in.width(), in.height() );
}

void blit( const Image& in, Image& out, const Point& outPos )
{
    blit( in, out, outPos.x, outPos.y );
}

void fill( Image& image, const int32_t x, const int32_t y, const int32_t width, const int32_t height,
           const uint32_t value )
{
    if ( image.empty() || width <= 0 || height <= 0 ) {
        return;
    }

    int64_t left = x;
    int64_t top = y;
    int64_t areaWidth = width;
    int64_t areaHeight = height;

    if ( left < 0 ) {
        if ( -left >= areaWidth ) {
            return;
        }
        areaWidth += left;
        left = 0;
    }
    if ( top < 0 ) {
        if ( -top >= areaHeight ) {
            return;
        }
        areaHeight += top;
        top = 0;
    }

    const int64_t imageWidth = image.width();
    const int64_t imageHeight = image.height();
    if ( left > imageWidth || top > imageHeight ) {
        return;
    }

    if ( left + areaWidth > imageWidth ) {
        if ( left + areaWidth - imageWidth >= areaWidth ) {
            return;
        }
        areaWidth = imageWidth - left;
    }
    if ( top + areaHeight > imageHeight ) {
        if ( top + areaHeight - imageHeight >= areaHeight ) {
            return;
        }
        areaHeight = imageHeight - top;
    }

    if ( areaWidth == imageWidth && areaHeight == imageHeight ) {
        image.fill( value );
        return;
    }

    uint32_t* target = image.pixels() + top * imageWidth + left;
    for ( int64_t row = 0; row < areaHeight; ++row ) {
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
    if ( image.empty() || width <= 0 || height <= 0 ) {
        return {};
    }

    int64_t left = x;
    int64_t top = y;
    int64_t areaWidth = width;
    int64_t areaHeight = height;

    if ( left < 0 ) {
        if ( -left >= areaWidth ) {
            return {};
        }
        areaWidth += left;
        left = 0;
    }
    if ( top < 0 ) {
        if ( -top >= areaHeight ) {
            return {};
        }
        areaHeight += top;
        top = 0;
    }

    if ( left > image.width() || top > image.height() ) {
        return {};
    }

    areaWidth = std::min<int64_t>( areaWidth, image.width() - left );
    areaHeight = std::min<int64_t>( areaHeight, image.height() - top );

    Sprite result( static_cast<int32_t>( areaWidth ), static_cast<int32_t>( areaHeight ), static_cast<int32_t>( left ),
                   static_cast<int32_t>( top ) );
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
