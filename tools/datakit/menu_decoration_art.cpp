/*
 * Paints the three decorations of the menu: the glass panel, the lettered title and the crest.
 * Each function makes a canvas of its layout rectangle's size and works in that canvas's own
 * coordinates, from the back to the front, by filling masks and painting colours through them.
 * Most lengths are multiples of a unit taken from the screen height, so the shapes keep their
 * proportions across resolutions. The frame, the rim and the lettering share one gold gradient.
 */
#include <algorithm>
#include <cmath>

#include "datakit/font_renderer.h"
#include "datakit/menu_art.h"
#include "datakit/noise.h"

namespace
{
using datakit::Color;
using datakit::rgb;

// One unit is a pixel at a height of 600; at a height of 768 it is 1.28 pixels.
float unitOf( const datakit::MenuLayout& layout )
{
    return static_cast<float>( layout.height ) / 600.0f;
}

// Gold that gets lighter towards the top of a shape.
Color goldAt( float t )
{
    // The clamp lets callers pass values outside 0 to 1: above the shape gives the lightest gold,
    // below it the darkest.
    return datakit::mix( rgb( 255, 232, 150 ), rgb( 176, 116, 40 ), datakit::clamp01( t ) );
}

// The size is the distance from the centre to a corner, so the diamond is twice that wide and
// high.
void paintDiamond( datakit::Canvas& canvas, float x, float y, float size, const Color& color )
{
    datakit::Mask mask( canvas.width(), canvas.height() );
    mask.fillPolygon( { x, y - size, x + size, y, x, y + size, x - size, y } );
    canvas.paint( mask, 0, 0, color );
}
} // namespace

