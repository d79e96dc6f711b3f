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
} // namespace

namespace datakit
{
Canvas paintButton( const MenuLayout& layout, const MenuButtonGeometry& button, ButtonLook look )
{
    const float u = static_cast<float>( layout.height ) / 600.0f;
    const Rect& area = areaOf( button, look );
    Canvas canvas( area.width, area.height );
    const LookColors colors = colorsOf( look );

    // The face in the canvas's coordinates; the pressed look is the face moved down and right.
    const int32_t shift = look == ButtonLook::PRESSED ? PRESSED_SHIFT : 0;
    const float faceX = static_cast<float>( button.face.x + shift - area.x );
    const float faceY = static_cast<float>( button.face.y + shift - area.y );
    const float faceWidth = static_cast<float>( button.face.width );
    const float faceHeight = static_cast<float>( button.face.height );
    const float radius = faceHeight * 0.24f;
    const float rimWidth = std::max( 3.0f, 3.5f * u );

    Mask face( area.width, area.height );
    face.fillRoundedRect( faceX, faceY, faceWidth, faceHeight, radius );

    if ( look == ButtonLook::NORMAL ) {
        // A soft shadow below and to the right: black through the transparent index, with alpha.
        Mask shadow = face.shifted( 3, 4 );
        shadow.blur( 1 );
        canvas.paint( shadow, 0, 0, rgb( 0, 0, 0, 0.6f ) );
    } else if ( look == ButtonLook::HIGHLIGHTED ) {
        Mask glow = face.dilated( std::max( 1, layout.glow / 3 ) );
        glow.blur( std::max( 2, layout.glow / 3 ) );
        canvas.paint( glow, 0, 0, rgb( 255, 214, 80, 1.0f ) );
    }

    // The rim: a bevel lit from the top left.
    const float centerX = faceX + faceWidth / 2;
    const float centerY = faceY + faceHeight / 2;
    canvas.paintWith( face, 0, 0, [&]( int32_t x, int32_t y ) {
        const float dx = ( static_cast<float>( x ) - centerX ) / faceWidth;
        const float dy = ( static_cast<float>( y ) - centerY ) / faceHeight;
        return mix( colors.rimLight, colors.rimShade, clamp01( 0.5f + dx * 0.6f + dy * 0.9f ) );
    } );

    Mask inner( area.width, area.height );
    inner.fillRoundedRect( faceX + rimWidth, faceY + rimWidth, faceWidth - 2 * rimWidth, faceHeight - 2 * rimWidth,
                           std::max( 1.0f, radius - rimWidth ) );
    canvas.paintWith( inner, 0, 0, [&]( int32_t x, int32_t y ) {
        const float t = ( static_cast<float>( y ) - faceY ) / faceHeight;
        const float grain = fractalNoise( x / ( 9 * u ), y / ( 3 * u ), 501, 3 );
        return scaled( mix( colors.faceTop, colors.faceBottom, t ), 0.95f + 0.1f * grain );
    } );

    // An inner bevel line: light under the rim's top edge, shaded over its bottom edge; the pressed look
    // turns it round, as a sunken plate.
    const bool sunken = look == ButtonLook::PRESSED;
    Mask topEdge = inner;
    topEdge.subtract( inner.shifted( 0, 1 ) );
    Mask bottomEdge = inner;
    bottomEdge.subtract( inner.shifted( 0, -1 ) );
    canvas.paint( topEdge, 0, 0, sunken ? rgb( 70, 50, 24, 0.8f ) : rgb( 255, 255, 240, 0.8f ) );
    canvas.paint( bottomEdge, 0, 0, sunken ? rgb( 255, 245, 220, 0.6f ) : rgb( 90, 60, 24, 0.6f ) );
    if ( sunken ) {
        Mask innerShadow = inner;
        innerShadow.subtract( inner.shifted( 2, 2 ) );
        innerShadow.blur( 1 );
        innerShadow.multiply( inner );
        canvas.paint( innerShadow, 0, 0, rgb( 40, 28, 12, 0.5f ) );
    }

    // A gem at each end of the plate.
    const float gemRadius = std::max( 3.0f, faceHeight * 0.09f );
    for ( const float gemX :
          { faceX + rimWidth + gemRadius + 4 * u, faceX + faceWidth - rimWidth - gemRadius - 4 * u } ) {
        Mask setting( area.width, area.height );
        setting.fillEllipse( gemX, centerY, gemRadius + 1.5f, gemRadius + 1.5f );
        canvas.paint( setting, 0, 0, colors.rimShade );
        Mask gem( area.width, area.height );
        gem.fillEllipse( gemX, centerY, gemRadius, gemRadius );
        canvas.paintWith( gem, 0, 0, [&]( int32_t x, int32_t y ) {
            const float dx = ( static_cast<float>( x ) + 0.5f - gemX ) / gemRadius;
            const float dy = ( static_cast<float>( y ) + 0.5f - centerY ) / gemRadius;
            const float sparkle =
                std::exp( -( ( dx + 0.35f ) * ( dx + 0.35f ) + ( dy + 0.35f ) * ( dy + 0.35f ) ) / 0.08f );
            return mix( scaled( colors.gem, 1.0f - 0.4f * clamp01( dy + 0.3f ) ), rgb( 255, 255, 255 ), sparkle );
        } );
    }
    return canvas;
}
} // namespace datakit
