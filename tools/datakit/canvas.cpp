/*
 * Draws anti-aliased shapes as coverage masks and mixes colours onto a canvas. A Mask holds one
 * float per pixel, 0 for untouched and 1 for fully covered; the fill methods build it up, and
 * blurring, growing, shifting and combining reshape it. Polygons add to the coverage already there
 * and clamp afterwards, while rounded rectangles and ellipses keep the larger value. A Canvas
 * takes colour through a mask or from another canvas, and blend does the mixing for a single
 * pixel.
 */
#include "datakit/canvas.h"

#include <algorithm>
#include <cmath>

namespace
{
// Sample lines per pixel row in fillPolygon, so vertical coverage comes in steps of a quarter.
constexpr int32_t SUB_ROWS = 4;

// The stride lets one routine serve rows (1) and columns (the width). Input and output must be
// different buffers, because samples are read again when they leave the window.
void boxBlurLine( const float* input, float* output, int32_t count, int32_t stride, int32_t radius )
{
    // A running sum over a window of 2 x radius + 1 samples; samples outside count as 0.
    const float scale = 1.0f / static_cast<float>( 2 * radius + 1 );
    float sum = 0;
    // Loads the part of the window that lies ahead of sample 0, except its last sample, which the
    // main loop adds first.
    for ( int32_t i = 0; i < std::min( radius, count ); ++i ) {
        sum += input[i * stride];
    }
    // With radius 1 and samples 3, 6, 9 the sum starts at 3. Adding 6 gives 9 and an output of 3;
    // adding 9 gives 18 and an output of 6, after which the 3 drops out; the last output is 15 / 3
    // = 5.
    for ( int32_t i = 0; i < count; ++i ) {
        if ( i + radius < count ) {
            sum += input[( i + radius ) * stride];
        }
        output[i * stride] = sum * scale;
        if ( i - radius >= 0 ) {
            sum -= input[( i - radius ) * stride];
        }
    }
}
} // namespace

