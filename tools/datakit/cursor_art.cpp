#include "datakit/cursor_art.h"

#include <cmath>

#include "datakit/canvas.h"
#include "datakit/palette_quantizer.h"

namespace
{
constexpr int32_t CURSOR_WIDTH = 22;
constexpr int32_t CURSOR_HEIGHT = 30;

// The arrow's body, tip first, in pixels; its outline grows one pixel round it, so the outline's corner is the
// top-left pixel.
const std::vector<float> ARROW = { 1.0f,  1.4f,  1.0f,  21.0f, 5.6f,  16.8f, 9.4f,
                                   25.0f, 12.2f, 23.7f, 8.6f,  15.2f, 14.6f, 15.2f };

std::vector<float> insetArrow( float amount )
{
    // Pulls every point towards a point inside the arrow, which is enough for this nearly convex shape.
    const float centerX = 5.0f;
    const float centerY = 13.0f;
    std::vector<float> points = ARROW;
    for ( size_t i = 0; i < points.size(); i += 2 ) {
        const float dx = points[i] - centerX;
        const float dy = points[i + 1] - centerY;
        const float length = std::sqrt( dx * dx + dy * dy );
        points[i] -= dx / length * amount;
        points[i + 1] -= dy / length * amount;
    }
    return points;
}

datakit::Canvas paintCursor( bool gleam )
{
    datakit::Canvas canvas( CURSOR_WIDTH, CURSOR_HEIGHT );
    datakit::Mask body( CURSOR_WIDTH, CURSOR_HEIGHT );
    body.fillPolygon( ARROW );
    datakit::Mask outline = body.dilated( 1 );
    // The gold stays a little inside the body, so the dark rim shows on every side.
    datakit::Mask fill( CURSOR_WIDTH, CURSOR_HEIGHT );
    fill.fillPolygon( insetArrow( 0.7f ) );
    // The tip pixel must be part of the arrow: the hot spot is the top-left pixel.
    outline.ref( 0, 0 ) = 1.0f;

    datakit::Mask shadow = outline.shifted( 2, 3 );
    shadow.blur( 1 );
    canvas.paint( shadow, 0, 0, datakit::rgb( 0, 0, 0, 0.55f ) );
    canvas.paint( outline, 0, 0, datakit::rgb( 44, 22, 8 ) );

    canvas.paintWith( fill, 0, 0, [gleam]( int32_t x, int32_t y ) {
        const float t = datakit::clamp01( ( static_cast<float>( x ) * 0.4f + static_cast<float>( y ) ) / 26.0f );
        datakit::Color color = datakit::mix( datakit::rgb( 255, 240, 170 ), datakit::rgb( 196, 128, 36 ), t );
        if ( gleam ) {
            const float band =
                std::exp( -std::pow( static_cast<float>( y ) - 2.2f * static_cast<float>( x ) - 6.0f, 2.0f ) / 8.0f );
            color = datakit::mix( color, datakit::rgb( 255, 255, 236 ), band * 0.8f );
        }
        return color;
    } );
    return canvas;
}
} // namespace

namespace datakit
{
std::vector<PaletteImage> makeCursorFrames()
{
    return { makePaletteImage( paintCursor( false ), 0, 0, PaletteImageType::ALPHA, 1, "pointer" ),
             makePaletteImage( paintCursor( true ), 0, 0, PaletteImageType::ALPHA, 1, "pointer_gleam" ) };
}
} // namespace datakit
