// The pixel blend as the browser runs it (WebAssembly SIMD128), for the browser tests and the browser benchmark:
// blend-check.html loads it beside the site. Nothing here touches SDL.
#include <cstdint>
#include <vector>

#include <emscripten/emscripten.h>

#include "engine/pixel_blend.h"
#include "support/blend_reference.h"

namespace
{
constexpr uint32_t FRAME_WIDTH = 800;
constexpr uint32_t FRAME_HEIGHT = 600;
constexpr uint32_t FRAME_PIXELS = FRAME_WIDTH * FRAME_HEIGHT;

std::vector<uint32_t> frameSource;
std::vector<uint32_t> frameTarget;
std::vector<uint32_t> frameBackground;
} // namespace

extern "C" {

// The instruction set the blend runs on here, as Highway names it.
EMSCRIPTEN_KEEPALIVE const char* blend_target_name()
{
    return getBlendTargets().front().name;
}

// The number of pixels that differ from the reference blend: every pair of source and target alpha with every pair
// of colours from a table, and every alpha with every pair of colour bytes, in runs that start at odd pixels.
EMSCRIPTEN_KEEPALIVE uint32_t blend_check_mismatches()
{
    const uint32_t colours[] = {
        0x000000u, 0xFFFFFFu, 0x010203u, 0xFEFDFCu, 0x80007Fu, 0x7F8081u, 0x336699u, 0xC0FFEEu
    };
    uint32_t mismatches = 0;
    std::vector<uint32_t> source;
    std::vector<uint32_t> target;
    for ( uint32_t sourceAlpha = 0; sourceAlpha < 256; ++sourceAlpha ) {
        source.assign( 1, 0 );
        target.assign( 1, 0 );
        for ( uint32_t targetAlpha = 0; targetAlpha < 256; ++targetAlpha ) {
            for ( const uint32_t sourceColour : colours ) {
                for ( const uint32_t targetColour : colours ) {
                    source.push_back( sourceAlpha << 24 | sourceColour );
                    target.push_back( targetAlpha << 24 | targetColour );
                }
            }
        }
        const std::vector<uint32_t> original = target;
        blendPixels( source.data() + 1, target.data() + 1, source.size() - 1 );
        for ( size_t i = 0; i < source.size(); ++i ) {
            const uint32_t expected = i == 0 ? original[i] : referenceBlend( source[i], original[i] );
            mismatches += target[i] != expected ? 1 : 0;
        }
    }
    for ( uint32_t alpha = 0; alpha < 256; ++alpha ) {
        source.assign( 256 * 256 + 1, 0 );
        target.assign( 256 * 256 + 1, 0 );
        for ( uint32_t s = 0; s < 256; ++s ) {
            for ( uint32_t d = 0; d < 256; ++d ) {
                const size_t i = 1 + s * 256 + d;
                source[i] = alpha << 24 | ( 255 - s ) << 16 | d << 8 | s;
                target[i] = ( ( s + d ) & 0xFF ) << 24 | s << 16 | ( 255 - d ) << 8 | d;
            }
        }
        const std::vector<uint32_t> original = target;
        blendPixels( source.data() + 1, target.data() + 1, source.size() - 1 );
        for ( size_t i = 1; i < source.size(); ++i ) {
            mismatches += target[i] != referenceBlend( source[i], original[i] ) ? 1 : 0;
        }
    }
    return mismatches;
}

// An 800 x 600 frame for the benchmark: a quarter of its pixels transparent, a quarter opaque, the rest partly
// transparent. Gives the number of pixels; the frame's target and background are at blend_frame_target() and
// blend_frame_background().
EMSCRIPTEN_KEEPALIVE uint32_t blend_frame_prepare()
{
    frameSource.resize( FRAME_PIXELS );
    uint32_t state = 12345;
    for ( uint32_t& pixel : frameSource ) {
        state = state * 1103515245u + 12345u;
        const uint32_t colour = ( state >> 8 ) & 0x00FFFFFFu;
        const uint32_t kind = ( state >> 28 ) & 3;
        const uint32_t alpha = kind == 0 ? 0 : ( kind == 1 ? 255 : 1 + ( ( state >> 4 ) % 254 ) );
        pixel = ( alpha << 24 ) | colour;
    }
    frameTarget.assign( FRAME_PIXELS, 0xFF336699u );
    frameBackground.assign( FRAME_PIXELS, 0xFF336699u );
    return FRAME_PIXELS;
}

EMSCRIPTEN_KEEPALIVE uint32_t* blend_frame_target()
{
    return frameTarget.data();
}

EMSCRIPTEN_KEEPALIVE uint32_t* blend_frame_background()
{
    return frameBackground.data();
}

// Blends the frame onto its target once.
EMSCRIPTEN_KEEPALIVE void blend_frame()
{
    blendPixels( frameSource.data(), frameTarget.data(), frameSource.size() );
}
}
