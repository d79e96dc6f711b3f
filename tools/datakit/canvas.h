#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace datakit
{
// A colour with straight (not premultiplied) alpha, every channel 0 to 1.
struct Color
{
    float r{ 0 };
    float g{ 0 };
    float b{ 0 };
    float a{ 0 };
};

inline Color rgb( int red, int green, int blue, float alpha = 1.0f )
{
    return { static_cast<float>( red ) / 255.0f, static_cast<float>( green ) / 255.0f,
             static_cast<float>( blue ) / 255.0f, alpha };
}

inline Color mix( const Color& first, const Color& second, float t )
{
    return { first.r + ( second.r - first.r ) * t, first.g + ( second.g - first.g ) * t,
             first.b + ( second.b - first.b ) * t, first.a + ( second.a - first.a ) * t };
}

inline Color scaled( const Color& color, float factor )
{
    return { color.r * factor, color.g * factor, color.b * factor, color.a };
}

inline float clamp01( float value )
{
    return value < 0 ? 0 : ( value > 1 ? 1 : value );
}

inline float smoothStep( float edge0, float edge1, float value )
{
    const float t = clamp01( ( value - edge0 ) / ( edge1 - edge0 ) );
    return t * t * ( 3 - 2 * t );
}

// Coverage of each pixel, 0 to 1: the shapes of the pictures before they get their colours.
class Mask
{
public:
    Mask() = default;
    Mask( int32_t width, int32_t height );

    int32_t width() const { return _width; }
    int32_t height() const { return _height; }

    float at( int32_t x, int32_t y ) const;
    float& ref( int32_t x, int32_t y ) { return _values[static_cast<size_t>( y ) * _width + x]; }
    void add( int32_t x, int32_t y, float value );

    // Anti-aliased polygon (non-zero winding), sampled on four sub-rows per pixel row.
    void fillPolygon( const std::vector<float>& xy );
    void fillRoundedRect( float x, float y, float width, float height, float radius );
    void fillEllipse( float centerX, float centerY, float radiusX, float radiusY );
    void fillRect( float x, float y, float width, float height );

    void clampValues();
    // Three box passes in each direction: close to a Gaussian of the given radius.
    void blur( int32_t radius );
    // The mask moved by (dx, dy); what comes in from outside is 0.
    Mask shifted( int32_t dx, int32_t dy ) const;
    // Grows the shape by the radius (a round structuring element).
    Mask dilated( int32_t radius ) const;
    void multiply( const Mask& other );
    void subtract( const Mask& other );

private:
    void addSpan( int32_t row, float left, float right, float weight );

    int32_t _width{ 0 };
    int32_t _height{ 0 };
    std::vector<float> _values;
};

class Canvas
{
public:
    Canvas() = default;
    Canvas( int32_t width, int32_t height, const Color& fillColor = Color{} );

    int32_t width() const { return _width; }
    int32_t height() const { return _height; }

    const Color& at( int32_t x, int32_t y ) const { return _pixels[static_cast<size_t>( y ) * _width + x]; }
    Color& ref( int32_t x, int32_t y ) { return _pixels[static_cast<size_t>( y ) * _width + x]; }

    // Source-over drawing of the colour, its alpha scaled by the coverage.
    void blend( int32_t x, int32_t y, const Color& color, float coverage );

    // Paints the colour through the mask placed at (x, y).
    void paint( const Mask& mask, int32_t x, int32_t y, const Color& color );

    template <typename ColorOf>
    void paintWith( const Mask& mask, int32_t x, int32_t y, ColorOf colorOf )
    {
        for ( int32_t row = 0; row < mask.height(); ++row ) {
            for ( int32_t column = 0; column < mask.width(); ++column ) {
                const float coverage = mask.at( column, row );
                if ( coverage > 0 ) {
                    blend( x + column, y + row, colorOf( column, row ), coverage );
                }
            }
        }
    }

    // Draws the other canvas over this one with its top-left corner at (x, y).
    void drawOver( const Canvas& source, int32_t x, int32_t y );

    // The alpha channel as a mask.
    Mask alphaMask() const;

private:
    int32_t _width{ 0 };
    int32_t _height{ 0 };
    std::vector<Color> _pixels;
};

// 0 to 255, rounded.
uint8_t toByte( float value );
} // namespace datakit
