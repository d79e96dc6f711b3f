// The main thread's cost of one idle menu pass while the audio device mixes music, against silence. The pass
// sleeps about 1 ms, so the CPU time of the main thread is the figure that matters; the mixing runs on SDL's
// audio thread.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "engine/audio.h"
#include "engine/localevent.h"

namespace
{
// Ten seconds of a chord in a 16-bit stereo WAVE file.
std::vector<uint8_t> makeMusic()
{
    constexpr uint32_t rate = 44100;
    constexpr uint32_t frames = rate * 10;
    std::vector<uint8_t> bytes;
    const auto put = [&bytes]( uint32_t value, int size ) {
        for ( int i = 0; i < size; ++i ) {
            bytes.push_back( static_cast<uint8_t>( value >> ( 8 * i ) ) );
        }
    };
    const auto text = [&bytes]( const std::string& value ) { bytes.insert( bytes.end(), value.begin(), value.end() ); };
    text( "RIFF" );
    put( 36 + frames * 4, 4 );
    text( "WAVEfmt " );
    put( 16, 4 );
    put( 1, 2 );
    put( 2, 2 );
    put( rate, 4 );
    put( rate * 4, 4 );
    put( 4, 2 );
    put( 16, 2 );
    text( "data" );
    put( frames * 4, 4 );
    for ( uint32_t i = 0; i < frames; ++i ) {
        const double t = static_cast<double>( i ) / rate;
        const double value = 0.2 * ( std::sin( 2 * M_PI * 220 * t ) + std::sin( 2 * M_PI * 277 * t ) );
        const auto sample = static_cast<uint16_t>( static_cast<int16_t>( value * 32767 ) );
        put( sample, 2 );
        put( sample, 2 );
    }
    return bytes;
}

bool startPlatform()
{
    SDL_setenv( "SDL_VIDEODRIVER", "dummy", 0 );
    SDL_setenv( "SDL_AUDIODRIVER", "dummy", 0 );
    if ( SDL_Init( SDL_INIT_VIDEO | SDL_INIT_AUDIO ) != 0 ) {
        return false;
    }
    EventProcessing::EventEngine::instance().setEventProcessingStates();
    Audio::Init();
    Mixer::SetChannels();
    Music::setVolume( 50 );
    Music::setFadeInTime( 900 );
    std::atexit( []() {
        Audio::Quit();
        SDL_Quit();
    } );
    return Audio::isInitialized();
}

void BM_MenuPass( benchmark::State& state )
{
    static const bool isStarted = startPlatform();
    if ( !isStarted ) {
        state.SkipWithError( SDL_GetError() );
        return;
    }

    const bool withMusic = state.range( 0 ) != 0;
    if ( withMusic ) {
        static const std::vector<uint8_t> music = makeMusic();
        Music::Play( 1, music, PlaybackMode::REWIND_AND_PLAY_INFINITE );
    }

    EventProcessing::EventEngine& engine = EventProcessing::EventEngine::instance();
    for ( auto _ : state ) {
        benchmark::DoNotOptimize( engine.handleEvents() );
        benchmark::DoNotOptimize( Audio::isInitialized() );
    }

    if ( withMusic && !Music::isPlaying() ) {
        state.SkipWithError( "the music stopped" );
    }
    Music::Stop();
}
} // namespace

BENCHMARK( BM_MenuPass )->Arg( 0 )->Arg( 1 )->ArgName( "music" )->UseRealTime()->Unit( benchmark::kMicrosecond );