namespace datakit
{
// Rounds to the nearest step instead of cutting off: 0.5 becomes 127.5 and then 128.
uint8_t toByte( float value )
{
    return static_cast<uint8_t>( std::lround( clamp01( value ) * 255.0f ) );
}

Mask::Mask( int32_t width, int32_t height )
    : _width( width ), _height( height ), _values( static_cast<size_t>( width ) * height, 0.0f )
{}

// Reading outside gives 0, so shifted and dilated need no border checks of their own.
float Mask::at( int32_t x, int32_t y ) const
{
    if ( x < 0 || y < 0 || x >= _width || y >= _height ) {
        return 0;
    }
    return _values[static_cast<size_t>( y ) * _width + x];
}

// Does not clamp, so overlapping contributions may pass 1 until the caller clamps them.
void Mask::add( int32_t x, int32_t y, float value )
{
    if ( x >= 0 && y >= 0 && x < _width && y < _height ) {
        _values[static_cast<size_t>( y ) * _width + x] += value;
    }
}

void Mask::addSpan( int32_t row, float left, float right, float weight )
{
    left = std::max( left, 0.0f );
    right = std::min( right, static_cast<float>( _width ) );
    if ( right <= left ) {
        return;
    }
    const int32_t first = static_cast<int32_t>( left );
    // A span that reaches the right edge would otherwise end in a column that does not exist; the
    // last real pixel then gets its full share.
    const int32_t last = std::min( static_cast<int32_t>( right ), _width - 1 );
    if ( first == last ) {
        add( first, row, ( right - left ) * weight );
        return;
    }
    add( first, row, ( static_cast<float>( first + 1 ) - left ) * weight );
    for ( int32_t x = first + 1; x < last; ++x ) {
        add( x, row, weight );
    }
    add( last, row, ( right - static_cast<float>( last ) ) * weight );
}

// Takes x and y in turn and joins the last point to the first. The inside follows the non-zero
// winding rule, so parts that overlap in the same direction stay filled, and a hole needs an
// outline running the other way.
void Mask::fillPolygon( const std::vector<float>& xy )
{
    const size_t pointCount = xy.size() / 2;
    if ( pointCount < 3 ) {
        return;
    }
    float top = xy[1];
    float bottom = xy[1];
    for ( size_t i = 0; i < pointCount; ++i ) {
        top = std::min( top, xy[2 * i + 1] );
        bottom = std::max( bottom, xy[2 * i + 1] );
    }
    const int32_t firstRow = std::max( 0, static_cast<int32_t>( std::floor( top ) ) );
    const int32_t lastRow = std::min( _height - 1, static_cast<int32_t>( std::ceil( bottom ) ) );

    std::vector<std::pair<float, int>> crossings;
    for ( int32_t row = firstRow; row <= lastRow; ++row ) {
        for ( int32_t sub = 0; sub < SUB_ROWS; ++sub ) {
            // The sample lines lie at 0.125, 0.375, 0.625 and 0.875 of the row.
            const float sampleY = static_cast<float>( row ) + ( static_cast<float>( sub ) + 0.5f ) / SUB_ROWS;
            crossings.clear();
            for ( size_t i = 0; i < pointCount; ++i ) {
                const size_t j = ( i + 1 ) % pointCount;
                const float x0 = xy[2 * i];
                const float y0 = xy[2 * i + 1];
                const float x1 = xy[2 * j];
                const float y1 = xy[2 * j + 1];
                // Each edge includes its upper end and leaves out its lower one, so a corner
                // shared by two edges running downwards counts once. A level edge never matches,
                // which also keeps the division below from dividing by zero.
                if ( ( y0 <= sampleY && y1 > sampleY ) || ( y1 <= sampleY && y0 > sampleY ) ) {
                    const float t = ( sampleY - y0 ) / ( y1 - y0 );
                    crossings.emplace_back( x0 + t * ( x1 - x0 ), y1 > y0 ? 1 : -1 );
                }
            }
            std::sort( crossings.begin(), crossings.end() );
            int winding = 0;
            for ( size_t i = 0; i + 1 < crossings.size(); ++i ) {
                winding += crossings[i].second;
                // Left of the first crossing the winding is 0; while it differs from 0, the
                // stretch up to the next crossing lies inside.
                if ( winding != 0 ) {
                    addSpan( row, crossings[i].first, crossings[i + 1].first, 1.0f / SUB_ROWS );
                }
            }
        }
    }
    // Neighbouring spans and earlier shapes may have added up to more than 1. The clamp runs over
    // whole rows, not just the polygon's own columns.
    for ( int32_t row = firstRow; row <= lastRow; ++row ) {
        for ( int32_t column = 0; column < _width; ++column ) {
            float& value = ref( column, row );
            value = clamp01( value );
        }
    }
}

void Mask::fillRoundedRect( float x, float y, float width, float height, float radius )
{
    // Signed distance to the rounded rectangle, one pixel of anti-aliasing at the edge.
    const float halfWidth = width / 2;
    const float halfHeight = height / 2;
    const float centerX = x + halfWidth;
    const float centerY = y + halfHeight;
    const int32_t firstRow = std::max( 0, static_cast<int32_t>( std::floor( y ) ) );
    const int32_t lastRow = std::min( _height - 1, static_cast<int32_t>( std::ceil( y + height ) ) );
    const int32_t firstColumn = std::max( 0, static_cast<int32_t>( std::floor( x ) ) );
    const int32_t lastColumn = std::min( _width - 1, static_cast<int32_t>( std::ceil( x + width ) ) );
    for ( int32_t row = firstRow; row <= lastRow; ++row ) {
        for ( int32_t column = firstColumn; column <= lastColumn; ++column ) {
            // qx and qy measure how far the pixel centre lies beyond the straight part of each
            // side; only where both are positive does the round corner decide the distance.
            const float qx = std::fabs( static_cast<float>( column ) + 0.5f - centerX ) - halfWidth + radius;
            const float qy = std::fabs( static_cast<float>( row ) + 0.5f - centerY ) - halfHeight + radius;
            const float outside = std::hypot( std::max( qx, 0.0f ), std::max( qy, 0.0f ) );
            const float distance = outside + std::min( std::max( qx, qy ), 0.0f ) - radius;
            // A pixel centre right on the outline gets 0.5; half a pixel further in gives 1 and
            // half a pixel further out gives 0.
            const float coverage = clamp01( 0.5f - distance );
            float& value = ref( column, row );
            value = std::max( value, coverage );
        }
    }
}

void Mask::fillEllipse( float centerX, float centerY, float radiusX, float radiusY )
{
    const int32_t firstRow = std::max( 0, static_cast<int32_t>( std::floor( centerY - radiusY ) ) );
    const int32_t lastRow = std::min( _height - 1, static_cast<int32_t>( std::ceil( centerY + radiusY ) ) );
    const int32_t firstColumn = std::max( 0, static_cast<int32_t>( std::floor( centerX - radiusX ) ) );
    const int32_t lastColumn = std::min( _width - 1, static_cast<int32_t>( std::ceil( centerX + radiusX ) ) );
    const float scale = std::min( radiusX, radiusY );
    for ( int32_t row = firstRow; row <= lastRow; ++row ) {
        for ( int32_t column = firstColumn; column <= lastColumn; ++column ) {
            const float dx = ( static_cast<float>( column ) + 0.5f - centerX ) / radiusX;
            const float dy = ( static_cast<float>( row ) + 0.5f - centerY ) / radiusY;
            // Exact for a circle and an approximation for other ellipses. With both radii 10, a
            // pixel centre 10.25 from the middle gives a distance of 0.25 and a coverage of 0.25.
            // Neither radius may be 0.
            const float distance = ( std::sqrt( dx * dx + dy * dy ) - 1.0f ) * scale;
            float& value = ref( column, row );
            value = std::max( value, clamp01( 0.5f - distance ) );
        }
    }
}

void Mask::fillRect( float x, float y, float width, float height )
{
    fillPolygon( { x, y, x + width, y, x + width, y + height, x, y + height } );
}

void Mask::clampValues()
{
    for ( float& value : _values ) {
        value = clamp01( value );
    }
}

// Three box blurs in a row come close to a Gaussian. Coverage near the border fades, because
// samples outside the mask count as 0.
void Mask::blur( int32_t radius )
{
    if ( radius <= 0 || _values.empty() ) {
        return;
    }
    std::vector<float> scratch( _values.size() );
    // Each pass blurs the rows into scratch and the columns back into _values, so the result
    // always ends up in _values.
    for ( int pass = 0; pass < 3; ++pass ) {
        for ( int32_t row = 0; row < _height; ++row ) {
            const size_t start = static_cast<size_t>( row ) * _width;
            boxBlurLine( &_values[start], &scratch[start], _width, 1, radius );
        }
        for ( int32_t column = 0; column < _width; ++column ) {
            boxBlurLine( &scratch[column], &_values[column], _height, _width, radius );
        }
    }
}

// Positive values move the content right and down; what leaves the mask is lost and the uncovered
// strip is 0.
Mask Mask::shifted( int32_t dx, int32_t dy ) const
{
    Mask result( _width, _height );
    for ( int32_t row = 0; row < _height; ++row ) {
        for ( int32_t column = 0; column < _width; ++column ) {
            result.ref( column, row ) = at( column - dx, row - dy );
        }
    }
    return result;
}

Mask Mask::dilated( int32_t radius ) const
{
    Mask result( _width, _height );
    for ( int32_t row = 0; row < _height; ++row ) {
        for ( int32_t column = 0; column < _width; ++column ) {
            float best = 0;
            for ( int32_t dy = -radius; dy <= radius; ++dy ) {
                for ( int32_t dx = -radius; dx <= radius; ++dx ) {
                    // Softens the rim of the disc so that the grown outline stays anti-aliased.
                    const float reach = clamp01( static_cast<float>( radius ) + 0.5f -
                                                 std::sqrt( static_cast<float>( dx * dx + dy * dy ) ) );
                    // With radius 1 the pixel itself weighs 1, its direct neighbours 0.5 and the
                    // diagonal ones about 0.09. The work for each pixel grows with the square of
                    // the radius.
                    best = std::max( best, at( column + dx, row + dy ) * reach );
                }
            }
            result.ref( column, row ) = best;
        }
    }
    return result;
}

void Mask::multiply( const Mask& other )
{
    for ( int32_t row = 0; row < _height; ++row ) {
        for ( int32_t column = 0; column < _width; ++column ) {
            // Where the other mask is smaller, at() returns 0 and the coverage there is wiped out.
            ref( column, row ) *= other.at( column, row );
        }
    }
}

void Mask::subtract( const Mask& other )
{
    for ( int32_t row = 0; row < _height; ++row ) {
        for ( int32_t column = 0; column < _width; ++column ) {
            ref( column, row ) = clamp01( at( column, row ) - other.at( column, row ) );
        }
    }
}

Canvas::Canvas( int32_t width, int32_t height, const Color& fillColor )
    : _width( width ), _height( height ), _pixels( static_cast<size_t>( width ) * height, fillColor )
{}

// Source-over mixing with colours that are not premultiplied by alpha. Black at alpha 1 under
// white at alpha 0.5 and coverage 0.5 gives a source alpha of 0.25, channels of 0.25 and an alpha
// that stays 1.
void Canvas::blend( int32_t x, int32_t y, const Color& color, float coverage )
{
    if ( x < 0 || y < 0 || x >= _width || y >= _height ) {
        return;
    }
    const float sourceAlpha = clamp01( color.a * coverage );
    // Also keeps alpha above 0 for the divisions below, even when the target is fully transparent.
    if ( sourceAlpha <= 0 ) {
        return;
    }
    Color& target = ref( x, y );
    const float keptAlpha = target.a * ( 1 - sourceAlpha );
    const float alpha = sourceAlpha + keptAlpha;
    target.r = ( color.r * sourceAlpha + target.r * keptAlpha ) / alpha;
    target.g = ( color.g * sourceAlpha + target.g * keptAlpha ) / alpha;
    target.b = ( color.b * sourceAlpha + target.b * keptAlpha ) / alpha;
    target.a = alpha;
}

void Canvas::paint( const Mask& mask, int32_t x, int32_t y, const Color& color )
{
    paintWith( mask, x, y, [&color]( int32_t, int32_t ) { return color; } );
}

// Pixels that land outside this canvas are dropped by blend, so x and y may be negative.
void Canvas::drawOver( const Canvas& source, int32_t x, int32_t y )
{
    for ( int32_t row = 0; row < source.height(); ++row ) {
        for ( int32_t column = 0; column < source.width(); ++column ) {
            const Color& color = source.at( column, row );
            if ( color.a > 0 ) {
                blend( x + column, y + row, color, 1.0f );
            }
        }
    }
}

Mask Canvas::alphaMask() const
{
    Mask mask( _width, _height );
    for ( int32_t row = 0; row < _height; ++row ) {
        for ( int32_t column = 0; column < _width; ++column ) {
            mask.ref( column, row ) = at( column, row ).a;
        }
    }
    return mask;
}
} // namespace datakit
