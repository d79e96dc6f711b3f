/*
 * Paints the landscape behind the menu and turns a finished canvas into RGB bytes. The scene is
 * built from back to front: a sky computed for every pixel, then mountains, castle, hills, lake,
 * mist and woods blended over it, and last a finish over the whole picture. A Scene carries the
 * size, the unit and the place of the sun to the painting functions. Hills are ridge lines, one
 * height per column, filled downwards. The noise calls use fixed seeds, so the order of the layers
 * is what a change is most likely to upset.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "datakit/menu_art.h"
#include "datakit/noise.h"

namespace
{
using datakit::Color;
using datakit::rgb;

// A gradient is a list of these in ascending order of position.
struct ColorStop
{
    float position;
    Color color;
};

// Needs at least one stop; positions outside the list take the colour of the nearest end. Two
// stops at the same position give a hard step and no division by zero, because the first of them
// has already caught any position up to it.
Color gradientAt( const std::vector<ColorStop>& stops, float position )
{
    if ( position <= stops.front().position ) {
        return stops.front().color;
    }
    for ( size_t i = 1; i < stops.size(); ++i ) {
        if ( position <= stops[i].position ) {
            const float t = ( position - stops[i - 1].position ) / ( stops[i].position - stops[i - 1].position );
            // The easing flattens the blend near both stops, so the stops do not show as creases:
            // a quarter of the way gives 0.16, half of it 0.5.
            return datakit::mix( stops[i - 1].color, stops[i].color, t * t * ( 3 - 2 * t ) );
        }
    }
    return stops.back().color;
}

// Adds light without clamping, so a channel may rise above 1; the alpha stays that of the base.
Color add( const Color& base, const Color& light, float amount )
{
    return { base.r + light.r * amount, base.g + light.g * amount, base.b + light.b * amount, base.a };
}

// Everything is placed in units of the picture's height, so the three resolutions show the same scene.
struct Scene
{
    int32_t width;
    int32_t height;
    float unit; // pixels per unit of height / 600
    // The centre of the sun, in pixels of the picture.
    float sunX;
    float sunY;
    // The row, in pixels, where the mountains' haze takes its colour from the sky.
    float horizon;
};

// The list is static because skyColor asks for it once per pixel. The positions are fractions of
// the picture's height; below 0.66 the last colour goes on.
const std::vector<ColorStop>& skyStops()
{
    static const std::vector<ColorStop> stops = { { 0.00f, rgb( 16, 18, 52 ) },   { 0.22f, rgb( 52, 42, 98 ) },
                                                  { 0.40f, rgb( 132, 76, 118 ) }, { 0.52f, rgb( 214, 120, 104 ) },
                                                  { 0.60f, rgb( 248, 170, 96 ) }, { 0.66f, rgb( 255, 214, 146 ) } };
    return stops;
}

// Depends on nothing but the scene and the pixel, never on the canvas. The haze of the mountains
// and the reflection in the lake can therefore ask for sky that is already covered.
Color skyColor( const Scene& scene, int32_t x, int32_t y )
{
    const float v = static_cast<float>( y ) / static_cast<float>( scene.height );
    Color color = gradientAt( skyStops(), v );

    // Both axes are divided by the height, so the distance is the same in every direction and the
    // glow stays round on a wide picture.
    const float dx = ( static_cast<float>( x ) - scene.sunX ) / static_cast<float>( scene.height );
    const float dy = ( static_cast<float>( y ) - scene.sunY ) / static_cast<float>( scene.height );
    const float distance = std::sqrt( dx * dx + dy * dy );
    // Two glows are added: a tight one that falls to about 0.37 at 0.14 of the height from the
    // sun, and a wide one that takes 0.35 of the height to fall as far.
    color = add( color, rgb( 255, 170, 90 ), 0.55f * std::exp( -distance * distance / 0.02f ) );
    color = add( color, rgb( 255, 140, 90 ), 0.22f * std::exp( -distance / 0.35f ) );

    // Stars where the sky is dark.
    if ( v < 0.32f && datakit::hashUnit( x, y, 7 ) > 0.9985f ) {
        // The strength fades to zero at v = 0.32, so the stars do not stop at a visible line. A
        // second seed makes the brightness independent of the draw that placed the star.
        const float brightness = ( 1.0f - v / 0.32f ) * ( 0.4f + 0.6f * datakit::hashUnit( x, y, 8 ) );
        color = add( color, rgb( 255, 250, 230 ), brightness );
    }

    // Clouds: stretched noise in a band across the upper sky, lit from below by the sun.
    const float u = static_cast<float>( x ) / static_cast<float>( scene.height );
    // Clouds fade in between 6 and 16 percent of the height, are full down to 40 percent and are
    // gone at 56 percent.
    const float band = datakit::smoothStep( 0.06f, 0.16f, v ) * ( 1.0f - datakit::smoothStep( 0.40f, 0.56f, v ) );
    if ( band > 0 ) {
        // The vertical frequency is about 3.5 times the horizontal one, which draws the clouds out
        // sideways.
        const float density = datakit::fractalNoise( u * 2.6f, v * 9.0f, 21, 5 );
        const float cloud = datakit::smoothStep( 0.50f, 0.70f, density ) * band;
        if ( cloud > 0 ) {
            // The same noise a little lower down, so seed, frequencies and octaves must match the
            // sample above. Where the density drops downwards the pixel is on the underside of a
            // cloud: a drop of 0.05 raises the light from 0.45 to 0.75.
            const float below = datakit::fractalNoise( u * 2.6f, ( v + 0.012f ) * 9.0f, 21, 5 );
            const float lit = datakit::clamp01( 0.45f + ( density - below ) * 6.0f );
            const float nearSun = std::exp( -distance / 0.45f );
            Color cloudColor = datakit::mix( rgb( 58, 40, 84 ), rgb( 150, 86, 120 ), v / 0.5f );
            cloudColor = datakit::mix( cloudColor, rgb( 255, 176, 120 ), lit * ( 0.25f + 0.75f * nearSun ) );
            color = datakit::mix( color, cloudColor, cloud * 0.9f );
        }
    }

    // The disc is painted after the clouds and so stands in front of them. The edge fades over one
    // pixel: at a unit of 1, a pixel 25.4 from the centre is covered by 0.6.
    if ( distance * static_cast<float>( scene.height ) < 26.0f * scene.unit ) {
        const float edge = datakit::clamp01( 26.0f * scene.unit - distance * static_cast<float>( scene.height ) );
        color = datakit::mix( color, rgb( 255, 240, 200 ), edge );
    }
    return color;
}

// Height of a ridge line over the columns, in pixels from the top.
std::vector<float> ridge( const Scene& scene, float base, float amplitude, float frequency, uint32_t seed )
{
    std::vector<float> heights( static_cast<size_t>( scene.width ) );
    for ( int32_t x = 0; x < scene.width; ++x ) {
        const float u = static_cast<float>( x ) / static_cast<float>( scene.height );
        const float n = datakit::fractalNoise( u * frequency, 0.5f, seed, 5 );
        // The noise lifts the line up from the base: with base 0.63, amplitude 0.16 and noise 0.5
        // it lies at 0.55 of the height, row 330 of 600. Dividing x by the height above keeps the
        // hills' shape at other resolutions.
        heights[static_cast<size_t>( x )] = ( base - amplitude * n ) * static_cast<float>( scene.height );
    }
    return heights;
}

// Paints from a ridge line down to the bottom limit (a fraction of the height; nearer layers cover what
// lies below it) with a colour that the function gives per pixel.
template <typename ColorOf>
void paintBelow( datakit::Canvas& canvas, const std::vector<float>& heights, float bottomLimit, ColorOf colorOf )
{
    const int32_t bottom =
        std::min( canvas.height(), static_cast<int32_t>( bottomLimit * static_cast<float>( canvas.height() ) ) );
    for ( int32_t x = 0; x < canvas.width(); ++x ) {
        // The ridge must have an entry for each column of the canvas.
        const float top = heights[static_cast<size_t>( x )];
        for ( int32_t y = std::max( 0, static_cast<int32_t>( std::floor( top ) ) ); y < bottom; ++y ) {
            // Softens the ridge line: with a top of 330.3, row 330 is covered by 0.7 and the rows
            // below it fully. In that first row the depth handed to the colour function is
            // slightly negative, here -0.3.
            const float coverage = datakit::clamp01( static_cast<float>( y ) + 1.0f - top );
            canvas.blend( x, y, colorOf( x, y, static_cast<float>( y ) - top ), coverage );
        }
    }
}

// The far range goes first and is tinted towards the sky; the near range covers its lower part and
// has no haze.
void paintMountains( datakit::Canvas& canvas, const Scene& scene )
{
    const std::vector<float> far = ridge( scene, 0.63f, 0.16f, 2.4f, 31 );
    // The sky colour is computed once per column, because asking for it again at each pixel of
    // rock would repeat the cloud noise.
    std::vector<Color> haze( static_cast<size_t>( scene.width ) );
    for ( int32_t x = 0; x < scene.width; ++x ) {
        haze[static_cast<size_t>( x )] = skyColor( scene, x, static_cast<int32_t>( scene.horizon ) );
    }
    paintBelow( canvas, far, 0.80f, [&]( int32_t x, int32_t y, float depth ) {
        const Color rock =
            datakit::mix( rgb( 84, 66, 128 ), rgb( 118, 84, 132 ),
                          datakit::fractalNoise( x / ( 40.0f * scene.unit ), y / ( 9.0f * scene.unit ), 33, 3 ) );
        // The haze is 0.38 at the ridge line and thins with depth to 0.18, which it reaches a
        // fifth of the picture's height further down.
        return datakit::mix( rock, haze[static_cast<size_t>( x )],
                             0.38f - std::min( depth / static_cast<float>( scene.height ), 0.2f ) );
    } );
    const std::vector<float> near = ridge( scene, 0.66f, 0.12f, 4.2f, 41 );
    paintBelow( canvas, near, 0.84f, [&]( int32_t x, int32_t y, float ) {
        const float n = datakit::fractalNoise( x / ( 30.0f * scene.unit ), y / ( 6.0f * scene.unit ), 43, 3 );
        return datakit::mix( rgb( 60, 48, 88 ), rgb( 82, 60, 96 ), n );
    } );
}

// Appends outlines as x, y pairs and paints nothing itself. A positive roofHeight gives a pointed
// roof with an overhang, zero gives battlements. Roofs and merlons reach one pixel into the wall
// so that no gap opens between them.
void addTower( std::vector<std::vector<float>>& shapes, float left, float right, float top, float bottom,
               float roofHeight, float unit )
{
    shapes.push_back( { left, bottom, left, top, right, top, right, bottom } );
    if ( roofHeight > 0 ) {
        const float overhang = 3.0f * unit;
        shapes.push_back(
            { left - overhang, top + 1, ( left + right ) / 2, top - roofHeight, right + overhang, top + 1 } );
    } else {
        // Battlements: merlons along the top edge.
        const float merlon = 5.0f * unit;
        // Merlon and gap are equally wide, and a merlon that would stick out on the right is left
        // off; the half pixel allows for rounding. A wall 72 pixels wide at a unit of 1 gets
        // seven, starting at 0, 10 and so on to 60.
        for ( float x = left; x + merlon <= right + 0.5f; x += 2 * merlon ) {
            shapes.push_back( { x, top + 1, x, top - merlon, x + merlon, top - merlon, x + merlon, top + 1 } );
        }
    }
}

// Gathers the outlines in canvas coordinates first and then fills them into one mask, so
// overlapping towers become a single silhouette.
void paintCastle( datakit::Canvas& canvas, const Scene& scene, float centerX, float groundY )
{
    const float u = scene.unit;
    std::vector<std::vector<float>> shapes;
    // Curtain wall, keep and towers, from left to right.
    addTower( shapes, centerX - 118 * u, centerX + 122 * u, groundY - 52 * u, groundY + 70 * u, 0, u );
    addTower( shapes, centerX - 36 * u, centerX + 36 * u, groundY - 118 * u, groundY, 0, u );
    addTower( shapes, centerX - 88 * u, centerX - 60 * u, groundY - 132 * u, groundY, 44 * u, u );
    addTower( shapes, centerX + 48 * u, centerX + 80 * u, groundY - 168 * u, groundY, 52 * u, u );
    // The outer towers, like the curtain wall, reach 70 units below the ground line, because the
    // hill falls away to both sides. The hill is painted afterwards and hides what is too long.
    addTower( shapes, centerX - 132 * u, centerX - 110 * u, groundY - 84 * u, groundY + 70 * u, 30 * u, u );
    addTower( shapes, centerX + 112 * u, centerX + 132 * u, groundY - 92 * u, groundY + 70 * u, 32 * u, u );
    // This turret stands on the keep: its foot is at 110 units and the keep's top at 118, so the
    // two overlap.
    addTower( shapes, centerX - 12 * u, centerX + 12 * u, groundY - 150 * u, groundY - 110 * u, 28 * u, u );
    // A pennant on the tallest tower.
    const float poleX = centerX + 64 * u;
    // The tip of the tallest roof, 168 + 52 = 220 units above the ground; the pole starts here.
    const float poleTop = groundY - 168 * u - 52 * u;
    shapes.push_back( { poleX - 0.8f * u, poleTop, poleX + 0.8f * u, poleTop, poleX + 0.8f * u, poleTop - 18 * u,
                        poleX - 0.8f * u, poleTop - 18 * u } );
    shapes.push_back( { poleX, poleTop - 18 * u, poleX + 22 * u, poleTop - 13 * u, poleX, poleTop - 8 * u } );

    // The castle's masks cover only its surroundings; (originX, originY) is their top-left corner.
    const int32_t originX = static_cast<int32_t>( centerX - 160 * u );
    const int32_t originY = static_cast<int32_t>( poleTop - 30 * u );
    // The margins must hold all the shapes: the outer towers with their roofs reach 135 units to
    // either side of 160, the pennant's pole takes 18 of the 30 units above the roof, and the
    // walls end 70 units below the ground of 80.
    const int32_t maskWidth = static_cast<int32_t>( 320 * u );
    const int32_t maskHeight = static_cast<int32_t>( groundY + 80 * u ) - originY;
    datakit::Mask mask( maskWidth, maskHeight );
    // The shape is taken by value because it is moved into the mask's coordinates here.
    for ( std::vector<float> shape : shapes ) {
        for ( size_t i = 0; i < shape.size(); i += 2 ) {
            shape[i] -= static_cast<float>( originX );
            shape[i + 1] -= static_cast<float>( originY );
        }
        mask.fillPolygon( shape );
    }
    // The castle stands against the sun: a dark silhouette with a warm rim on its top edges.
    datakit::Mask rim = mask.shifted( 0, static_cast<int32_t>( std::lround( 2 * u ) ) );
    datakit::Mask edge = mask;
    // Taking away the copy moved down leaves the pixels with no castle 2 units above them, which
    // are the edges that face upwards.
    edge.subtract( rim );
    canvas.paint( mask, originX, originY, rgb( 30, 24, 44 ) );
    canvas.paint( edge, originX, originY, rgb( 236, 150, 96, 0.55f ) );

    // Lit windows with a soft glow.
    datakit::Mask windows( maskWidth, maskHeight );
    // Centres of the windows in units from the castle's middle and its ground line; negative y is
    // up. They are tied to the towers above and have to move with them.
    const float windowSpots[][2] = { { -20, -96 },  { 0, -96 },   { 20, -96 },  { -10, -64 }, { 10, -64 },
                                     { -74, -110 }, { -74, -80 }, { 64, -140 }, { 64, -104 }, { 64, -70 },
                                     { -121, -60 }, { 122, -66 }, { 0, -136 },  { -40, -30 }, { 40, -30 } };
    for ( const auto& spot : windowSpots ) {
        windows.fillRoundedRect( centerX - static_cast<float>( originX ) + spot[0] * u - 2.2f * u,
                                 groundY - static_cast<float>( originY ) + spot[1] * u - 4 * u, 4.4f * u, 8 * u,
                                 2.2f * u );
    }
    // The blurred copy is painted first and the sharp windows over it, so the light spreads while
    // the panes keep their outline.
    datakit::Mask glow = windows;
    glow.blur( static_cast<int32_t>( std::lround( 4 * u ) ) );
    canvas.paint( glow, originX, originY, rgb( 255, 170, 70, 0.9f ) );
    canvas.paint( windows, originX, originY, rgb( 255, 222, 130 ) );
}

void paintTree( datakit::Mask& mask, float x, float groundY, float height )
{
    // A fir: three stacked triangles and a short trunk.
    const float width = height * 0.42f;
    // The tiers overlap and get narrower. For a height of 100 they span 12 to 62, 38 to 84 and 64
    // to 106 above the ground, so the tip ends slightly above the nominal height.
    for ( int tier = 0; tier < 3; ++tier ) {
        const float tierBottom = groundY - height * ( 0.12f + 0.26f * static_cast<float>( tier ) );
        const float tierWidth = width * ( 1.0f - 0.24f * static_cast<float>( tier ) );
        const float tierTop = tierBottom - height * ( 0.5f - 0.04f * static_cast<float>( tier ) );
        mask.fillPolygon( { x - tierWidth / 2, tierBottom, x, tierTop, x + tierWidth / 2, tierBottom } );
    }
    // The trunk reaches into the lowest tier at the top and a little below the ground at the foot.
    mask.fillRect( x - height * 0.03f, groundY - height * 0.14f, height * 0.06f, height * 0.16f );
}

// Goes through the columns in steps with at most one tree for each, and collects the trees in one
// mask, so overlapping trees merge into one flat colour. Call it before painting the ground of the
// same ridge, which then covers the feet.
void paintWoods( datakit::Canvas& canvas, const Scene& scene, const std::vector<float>& ground, uint32_t seed,
                 float minimumHeight, float maximumHeight, float density, const Color& color )
{
    datakit::Mask mask( canvas.width(), canvas.height() );
    // At least 1, since a step of 0 would keep the loop below from advancing.
    const int32_t step = std::max( 1, static_cast<int32_t>( 9.0f * scene.unit ) );
    for ( int32_t x = 0; x < canvas.width(); x += step ) {
        // The step's number and a row of 0, 1 or 2 give separate draws for presence, shift and
        // height, the same on each run.
        const float chance = datakit::hashUnit( x / step, 0, seed );
        // Groves: trees grow where a slow noise is high.
        const float grove = datakit::fractalNoise( static_cast<float>( x ) / ( 120.0f * scene.unit ), 0.3f, seed, 2 );
        // With a grove value of 0.5 the limit equals the density; higher values crowd the trees
        // and lower ones leave clearings.
        if ( chance > density * grove * 2.0f ) {
            continue;
        }
        const float jitter = ( datakit::hashUnit( x / step, 1, seed ) - 0.5f ) * static_cast<float>( step );
        const float treeX = static_cast<float>( x ) + jitter;
        // The shift can carry a tree past either side of the picture, where the ridge has no
        // entry, so the lookup uses the nearest column.
        const int32_t column = std::clamp( static_cast<int32_t>( treeX ), 0, canvas.width() - 1 );
        const float height =
            ( minimumHeight + ( maximumHeight - minimumHeight ) * datakit::hashUnit( x / step, 2, seed ) ) * scene.unit;
        paintTree( mask, treeX, ground[static_cast<size_t>( column )] + 3 * scene.unit, height );
    }
    canvas.paint( mask, 0, 0, color );
}

// A lake in the valley that mirrors the evening sky, broken by ripples.
void paintLake( datakit::Canvas& canvas, const Scene& scene )
{
    // The lake lies between 76.5 and 85 percent of the height, and v runs from 0 at its far shore
    // to 1 at the near one.
    const float top = 0.765f * static_cast<float>( scene.height );
    const float bottom = 0.85f * static_cast<float>( scene.height );
    for ( int32_t y = static_cast<int32_t>( top ); y < static_cast<int32_t>( bottom ); ++y ) {
        const float v = ( static_cast<float>( y ) - top ) / ( bottom - top );
        // The shore: wider in the middle of the lake's depth, ragged at both ends.
        const float halfWidth = 0.24f * std::sqrt( std::max( 0.0f, 1.0f - ( 2 * v - 1 ) * ( 2 * v - 1 ) ) );
        for ( int32_t x = 0; x < scene.width; ++x ) {
            const float u = static_cast<float>( x ) / static_cast<float>( scene.width );
            const float ragged = 0.03f * ( datakit::valueNoise( u * 30.0f, v * 3.0f, 131 ) - 0.5f );
            // The distance inside the shore as a fraction of the width, negative outside. The
            // centre at 0.30 is also the castle's place in paintScene, so the two have to be moved
            // together.
            const float inside = halfWidth + ragged - std::fabs( u - 0.30f );
            if ( inside <= 0 ) {
                continue;
            }
            // The mirrored sky: the row as far above the horizon as this one lies below the lake's top.
            const int32_t mirrored = std::max( 0, static_cast<int32_t>( 0.56f * static_cast<float>( scene.height ) -
                                                                        2.5f * ( static_cast<float>( y ) - top ) ) );
            const float ripple = datakit::valueNoise( static_cast<float>( x ) / ( 26.0f * scene.unit ),
                                                      static_cast<float>( y ) / ( 1.6f * scene.unit ), 133 );
            // The colour comes from the sky function and not from the canvas, so the castle and
            // the mountains have no reflection. At a height of 600 the mirrored row goes from
            // about 336 at the far shore up to about 208 at the near one.
            Color color = skyColor( scene, x, mirrored );
            color = datakit::scaled( color, 0.42f + 0.3f * ripple * ripple );
            // The far shore fades in, so the bright mirrored horizon does not draw a hard line.
            const float coverage =
                datakit::clamp01( inside * static_cast<float>( scene.width ) ) * datakit::smoothStep( 0.0f, 0.25f, v );
            // The coverage also fades over the last pixel before the shore, and a little of the
            // hill shows through everywhere.
            canvas.blend( x, y, color, coverage * 0.92f );
        }
    }
}

// Works from the castle hill to the nearest ridge, each layer over the ones before; castleGround
// receives the row of the hill's ridge under the castle.
void paintForeground( datakit::Canvas& canvas, const Scene& scene, float castleX, float& castleGround )
{
    // The castle hill: a gentle mound under the castle.
    std::vector<float> hill = ridge( scene, 0.74f, 0.05f, 2.0f, 51 );
    for ( int32_t x = 0; x < scene.width; ++x ) {
        // The mound is a bell curve: 0.10 of the height at the castle and about 0.037 at a
        // distance of 0.34 of the height. Subtracting raises the line, since rows count downwards.
        const float d = ( static_cast<float>( x ) - castleX ) / ( 0.34f * static_cast<float>( scene.height ) );
        hill[static_cast<size_t>( x )] -= 0.10f * static_cast<float>( scene.height ) * std::exp( -d * d );
    }
    castleGround = hill[static_cast<size_t>( std::clamp( static_cast<int32_t>( castleX ), 0, scene.width - 1 ) )];
    // Four units below the ridge, so that the hill painted next overlaps the castle's foot.
    paintCastle( canvas, scene, castleX, castleGround + 4 * scene.unit );
    paintWoods( canvas, scene, hill, 61, 12, 24, 0.55f, rgb( 44, 40, 66 ) );
    paintBelow( canvas, hill, 0.95f, [&]( int32_t x, int32_t y, float depth ) {
        const float n = datakit::fractalNoise( x / ( 24.0f * scene.unit ), y / ( 5.0f * scene.unit ), 53, 4 );
        const Color top = datakit::mix( rgb( 44, 42, 66 ), rgb( 62, 54, 76 ), n );
        // The sun catches the crest of the hill.
        const float rim = std::exp( -depth / ( 2.5f * scene.unit ) ) * 0.5f;
        return datakit::mix( datakit::mix( top, rgb( 30, 38, 50 ), datakit::clamp01( depth / ( 60.0f * scene.unit ) ) ),
                             rgb( 214, 130, 110 ), rim );
    } );
    paintLake( canvas, scene );

    // Mist in the valley behind the nearer hills.
    const float mistY = 0.80f * static_cast<float>( scene.height );
    // The mist is densest at 80 percent of the height. The test below skips rows more than about
    // 50 units away, which would get less than 0.01 and would cost noise for the whole width.
    for ( int32_t y = 0; y < scene.height; ++y ) {
        const float d = ( static_cast<float>( y ) - mistY ) / ( 26.0f * scene.unit );
        const float strength = 0.4f * std::exp( -d * d );
        if ( strength < 0.01f ) {
            continue;
        }
        for ( int32_t x = 0; x < scene.width; ++x ) {
            const float n = datakit::fractalNoise( x / ( 90.0f * scene.unit ), y / ( 14.0f * scene.unit ), 71, 3 );
            canvas.blend( x, y, rgb( 236, 172, 168 ), strength * datakit::smoothStep( 0.42f, 0.75f, n ) );
        }
    }

    // The nearer ridges lie lower, carry taller trees and get darker colours, which gives the
    // picture its depth.
    const std::vector<float> middle = ridge( scene, 0.88f, 0.08f, 2.8f, 81 );
    paintWoods( canvas, scene, middle, 83, 22, 44, 0.7f, rgb( 24, 34, 38 ) );
    paintBelow( canvas, middle, 1.0f, [&]( int32_t x, int32_t y, float ) {
        const float n = datakit::fractalNoise( x / ( 18.0f * scene.unit ), y / ( 4.0f * scene.unit ), 85, 4 );
        return datakit::mix( rgb( 26, 40, 40 ), rgb( 40, 58, 50 ), n );
    } );

    // With a base of 1.00 the line touches the picture's lower edge where the noise is 0, and
    // nothing is filled in such a column.
    const std::vector<float> front = ridge( scene, 1.00f, 0.10f, 1.6f, 91 );
    paintWoods( canvas, scene, front, 93, 50, 90, 0.6f, rgb( 12, 18, 22 ) );
    paintBelow( canvas, front, 1.0f, [&]( int32_t x, int32_t y, float ) {
        const float n = datakit::fractalNoise( x / ( 14.0f * scene.unit ), y / ( 3.0f * scene.unit ), 95, 4 );
        return datakit::mix( rgb( 14, 22, 24 ), rgb( 24, 36, 32 ), n );
    } );
}

// Brush-like streaks and grain over the whole picture, and a darker rim.
void paintFinish( datakit::Canvas& canvas, const Scene& scene )
{
    // Half the diagonal, so the distance used below is 1 in the corners whatever the picture's
    // shape.
    const float centerX = static_cast<float>( scene.width ) / 2;
    const float centerY = static_cast<float>( scene.height ) / 2;
    const float reach = std::sqrt( centerX * centerX + centerY * centerY );
    for ( int32_t y = 0; y < scene.height; ++y ) {
        for ( int32_t x = 0; x < scene.width; ++x ) {
            // Here y is divided by more than x, so the strokes run downwards, unlike the sideways
            // grain of the hills.
            const float stroke = datakit::fractalNoise( x / ( 3.0f * scene.unit ), y / ( 11.0f * scene.unit ), 101, 2 );
            const float grain = datakit::hashUnit( x, y, 103 );
            const float dx = ( static_cast<float>( x ) - centerX ) / reach;
            const float dy = ( static_cast<float>( y ) - centerY ) / reach;
            // The centre keeps its brightness up to 0.45 of the way to a corner; in the corner
            // itself the factor is about 0.56.
            const float vignette = 1.0f - 0.45f * datakit::smoothStep( 0.45f, 1.05f, std::sqrt( dx * dx + dy * dy ) );
            const float factor = vignette * ( 1.0f + 0.07f * ( stroke - 0.5f ) + 0.025f * ( grain - 0.5f ) );
            // The pixel is changed in place, so this must come after all the layers and run once;
            // a second pass would darken the rim again.
            datakit::Color& pixel = canvas.ref( x, y );
            pixel = datakit::scaled( pixel, factor );
        }
    }
}
} // namespace

namespace datakit
{
// The sky has to fill the canvas first, because the later layers blend over what is there. At 800
// x 600 the unit is 1, the sun stands at 360, 264 and the horizon is row 384.
Canvas paintScene( int32_t width, int32_t height )
{
    Scene scene;
    scene.width = width;
    scene.height = height;
    scene.unit = static_cast<float>( height ) / 600.0f;
    scene.sunX = 0.45f * static_cast<float>( width );
    scene.sunY = 0.44f * static_cast<float>( height );
    scene.horizon = 0.64f * static_cast<float>( height );

    Canvas canvas( width, height );
    for ( int32_t y = 0; y < height; ++y ) {
        for ( int32_t x = 0; x < width; ++x ) {
            canvas.ref( x, y ) = skyColor( scene, x, y );
        }
    }
    paintMountains( canvas, scene );
    float castleGround = 0;
    paintForeground( canvas, scene, 0.30f * static_cast<float>( width ), castleGround );
    paintFinish( canvas, scene );
    return canvas;
}

// The alpha is dropped, so the canvas must be opaque already.
RgbPicture toRgbPicture( const Canvas& canvas )
{
    RgbPicture picture;
    picture.width = canvas.width();
    picture.height = canvas.height();
    // The cast comes first so that the product is computed in size_t.
    picture.pixels.reserve( static_cast<size_t>( canvas.width() ) * canvas.height() * 3 );
    for ( int32_t y = 0; y < canvas.height(); ++y ) {
        for ( int32_t x = 0; x < canvas.width(); ++x ) {
            const Color& color = canvas.at( x, y );
            // At most half a byte step up or down, taken from the pixel's position. The three
            // channels share one value, so the dither changes the brightness and adds no specks of
            // colour.
            const float dither = ( hashUnit( x, y, 211 ) - 0.5f ) / 255.0f;
            picture.pixels.push_back( toByte( color.r + dither ) );
            picture.pixels.push_back( toByte( color.g + dither ) );
            picture.pixels.push_back( toByte( color.b + dither ) );
        }
    }
    return picture;
}
} // namespace datakit
