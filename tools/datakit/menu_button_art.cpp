#include <algorithm>
#include <cmath>

#include "datakit/menu_art.h"
#include "datakit/noise.h"

namespace
{
using datakit::Color;
using datakit::rgb;

// The colours of one look: face from top to bottom, rim from its lit to its shaded side.
struct LookColors
{
    Color faceTop;
    Color faceBottom;
    Color rimLight;
    Color rimShade;
    Color gem;
};

LookColors colorsOf( datakit::ButtonLook look )
{
    switch ( look ) {
    case datakit::ButtonLook::HIGHLIGHTED:
        return { rgb( 255, 244, 196 ), rgb( 240, 194, 96 ), rgb( 255, 236, 150 ), rgb( 168, 104, 24 ),
                 rgb( 120, 220, 255 ) };
    case datakit::ButtonLook::PRESSED:
        return { rgb( 178, 156, 114 ), rgb( 206, 184, 138 ), rgb( 96, 66, 30 ), rgb( 214, 176, 100 ),
                 rgb( 30, 90, 130 ) };
    case datakit::ButtonLook::NORMAL:
    default:
        return { rgb( 238, 224, 188 ), rgb( 200, 176, 128 ), rgb( 232, 196, 116 ), rgb( 110, 70, 26 ),
                 rgb( 40, 120, 170 ) };
    }
}

const Rect& areaOf( const datakit::MenuButtonGeometry& button, datakit::ButtonLook look )
{
    switch ( look ) {
    case datakit::ButtonLook::HIGHLIGHTED:
        return button.highlighted;
    case datakit::ButtonLook::PRESSED:
        return button.pressed;
    case datakit::ButtonLook::NORMAL:
    default:
        return button.normal;
    }
}

// The plate of one look in its canvas's coordinates.
struct Plate
{
    float x;
    float y;
    float width;
    float height;
    float radius;
    float rimWidth;
    float unit; // pixels per 1/600 of the screen height

