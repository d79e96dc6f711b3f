/*
 * Joins and clips pixel rectangles. Clipping works per axis: clipRect widens the values to 64
 * bits, passes each axis through clipSpan and narrows the result, which by then fits the area.
 */
#include "engine/geometry.h"

#include <algorithm>

Rect getBoundingRect( const Rect& first, const Rect& second )
{
    if ( first.isZeroSized() ) {
        return second;
    }
    if ( second.isZeroSized() ) {
        return first;
    }

    // 64-bit sums: a far edge can pass the 32-bit range for rectangles from outside input.
    const int64_t left = std::min( first.x, second.x );
    const int64_t top = std::min( first.y, second.y );
    const int64_t right =
        std::max( static_cast<int64_t>( first.x ) + first.width, static_cast<int64_t>( second.x ) + second.width );
    const int64_t bottom =
        std::max( static_cast<int64_t>( first.y ) + first.height, static_cast<int64_t>( second.y ) + second.height );

    return { static_cast<int32_t>( left ), static_cast<int32_t>( top ), static_cast<int32_t>( right - left ),
             static_cast<int32_t>( bottom - top ) };
}

void clipSpan( int64_t& start, int64_t& length, int64_t limit )
{
    // The end is taken before start moves, otherwise the cut-off part would be counted again.
    // Start -5, length 20, limit 10 gives end 10, start 0, length 10; start 12, length 5 gives end
    // 10 and length 0.
    const int64_t end = std::min( start + std::max<int64_t>( length, 0 ), limit );
    start = std::max<int64_t>( start, 0 );
    length = std::max<int64_t>( end - start, 0 );
}

bool clipRect( Rect& rect, int32_t width, int32_t height )
{
    int64_t x = rect.x;
    int64_t y = rect.y;
    int64_t clippedWidth = rect.width;
    int64_t clippedHeight = rect.height;
    clipSpan( x, clippedWidth, width );
    clipSpan( y, clippedHeight, height );
    // The caller's rectangle is still unchanged here, so a false result leaves it as it was.
    if ( clippedWidth == 0 || clippedHeight == 0 ) {
        return false;
    }

    rect = { static_cast<int32_t>( x ), static_cast<int32_t>( y ), static_cast<int32_t>( clippedWidth ),
             static_cast<int32_t>( clippedHeight ) };
    return true;
}
