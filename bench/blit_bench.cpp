// Alpha blending of a full 800 x 600 frame: the engine's blit against SDL's blended blit, and each instruction set
// the blend is compiled for, on random alpha and on the main menu's layers from the kit's sample set.
//
// Every benchmark measures its own operation and a plain copy of the same pixels in the same iterations: the time
// reported is the operation's, and the counter x_memcpy is the median over the iterations of the operation's time
// over the copy's, so each figure carries its own floor. Every benchmark sets the same counters, as the CSV output
// requires.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "engine/handles.h"
#include "engine/image.h"
#include "engine/pixel_blend.h"

#ifdef TARNWICK_BLIT_BENCH_MENU_LAYERS
#include "datakit/sample_set.h"
#include "engine/q7d_file.h"
#include "engine/q7r_file.h"
#include "engine/zzlib.h"
#include "tarnwick/game/main_menu_layers.h"
#endif

namespace
{
constexpr int32_t WIDTH = 800;
constexpr int32_t HEIGHT = 600;

// A quarter transparent, a quarter opaque, the rest partly transparent, pixel by pixel at random: the hardest mix
// for a blend, as no run of equal alpha is longer than a few pixels.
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

using Clock = std::chrono::steady_clock;

// Times copy() and then operation() in every iteration; the benchmark's time is the operation's. The counter is the
// median of the ratio within each iteration, which a busy machine disturbs far less than a ratio of sums: an
// iteration that the system interrupts is one outlier among many.
template <class Copy, class Operation>
void timeAgainstCopy( benchmark::State& state, const int64_t pixelsPerIteration, Copy copy, Operation operation )
{
    std::vector<double> ratios;
    ratios.reserve( static_cast<size_t>( std::min<benchmark::IterationCount>( state.max_iterations, 1 << 20 ) ) );
    for ( auto _ : state ) {
        const auto start = Clock::now();
        copy();
        benchmark::ClobberMemory();
        const auto copied = Clock::now();
        operation();
        benchmark::ClobberMemory();
        const auto done = Clock::now();

        const double seconds = std::chrono::duration<double>( done - copied ).count();
        state.SetIterationTime( seconds );
        const double copySeconds = std::chrono::duration<double>( copied - start ).count();
        if ( copySeconds > 0 ) {
            ratios.push_back( seconds / copySeconds );
        }
    }
    double medianRatio = 0;
    if ( !ratios.empty() ) {
        std::nth_element( ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>( ratios.size() / 2 ),
                          ratios.end() );
        medianRatio = ratios[ratios.size() / 2];
    }
    state.counters["x_memcpy"] = medianRatio;
    state.SetBytesProcessed( state.iterations() * pixelsPerIteration * static_cast<int64_t>( sizeof( uint32_t ) ) );
    state.SetItemsProcessed( state.iterations() * pixelsPerIteration );
}

constexpr int64_t FRAME_PIXELS = static_cast<int64_t>( WIDTH ) * HEIGHT;

// The engine's blit of the whole frame, with the best instruction set; each iteration first copies the background
// over the target.
void BM_EngineBlit( benchmark::State& state )
{
    const std::vector<uint32_t> pixels = makeSourcePixels();
    Image source( WIDTH, HEIGHT );
    std::memcpy( source.pixels(), pixels.data(), pixels.size() * sizeof( uint32_t ) );
    Image background( WIDTH, HEIGHT );
    background.fill( TARGET_PIXEL );
    Image target( WIDTH, HEIGHT );

    timeAgainstCopy(
        state, FRAME_PIXELS,
        [&] {
            std::memcpy( target.pixels(), background.pixels(), pixels.size() * sizeof( uint32_t ) );
            benchmark::DoNotOptimize( target.pixels() );
        },
        [&] { blit( source, target, 0, 0 ); } );
}
BENCHMARK( BM_EngineBlit )->UseManualTime();

// Each instruction set the blend is compiled for and this machine runs, forced in turn (blit takes the first).
void BM_BlendTarget( benchmark::State& state, const int64_t target )
{
    const std::vector<uint32_t> source = makeSourcePixels();
    const std::vector<uint32_t> background( source.size(), TARGET_PIXEL );
    std::vector<uint32_t> frame( source.size() );
    forceBlendTarget( target );
    timeAgainstCopy(
        state, FRAME_PIXELS,
        [&] {
            std::memcpy( frame.data(), background.data(), background.size() * sizeof( uint32_t ) );
            benchmark::DoNotOptimize( frame.data() );
        },
        [&] { blendPixels( source.data(), frame.data(), source.size() ); } );
    forceBlendTarget( 0 );
}

#ifdef TARNWICK_BLIT_BENCH_MENU_LAYERS
struct MenuPictures
{
    Image background;
    std::vector<Sprite> layers;
};

// The 800 x 600 main menu's background and layer set of a freshly written sample set; no layers when it cannot
// be made.
const MenuPictures& menuPictures()
{
    static const MenuPictures pictures = []() {
        MenuPictures result;
        const std::filesystem::path directory =
            std::filesystem::temp_directory_path() / ( "tarnwick_blit_bench_" + std::to_string( getpid() ) );
        std::string error;
        ArchiveFile archive;
        if ( datakit::writeSampleSet( directory.string(), error ) &&
             archive.open( ( directory / "data" / "valdmoor.q7r" ).string() ) ) {
            const std::string backgroundName = "bitmap_raw.menu.main.0800.q7d";
            const std::string layersName = "layers.menu.main.0800.q7d";
            std::vector<Sprite> background =
                decodeImages( backgroundName, inflateGzip( archive.getFile( backgroundName ) ) );
            result.layers = decodeImages( layersName, inflateGzip( archive.getFile( layersName ) ) );
            if ( background.size() == 1 && background[0].width() == WIDTH && background[0].height() == HEIGHT ) {
                result.background = background[0];
            } else {
                result.layers.clear();
            }
        }
        std::filesystem::remove_all( directory );
        return result;
    }();
    return pictures;
}

// The menu's layers drawn at their places on the background, with one instruction set: either every layer of the
// set (the panel among them is a partly transparent picture almost throughout) or the buttons' layers that the menu
// draws (runs of fully transparent and fully opaque pixels with soft edges, as most drawn pictures). The copy is the
// engine's copy of the same layers to the same places.
void BM_MenuLayers( benchmark::State& state, const int64_t target, const bool buttonsOnly )
{
    const MenuPictures& pictures = menuPictures();
    if ( pictures.layers.size() != static_cast<size_t>( tarnwick::MENU_LAYER_COUNT ) ) {
        state.SkipWithError( "the sample set's menu pictures could not be made" );
        return;
    }
    std::vector<Sprite> layers;
    if ( buttonsOnly ) {
        for ( const tarnwick::MenuButtonLayers& button : tarnwick::MENU_BUTTON_LAYERS ) {
            for ( const int32_t index : { button.normal, button.highlighted, button.pressed } ) {
                layers.push_back( pictures.layers[static_cast<size_t>( index )] );
            }
        }
    } else {
        layers = pictures.layers;
    }
    int64_t layerPixels = 0;
    for ( const Sprite& layer : layers ) {
        layerPixels += static_cast<int64_t>( layer.width() ) * layer.height();
    }
    Image frame = pictures.background;
    forceBlendTarget( target );
    timeAgainstCopy(
        state, layerPixels,
        [&] {
            for ( const Sprite& layer : layers ) {
                copy( layer, 0, 0, frame, layer.x(), layer.y(), layer.width(), layer.height() );
            }
        },
        [&] {
            for ( const Sprite& layer : layers ) {
                blit( layer, frame, layer.x(), layer.y() );
            }
        } );
    forceBlendTarget( 0 );
}
#endif

const bool blendTargetsRegistered = [] {
    for ( const BlendTarget& target : getBlendTargets() ) {
        benchmark::RegisterBenchmark( ( std::string( "BM_BlendTarget/" ) + target.name ).c_str(), BM_BlendTarget,
                                      target.target )
            ->UseManualTime();
    }
#ifdef TARNWICK_BLIT_BENCH_MENU_LAYERS
    for ( const bool buttonsOnly : { false, true } ) {
        for ( const BlendTarget& target : getBlendTargets() ) {
            benchmark::RegisterBenchmark(
                ( std::string( "BM_MenuLayers/" ) + target.name + ( buttonsOnly ? "/buttons" : "/all" ) ).c_str(),
                BM_MenuLayers, target.target, buttonsOnly )
                ->UseManualTime();
        }
    }
#endif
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
    const std::vector<uint32_t> background( pixels.size(), TARGET_PIXEL );
    SDL_SetSurfaceBlendMode( source.get(), SDL_BLENDMODE_BLEND );

    timeAgainstCopy(
        state, FRAME_PIXELS,
        [&] {
            std::memcpy( target->pixels, background.data(), background.size() * sizeof( uint32_t ) );
            benchmark::DoNotOptimize( target->pixels );
        },
        [&] { SDL_BlitSurface( source.get(), nullptr, target.get(), nullptr ); } );
}
BENCHMARK( BM_SdlBlendBlit )->UseManualTime();

// The floor itself: a copy of the frame against a copy of the background, about 1 when the two are measured alike.
void BM_Memcpy( benchmark::State& state )
{
    const std::vector<uint32_t> source = makeSourcePixels();
    const std::vector<uint32_t> background( source.size(), TARGET_PIXEL );
    std::vector<uint32_t> target( source.size() );

    timeAgainstCopy(
        state, FRAME_PIXELS,
        [&] {
            std::memcpy( target.data(), background.data(), background.size() * sizeof( uint32_t ) );
            benchmark::DoNotOptimize( target.data() );
        },
        [&] {
            std::memcpy( target.data(), source.data(), source.size() * sizeof( uint32_t ) );
            benchmark::DoNotOptimize( target.data() );
        } );
}
BENCHMARK( BM_Memcpy )->UseManualTime();
} // namespace
