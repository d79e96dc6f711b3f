#pragma once

#include <cstdint>

// Frame-buffer geometry: x to the right, y down, in pixels.
template <typename PositionType>
struct PointBase2D
{
    PointBase2D() = default;
    PointBase2D( PositionType x_, PositionType y_ ) : x( x_ ), y( y_ ) {}

    bool operator==( const PointBase2D& other ) const { return x == other.x && y == other.y; }
    bool operator!=( const PointBase2D& other ) const { return !( *this == other ); }

    PositionType x{ 0 };
    PositionType y{ 0 };
};

template <typename SizeType>
struct SizeBase2D
{
    SizeBase2D() = default;
    SizeBase2D( SizeType width_, SizeType height_ ) : width( width_ ), height( height_ ) {}

    bool operator==( const SizeBase2D& other ) const { return width == other.width && height == other.height; }
    bool operator!=( const SizeBase2D& other ) const { return !( *this == other ); }

    SizeType width{ 0 };
    SizeType height{ 0 };
};

template <typename PositionType, typename SizeType>
struct RectBase2D
{
    RectBase2D() = default;
    RectBase2D( PositionType x_, PositionType y_, SizeType width_, SizeType height_ )
        : x( x_ ), y( y_ ), width( width_ ), height( height_ )
    {}
    RectBase2D( const PointBase2D<PositionType>& point, const SizeBase2D<SizeType>& size )
        : x( point.x ), y( point.y ), width( size.width ), height( size.height )
    {}

    bool operator==( const RectBase2D& other ) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
    bool operator!=( const RectBase2D& other ) const { return !( *this == other ); }

    // A point lies inside when x <= px < x + width and y <= py < y + height.
    bool contains( const PointBase2D<PositionType>& point ) const
    {
        // 64-bit far edges: x + width can pass the 32-bit range.
        return point.x >= x && point.y >= y && static_cast<int64_t>( point.x ) < static_cast<int64_t>( x ) + width &&
               static_cast<int64_t>( point.y ) < static_cast<int64_t>( y ) + height;
    }

    // A rectangle whose width and height are both 0 is empty for the union.
    bool isZeroSized() const { return width == 0 && height == 0; }

    PositionType x{ 0 };
    PositionType y{ 0 };
    SizeType width{ 0 };
    SizeType height{ 0 };
};

using Point = PointBase2D<int32_t>;
using Size = SizeBase2D<int32_t>;
using Rect = RectBase2D<int32_t, int32_t>;

// Bounding box of both; a zero-sized rectangle does not count.
Rect getBoundingRect( const Rect& first, const Rect& second );

// Clips the span [start, start + length) to [0, limit): start becomes at least 0 and length what is left inside,
// never negative. A span that starts past the limit keeps its start and gets length 0. Every clipper of the
// engine (rectangles, fills, crops, copies, blits, backups) is built on this one.
void clipSpan( int64_t& start, int64_t& length, int64_t limit );

// Clips the rectangle to an area of width x height at (0, 0). False when nothing is left.
bool clipRect( Rect& rect, int32_t width, int32_t height );
