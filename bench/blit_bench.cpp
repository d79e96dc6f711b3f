// Alpha blending of a full 800 x 600 frame: the engine's blit against SDL's blended blit, with a plain memory
// copy of the same frame as the floor.
#include <chrono>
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

// Each instruction set the blend is compiled for and this machine runs, forced in turn (blit takes the first). Every
// iteration first copies the background frame over the target with memcpy, then blends the frame onto it: the
// counter x_memcpy is the blend's time over the copy's, both measured in the same iterations on frames of the same
// size.
void BM_BlendTarget( benchmark::State& state, const int64_t target )
{
    const std::vector<uint32_t> source = makeSourcePixels();
    const std::vector<uint32_t> background( source.size(), TARGET_PIXEL );
    std::vector<uint32_t> frame( source.size() );
    forceBlendTarget( target );

    double blendSeconds = 0;
    double copySeconds = 0;
    for ( auto _ : state ) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy( frame.data(), background.data(), background.size() * sizeof( uint32_t ) );
        benchmark::DoNotOptimize( frame.data() );
        benchmark::ClobberMemory();
        const auto copied = std::chrono::steady_clock::now();
        blendPixels( source.data(), frame.data(), source.size() );
        benchmark::DoNotOptimize( frame.data() );
        benchmark::ClobberMemory();
        const auto blended = std::chrono::steady_clock::now();

        const double seconds = std::chrono::duration<double>( blended - copied ).count();
        state.SetIterationTime( seconds );
        blendSeconds += seconds;
        copySeconds += std::chrono::duration<double>( copied - start ).count();
    }
    forceBlendTarget( 0 );
    state.counters["x_memcpy"] = copySeconds > 0 ? blendSeconds / copySeconds : 0;
    setFrameCounters( state );
}

const bool blendTargetsRegistered = [] {
    for ( const BlendTarget& target : getBlendTargets() ) {
        benchmark::RegisterBenchmark( ( std::string( "BM_BlendTarget/" ) + target.name ).c_str(), BM_BlendTarget,
                                      target.target )
            ->UseManualTime();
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
