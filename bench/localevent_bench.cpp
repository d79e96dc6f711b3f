#include <SDL.h>
#include <benchmark/benchmark.h>

#include "engine/localevent.h"

namespace
{
bool startEventEngine()
{
    SDL_setenv( "SDL_VIDEODRIVER", "dummy", 0 );
    if ( SDL_Init( SDL_INIT_VIDEO ) != 0 ) {
        return false;
    }
    EventProcessing::EventEngine::instance().setEventProcessingStates();
    return true;
}

// One pass of an idle main loop. With nothing queued a pass sleeps about 1 ms, so an idle loop runs at most
// about 1000 passes per second instead of spinning a core.
void BM_IdleEventPass( benchmark::State& state )
{
    // The benchmark body runs several times; SDL and the event filter are set up once per process.
    static const bool isStarted = startEventEngine();
    if ( !isStarted ) {
        state.SkipWithError( SDL_GetError() );
        return;
    }

    EventProcessing::EventEngine& engine = EventProcessing::EventEngine::instance();
    for ( auto _ : state ) {
        benchmark::DoNotOptimize( engine.handleEvents() );
    }
    state.counters["passes_per_second"] =
        benchmark::Counter( static_cast<double>( state.iterations() ), benchmark::Counter::kIsRate );
}
} // namespace

BENCHMARK( BM_IdleEventPass )->UseRealTime()->Unit( benchmark::kMillisecond );