    float centerX() const { return x + width / 2; }
    float centerY() const { return y + height / 2; }
};

// Under the plate: a soft shadow for the normal look (black through the transparent index, with alpha),
// a golden glow for the highlighted look, nothing for the pressed plate, which lies flat.
void paintHalo( datakit::Canvas& canvas, const datakit::Mask& face, datakit::ButtonLook look, int32_t glowWidth )
{
    if ( look == datakit::ButtonLook::NORMAL ) {
        datakit::Mask shadow = face.shifted( 3, 4 );
        shadow.blur( 1 );
        canvas.paint( shadow, 0, 0, rgb( 0, 0, 0, 0.6f ) );
    } else if ( look == datakit::ButtonLook::HIGHLIGHTED ) {
        datakit::Mask glow = face.dilated( std::max( 1, glowWidth / 3 ) );
        glow.blur( std::max( 2, glowWidth / 3 ) );
        canvas.paint( glow, 0, 0, rgb( 255, 214, 80, 1.0f ) );
    }
}

// The rim, a bevel lit from the top left, and the grained face inside it; gives the face's mask.
datakit::Mask paintRimAndFace( datakit::Canvas& canvas, const datakit::Mask& plateMask, const Plate& plate,
                               const LookColors& colors )
{
    canvas.paintWith( plateMask, 0, 0, [&]( int32_t x, int32_t y ) {
        const float dx = ( static_cast<float>( x ) - plate.centerX() ) / plate.width;
        const float dy = ( static_cast<float>( y ) - plate.centerY() ) / plate.height;
        return datakit::mix( colors.rimLight, colors.rimShade, datakit::clamp01( 0.5f + dx * 0.6f + dy * 0.9f ) );
    } );

    datakit::Mask inner( canvas.width(), canvas.height() );
    inner.fillRoundedRect( plate.x + plate.rimWidth, plate.y + plate.rimWidth, plate.width - 2 * plate.rimWidth,
                           plate.height - 2 * plate.rimWidth, std::max( 1.0f, plate.radius - plate.rimWidth ) );
    canvas.paintWith( inner, 0, 0, [&]( int32_t x, int32_t y ) {
        const float t = ( static_cast<float>( y ) - plate.y ) / plate.height;
        const float grain = datakit::fractalNoise( x / ( 9 * plate.unit ), y / ( 3 * plate.unit ), 501, 3 );
        return datakit::scaled( datakit::mix( colors.faceTop, colors.faceBottom, t ), 0.95f + 0.1f * grain );
    } );
    return inner;
}

// A line of light under the rim's top edge and of shade over its bottom edge; a sunken plate turns them round
// and gets a shadow inside its top-left rim.
void paintInnerBevel( datakit::Canvas& canvas, const datakit::Mask& inner, bool sunken )
{
    datakit::Mask topEdge = inner;
    topEdge.subtract( inner.shifted( 0, 1 ) );
    datakit::Mask bottomEdge = inner;
    bottomEdge.subtract( inner.shifted( 0, -1 ) );
    canvas.paint( topEdge, 0, 0, sunken ? rgb( 70, 50, 24, 0.8f ) : rgb( 255, 255, 240, 0.8f ) );
    canvas.paint( bottomEdge, 0, 0, sunken ? rgb( 255, 245, 220, 0.6f ) : rgb( 90, 60, 24, 0.6f ) );
    if ( sunken ) {
        datakit::Mask innerShadow = inner;
        innerShadow.subtract( inner.shifted( 2, 2 ) );
        innerShadow.blur( 1 );
        innerShadow.multiply( inner );
        canvas.paint( innerShadow, 0, 0, rgb( 40, 28, 12, 0.5f ) );
    }
}

// A round gem in a setting at each end of the plate, with a sparkle at its top left.
void paintGems( datakit::Canvas& canvas, const Plate& plate, const LookColors& colors )
{
    const float radius = std::max( 3.0f, plate.height * 0.09f );
    const float inset = plate.rimWidth + radius + 4 * plate.unit;
    const float centerY = plate.centerY();
    for ( const float centerX : { plate.x + inset, plate.x + plate.width - inset } ) {
        datakit::Mask setting( canvas.width(), canvas.height() );
        setting.fillEllipse( centerX, centerY, radius + 1.5f, radius + 1.5f );
        canvas.paint( setting, 0, 0, colors.rimShade );
        datakit::Mask gem( canvas.width(), canvas.height() );
        gem.fillEllipse( centerX, centerY, radius, radius );
        canvas.paintWith( gem, 0, 0, [&]( int32_t x, int32_t y ) {
            const float dx = ( static_cast<float>( x ) + 0.5f - centerX ) / radius + 0.35f;
            const float dy = ( static_cast<float>( y ) + 0.5f - centerY ) / radius + 0.35f;
            const float sparkle = std::exp( -( dx * dx + dy * dy ) / 0.08f );
            const datakit::Color body = datakit::scaled( colors.gem, 1.0f - 0.4f * datakit::clamp01( dy - 0.05f ) );
            return datakit::mix( body, rgb( 255, 255, 255 ), sparkle );
        } );
    }
}
} // namespace

namespace datakit
{
Canvas paintButton( const MenuLayout& layout, const MenuButtonGeometry& button, ButtonLook look )
{
    const Rect& area = areaOf( button, look );
    Canvas canvas( area.width, area.height );
    const LookColors colors = colorsOf( look );

    // The pressed look is the plate moved down and right.
    const int32_t shift = look == ButtonLook::PRESSED ? PRESSED_SHIFT : 0;
    Plate plate;
    plate.x = static_cast<float>( button.face.x + shift - area.x );
    plate.y = static_cast<float>( button.face.y + shift - area.y );
    plate.width = static_cast<float>( button.face.width );
    plate.height = static_cast<float>( button.face.height );
    plate.radius = plate.height * 0.24f;
    plate.unit = static_cast<float>( layout.height ) / 600.0f;
    plate.rimWidth = std::max( 3.0f, 3.5f * plate.unit );

    Mask plateMask( area.width, area.height );
    plateMask.fillRoundedRect( plate.x, plate.y, plate.width, plate.height, plate.radius );
    paintHalo( canvas, plateMask, look, layout.glow );
    const Mask inner = paintRimAndFace( canvas, plateMask, plate, colors );
    paintInnerBevel( canvas, inner, look == ButtonLook::PRESSED );
    paintGems( canvas, plate, colors );
    return canvas;
}
} // namespace datakit
