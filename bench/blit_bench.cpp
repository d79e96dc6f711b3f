// Alpha blending of a full 800 x 600 frame: the engine's blit against SDL's blended blit, with a plain memory
// copy of the same frame as the floor.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "engine/handles.h"
#include "engine/image.h"
#include "engine/pixel_blend.h"

namespace
{
constexpr int32_t WIDTH = 800;
constexpr int32_t HEIGHT = 600;

// A quarter transparent, a quarter opaque, the rest partly transparent: the mix of a drawn sprite's pixels.
std::vector<uint32_t> makeSourcePixels()
{
    std::vector<uint32_t> pixels( static_cast<size_t>( WIDTH ) * HEIGHT );
    uint32_t state = 12345;
    for ( uint32_t& pixel : pixels ) {
        state = state * 1103515245u + 12345u;
        const uint32_t colour = ( state >> 8 ) & 0x00FFFFFFu;
        const uint32_t kind = ( state >> 28 ) & 3;
        const uint32_t alpha = kind == 0 ? 0 : ( kind == 1 ? 255 : 1 + ( ( state >> 4 ) % 254 ) );
        pixel = ( alpha << 24 ) | colour;
    }
    return pixels;
}

constexpr uint32_t TARGET_PIXEL = 0xFF336699u;

void setFrameCounters( benchmark::State& state )
{
    const int64_t bytes = static_cast<int64_t>( WIDTH ) * HEIGHT * sizeof( uint32_t );
    state.SetBytesProcessed( state.iterations() * bytes );
    state.SetItemsProcessed( state.iterations() * WIDTH * HEIGHT );
}

void BM_EngineBlit( benchmark::State& state )
{
    const std::vector<uint32_t> pixels = makeSourcePixels();
    Image source( WIDTH, HEIGHT );
    std::memcpy( source.pixels(), pixels.data(), pixels.size() * sizeof( uint32_t ) );
    Image target( WIDTH, HEIGHT );
    target.fill( TARGET_PIXEL );

    for ( auto _ : state ) {
        blit( source, target, 0, 0 );
        benchmark::DoNotOptimize( target.pixels() );
        benchmark::ClobberMemory();
    }
    setFrameCounters( state );
}
BENCHMARK( BM_EngineBlit );

// Each blending path this machine offers, on the same frame (blit takes the last).
void BM_BlendPath( benchmark::State& state, const BlendFunction blend )
{
    const std::vector<uint32_t> source = makeSourcePixels();
    std::vector<uint32_t> target( source.size(), TARGET_PIXEL );

    for ( auto _ : state ) {
        blend( source.data(), target.data(), source.size() );
        benchmark::DoNotOptimize( target.data() );
        benchmark::ClobberMemory();
    }
    setFrameCounters( state );
}

const bool blendPathsRegistered = [] {
    for ( const BlendImplementation& implementation : getBlendImplementations() ) {
        benchmark::RegisterBenchmark( ( std::string( "BM_BlendPath/" ) + implementation.name ).c_str(), BM_BlendPath,
                                      implementation.function );
    }
    return true;
}();

void BM_SdlBlendBlit( benchmark::State& state )
{
    const std::vector<uint32_t> pixels = makeSourcePixels();
    // The engine's pixel layout: red in the lowest byte.
    const SurfacePtr source( SDL_CreateRGBSurfaceWithFormat( 0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_ABGR8888 ) );
    const SurfacePtr target( SDL_CreateRGBSurfaceWithFormat( 0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_ABGR8888 ) );
    if ( !source || !target ) {
        state.SkipWithError( SDL_GetError() );
        return;
    }
    std::memcpy( source->pixels, pixels.data(), pixels.size() * sizeof( uint32_t ) );
    std::fill_n( static_cast<uint32_t*>( target->pixels ), pixels.size(), TARGET_PIXEL );
    SDL_SetSurfaceBlendMode( source.get(), SDL_BLENDMODE_BLEND );

    for ( auto _ : state ) {
        SDL_BlitSurface( source.get(), nullptr, target.get(), nullptr );
        benchmark::DoNotOptimize( target->pixels );
        benchmark::ClobberMemory();
    }
    setFrameCounters( state );
}
BENCHMARK( BM_SdlBlendBlit );

void BM_Memcpy( benchmark::State& state )
{
    const std::vector<uint32_t> source = makeSourcePixels();
    std::vector<uint32_t> target( source.size(), TARGET_PIXEL );

    for ( auto _ : state ) {
        std::memcpy( target.data(), source.data(), source.size() * sizeof( uint32_t ) );
        benchmark::DoNotOptimize( target.data() );
        benchmark::ClobberMemory();
    }
    setFrameCounters( state );
}
BENCHMARK( BM_Memcpy );
} // namespace
