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

bool clipRect( Rect& rect, int32_t width, int32_t height )
{
    if ( rect.width <= 0 || rect.height <= 0 || rect.x >= width || rect.y >= height ) {
        return false;
    }

    if ( rect.x < 0 ) {
        if ( -static_cast<int64_t>( rect.x ) >= rect.width ) {
            return false;
        }
        rect.width += rect.x;
        rect.x = 0;
    }
    if ( rect.y < 0 ) {
        if ( -static_cast<int64_t>( rect.y ) >= rect.height ) {
            return false;
        }
        rect.height += rect.y;
        rect.y = 0;
    }

    if ( static_cast<int64_t>( rect.x ) + rect.width > width ) {
        rect.width = width - rect.x;
    }
    if ( static_cast<int64_t>( rect.y ) + rect.height > height ) {
        rect.height = height - rect.y;
    }

    return rect.width > 0 && rect.height > 0;
}
