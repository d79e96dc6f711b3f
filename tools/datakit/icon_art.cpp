#include "datakit/icon_art.h"

#include <algorithm>
#include <cmath>

#include "datakit/menu_art.h"
#include "datakit/sample_layout.h"

namespace
{
using datakit::Color;
using datakit::rgb;

// The crest of the 800 x 600 menu is 78 pixels wide: the icon keeps that ratio of crest to scale, so the rim
// and the tower have the menu's proportions at every size.
constexpr float MENU_HEIGHT_PER_CREST_WIDTH = 600.0f / 78.0f;

Color skyAt( float t )
{
    // Night blue at the top to a warm glow at the horizon, as the menu's sky.
    if ( t < 0.55f ) {
        return datakit::mix( rgb( 20, 22, 60 ), rgb( 132, 76, 118 ), datakit::smoothStep( 0.0f, 0.55f, t ) );
    }
    return datakit::mix( rgb( 132, 76, 118 ), rgb( 250, 176, 100 ), datakit::smoothStep( 0.55f, 0.85f, t ) );
}

datakit::Canvas paintCrestAt( int32_t width )
{
    datakit::MenuLayout layout;
    layout.height = static_cast<int32_t>( std::lround( static_cast<float>( width ) * MENU_HEIGHT_PER_CREST_WIDTH ) );
    layout.width = layout.height * 4 / 3;
    layout.crest = { 0, 0, width, width * 11 / 10 };
    return datakit::paintCrest( layout );
}
} // namespace

namespace datakit
{
Canvas paintIcon( int32_t size )
{
    size = std::clamp( size, ICON_MIN_SIZE, ICON_MAX_SIZE );
    const float s = static_cast<float>( size );
    Canvas canvas( size, size );

    // The tile leaves a small margin for its shadow, as desktop icons do.
    const float margin = 0.05f * s;
    const float tileSize = s - 2 * margin;
    const float radius = 0.18f * s;
    Mask tile( size, size );
    tile.fillRoundedRect( margin, margin, tileSize, tileSize, radius );

    Mask shadow = tile.shifted( 0, std::max( 1, static_cast<int32_t>( std::lround( 0.015f * s ) ) ) );
    shadow.blur( std::max( 1, static_cast<int32_t>( std::lround( 0.02f * s ) ) ) );
    canvas.paint( shadow, 0, 0, rgb( 0, 0, 0, 0.4f ) );

    const float sunX = 0.5f * s;
    const float sunY = 0.80f * s;
    canvas.paintWith( tile, 0, 0, [&]( int32_t x, int32_t y ) {
        const float t = ( static_cast<float>( y ) - margin ) / tileSize;
        const float dx = ( static_cast<float>( x ) - sunX ) / s;
        const float dy = ( static_cast<float>( y ) - sunY ) / s;
        const float glow = std::exp( -( dx * dx + dy * dy ) / 0.05f );
        return mix( skyAt( t ), rgb( 255, 226, 160 ), 0.6f * glow );
    } );

    // Two rows of hills across the bottom of the tile.
    for ( int layer = 0; layer < 2; ++layer ) {
        const float base = ( layer == 0 ? 0.78f : 0.86f ) * s;
        const float amplitude = ( layer == 0 ? 0.05f : 0.03f ) * s;
        std::vector<float> ridge;
        const int steps = 48;
        for ( int i = 0; i <= steps; ++i ) {
            const float x = s * static_cast<float>( i ) / steps;
            const float phase = static_cast<float>( i ) / steps * ( layer == 0 ? 9.0f : 13.0f ) + layer;
            ridge.insert( ridge.end(),
                          { x, base - amplitude * ( 0.6f * std::sin( phase ) + 0.4f * std::sin( 2.3f * phase ) ) } );
        }
        ridge.insert( ridge.end(), { s, s, 0.0f, s } );
        Mask hills( size, size );
        hills.fillPolygon( ridge );
        hills.multiply( tile );
        canvas.paint( hills, 0, 0, layer == 0 ? rgb( 60, 44, 82 ) : rgb( 30, 24, 44 ) );
    }

    // A gold rim round the tile.
    const float line = std::max( 1.0f, 0.025f * s );
    Mask inner( size, size );
    inner.fillRoundedRect( margin + line, margin + line, tileSize - 2 * line, tileSize - 2 * line, radius - line );
    Mask rim = tile;
    rim.subtract( inner );
    canvas.paintWith( rim, 0, 0, [&]( int32_t, int32_t y ) {
        const float t = ( static_cast<float>( y ) - margin ) / tileSize;
        return mix( rgb( 255, 232, 150 ), rgb( 150, 96, 34 ), clamp01( t ) );
    } );

    // The crest in the middle, with a soft shadow below it.
    const int32_t crestWidth = static_cast<int32_t>( std::lround( 0.52f * s ) );
    const Canvas crest = paintCrestAt( crestWidth );
    const int32_t crestX = ( size - crest.width() ) / 2;
    const int32_t crestY = ( size - crest.height() ) / 2 - static_cast<int32_t>( std::lround( 0.02f * s ) );
    Mask crestShadow = crest.alphaMask().shifted( 0, std::max( 1, static_cast<int32_t>( std::lround( 0.02f * s ) ) ) );
    crestShadow.blur( std::max( 1, static_cast<int32_t>( std::lround( 0.015f * s ) ) ) );
    canvas.paint( crestShadow, crestX, crestY, rgb( 0, 0, 0, 0.55f ) );
    canvas.drawOver( crest, crestX, crestY );
    return canvas;
}

std::vector<uint8_t> toRgbaBytes( const Canvas& canvas )
{
    std::vector<uint8_t> bytes;
    bytes.reserve( static_cast<size_t>( canvas.width() ) * canvas.height() * 4 );
    for ( int32_t y = 0; y < canvas.height(); ++y ) {
        for ( int32_t x = 0; x < canvas.width(); ++x ) {
            const Color& color = canvas.at( x, y );
            bytes.insert( bytes.end(), { toByte( color.r ), toByte( color.g ), toByte( color.b ), toByte( color.a ) } );
        }
    }
    return bytes;
}
} // namespace datakit