namespace datakit
{
Canvas paintPanel( const MenuLayout& layout )
{
    const float u = unitOf( layout );
    const Rect& panel = layout.panel;
    Canvas canvas( panel.width, panel.height );
    const float radius = 14 * u;

    // A dark glass plate with a soft edge, so the scene shows through.
    Mask plate( panel.width, panel.height );
    // The plate stays 3 units inside the canvas, which leaves the blurred shade below some room to
    // fade out around it.
    plate.fillRoundedRect( 3 * u, 3 * u, static_cast<float>( panel.width ) - 6 * u,
                           static_cast<float>( panel.height ) - 6 * u, radius );
    Mask shade = plate;
    shade.blur( static_cast<int32_t>( std::lround( 3 * u ) ) );
    canvas.paint( shade, 0, 0, rgb( 0, 0, 0, 0.45f ) );
    canvas.paintWith( plate, 0, 0, [&]( int32_t x, int32_t y ) {
        const float t = static_cast<float>( y ) / static_cast<float>( panel.height );
        // Dividing x by more than y stretches the noise sideways, so the glass gets horizontal
        // streaks.
        const float n = fractalNoise( x / ( 30 * u ), y / ( 8 * u ), 401, 3 );
        Color color = mix( rgb( 34, 26, 48 ), rgb( 16, 14, 26 ), t );
        color = scaled( color, 0.9f + 0.2f * n );
        // Set last, so the plate's alpha is 0.72 whatever mixing and scaling made of it.
        color.a = 0.72f;
        return color;
    } );

    // A double gold frame.
    const float inset = 7 * u;
    Mask outer( panel.width, panel.height );
    outer.fillRoundedRect( inset, inset, static_cast<float>( panel.width ) - 2 * inset,
                           static_cast<float>( panel.height ) - 2 * inset, radius - 3 * u );
    Mask inner( panel.width, panel.height );
    // The lower bound keeps the frame at least 2 pixels wide on small screens.
    const float line = std::max( 2.0f, 2.5f * u );
    inner.fillRoundedRect( inset + line, inset + line, static_cast<float>( panel.width ) - 2 * ( inset + line ),
                           static_cast<float>( panel.height ) - 2 * ( inset + line ), radius - 3 * u - line );
    outer.subtract( inner );
    canvas.paintWith( outer, 0, 0, [&]( int32_t, int32_t y ) {
        return goldAt( static_cast<float>( y ) / static_cast<float>( panel.height ) );
    } );
    // The second line starts 4 units inside the first: 7 + 2.5 + 4 = 13.5 pixels from the panel's
    // edge at a height of 600.
    const float innerInset = inset + line + 4 * u;
    Mask thin( panel.width, panel.height );
    thin.fillRoundedRect( innerInset, innerInset, static_cast<float>( panel.width ) - 2 * innerInset,
                          static_cast<float>( panel.height ) - 2 * innerInset, radius - 6 * u );
    Mask thinInner( panel.width, panel.height );
    // Inset by one pixel, not by a unit, so this line stays a hairline at any resolution.
    thinInner.fillRoundedRect( innerInset + 1, innerInset + 1, static_cast<float>( panel.width ) - 2 * innerInset - 2,
                               static_cast<float>( panel.height ) - 2 * innerInset - 2, radius - 6 * u - 1 );
    thin.subtract( thinInner );
    canvas.paint( thin, 0, 0, rgb( 200, 150, 70, 0.8f ) );

    // Corner studs.
    const float stud = 5 * u;
    // The centres lie 8 units inside the frame's outer edge, that is 15 units from the panel's
    // edges.
    const float corners[4][2] = { { inset + 8 * u, inset + 8 * u },
                                  { static_cast<float>( panel.width ) - inset - 8 * u, inset + 8 * u },
                                  { inset + 8 * u, static_cast<float>( panel.height ) - inset - 8 * u },
                                  { static_cast<float>( panel.width ) - inset - 8 * u,
                                    static_cast<float>( panel.height ) - inset - 8 * u } };
    // A dark diamond with a smaller gold one over it: with 5 and 3.5 units, 1.5 units of the dark
    // one remain as a border.
    for ( const auto& corner : corners ) {
        paintDiamond( canvas, corner[0], corner[1], stud, rgb( 120, 70, 20 ) );
        paintDiamond( canvas, corner[0], corner[1], stud - 1.5f * u, goldAt( 0.2f ) );
    }
    return canvas;
}

// Without a usable title font the result is an empty canvas of the full title size, so the caller
// can place the layer as usual. The subtitle is skipped along with the title, because its place
// depends on the height of the letters.
Canvas paintTitle( const MenuLayout& layout, const std::string& titleFontPath )
{
    const float u = unitOf( layout );
    const Rect& area = layout.title;
    Canvas canvas( area.width, area.height );
    if ( titleFontPath.empty() ) {
        return canvas;
    }
    int32_t baseline = 0;
    // The mask gets this padding around the ink so that the outline can grow beyond the letters.
    const int32_t margin = static_cast<int32_t>( std::lround( 8 * u ) );
    std::optional<Mask> letters =
        renderTextMask( titleFontPath, static_cast<int32_t>( std::lround( 70 * u ) ), "Tarnwick", margin, baseline );
    if ( !letters ) {
        return canvas;
    }
    const int32_t left = static_cast<int32_t>( std::lround( 10 * u ) );
    const int32_t top = static_cast<int32_t>( std::lround( 6 * u ) );

    // The width is rounded and never below 2 pixels: at a height of 600 the 2.5 units become 3
    // pixels.
    Mask outline = letters->dilated( std::max( 2, static_cast<int32_t>( std::lround( 2.5f * u ) ) ) );
    Mask shadow =
        outline.shifted( static_cast<int32_t>( std::lround( 4 * u ) ), static_cast<int32_t>( std::lround( 5 * u ) ) );
    shadow.blur( static_cast<int32_t>( std::lround( 3 * u ) ) );
    // Shadow, outline and letters share one offset so that they line up, and they go on in this
    // order because each covers part of the one before.
    canvas.paint( shadow, left, top, rgb( 0, 0, 0, 0.7f ) );
    canvas.paint( outline, left, top, rgb( 52, 24, 12 ) );
    // The padding is taken off both ends, so the gradient runs over the ink itself and not over
    // the empty margin.
    const float inkTop = static_cast<float>( margin );
    const float inkHeight = static_cast<float>( letters->height() - 2 * margin );
    canvas.paintWith( *letters, left, top, [&]( int32_t x, int32_t y ) {
        const float t = ( static_cast<float>( y ) - inkTop ) / inkHeight;
        // A bright band across the letters, as on polished metal.
        const float shine = std::exp( -( t - 0.32f ) * ( t - 0.32f ) / 0.01f );
        const float n = fractalNoise( x / ( 6 * u ), y / ( 3 * u ), 411, 2 );
        // The factor makes the gold reach its darkest shade at t = 0.91, a little above the foot
        // of the ink.
        Color color = goldAt( t * 1.1f );
        // The shine is 1 at t = 0.32 and falls to about 0.37 a tenth of the ink's height away; at
        // its peak it replaces 70 percent of the gold.
        color = mix( color, rgb( 255, 248, 214 ), shine * 0.7f );
        return scaled( color, 0.92f + 0.16f * n );
    } );

    // The subtitle in a smaller plain face under the title.
    int32_t subtitleBaseline = 0;
    // A missing subtitle font leaves out the subtitle alone; the title painted above stays.
    const std::string subtitleFont = findFontFile( "DejaVuSerif.ttf" );
    std::optional<Mask> subtitle = subtitleFont.empty()
                                       ? std::nullopt
                                       : renderTextMask( subtitleFont, static_cast<int32_t>( std::lround( 17 * u ) ),
                                                         "sample data", 2, subtitleBaseline );
    if ( subtitle ) {
        const int32_t subtitleX = left + margin + static_cast<int32_t>( std::lround( 6 * u ) );
        // The title mask's lower margin is taken back, so the subtitle's mask starts 2 units below
        // the ink and not below the padding.
        const int32_t subtitleY = top + letters->height() - margin + static_cast<int32_t>( std::lround( 2 * u ) );
        Mask subtitleShadow = subtitle->shifted( 1, 2 );
        subtitleShadow.blur( 1 );
        canvas.paint( subtitleShadow, subtitleX, subtitleY, rgb( 0, 0, 0, 0.8f ) );
        canvas.paint( *subtitle, subtitleX, subtitleY, rgb( 240, 214, 170 ) );
    }
    return canvas;
}

// Three shapes on top of one another: the gold shield, a smaller red shield that leaves a gold
// rim, and the tower.
Canvas paintCrest( const MenuLayout& layout )
{
    const float u = unitOf( layout );
    const Rect& area = layout.crest;
    Canvas canvas( area.width, area.height );
    const float w = static_cast<float>( area.width );
    const float h = static_cast<float>( area.height );

    // A heater shield: straight top, sides curving to a point.
    const auto shield = [&]( float inset ) {
        // The outline is a list of x, y pairs that runs clockwise from the top left corner.
        std::vector<float> points;
        const float left = inset;
        const float right = w - inset;
        const float top = inset;
        const float bottom = h - inset;
        points.insert( points.end(), { left, top, right, top } );
        const int steps = 16;
        // A quarter ellipse, with 1.5708 as a quarter turn. At t = 0 the point is on the right
        // side, 42 percent of the way down, so the side above it is straight; at t = 1 it is the
        // tip at the middle of the bottom.
        for ( int i = 0; i <= steps; ++i ) {
            const float t = static_cast<float>( i ) / steps;
            const float x = right - ( right - w / 2 ) * ( 1 - std::cos( t * 1.5708f ) );
            const float y = top + ( bottom - top ) * ( 0.42f + 0.58f * std::sin( t * 1.5708f ) );
            points.insert( points.end(), { x, y } );
        }
        // The left side is the mirror image, walked backwards from the tip to the straight part;
        // walked forwards, the outline would cross itself.
        for ( int i = steps; i >= 0; --i ) {
            const float t = static_cast<float>( i ) / steps;
            const float x = left + ( w / 2 - left ) * ( 1 - std::cos( t * 1.5708f ) );
            const float y = top + ( bottom - top ) * ( 0.42f + 0.58f * std::sin( t * 1.5708f ) );
            points.insert( points.end(), { x, y } );
        }
        return points;
    };

    Mask rim( area.width, area.height );
    rim.fillPolygon( shield( 1 ) );
    canvas.paintWith( rim, 0, 0, [&]( int32_t, int32_t y ) { return goldAt( static_cast<float>( y ) / h ); } );

    Mask field( area.width, area.height );
    // The rim's shield is inset by 1 pixel and this one by 5 units, so at a height of 600 a border
    // of about 4 pixels stays gold.
    field.fillPolygon( shield( 5 * u ) );
    canvas.paintWith( field, 0, 0, [&]( int32_t x, int32_t y ) {
        const float n = fractalNoise( x / ( 5 * u ), y / ( 5 * u ), 421, 2 );
        const float t = static_cast<float>( y ) / h;
        return scaled( mix( rgb( 176, 36, 40 ), rgb( 96, 14, 22 ), t ), 0.9f + 0.2f * n );
    } );

    // A gold tower on the field.
    Mask tower( area.width, area.height );
    const float cx = w / 2;
    const float baseY = h * 0.70f;
    const float towerWidth = w * 0.30f;
    const float towerTop = h * 0.30f;
    tower.fillRect( cx - towerWidth / 2, towerTop, towerWidth, baseY - towerTop );
    // A fifth of the width gives three merlons with two gaps between them, starting at fifths 0, 2
    // and 4, so both ends of the tower carry one.
    const float merlon = towerWidth / 5;
    for ( int i = 0; i < 3; ++i ) {
        // The extra pixel of height overlaps the tower's body, so no seam shows between them.
        tower.fillRect( cx - towerWidth / 2 + static_cast<float>( 2 * i ) * merlon, towerTop - merlon, merlon,
                        merlon + 1 );
    }
    Mask gate( area.width, area.height );
    // The radius is half the gate's width, which makes a round arch. The shape runs 2 pixels past
    // the foot of the tower so that the opening cuts through its lower edge.
    gate.fillRoundedRect( cx - merlon * 0.8f, baseY - towerWidth * 0.55f, merlon * 1.6f, towerWidth * 0.55f + 2,
                          merlon * 0.8f );
    // Cutting the gate out of the mask, instead of painting it, lets the red field show through.
    tower.subtract( gate );
    canvas.paintWith( tower, 0, 0, [&]( int32_t, int32_t y ) {
        // Rows of the merlons lie above towerTop and give a negative value, which goldAt clamps to
        // the lightest gold.
        return goldAt( ( static_cast<float>( y ) - towerTop ) / ( baseY - towerTop ) );
    } );
    return canvas;
}
} // namespace datakit
