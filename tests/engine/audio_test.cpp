// Test label: threads
// The audio layer on SDL's "disk" audio driver: what the device plays is read back from the file the driver writes.
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/localevent.h"
#include "engine/logging.h"
#include "support/audio_capture.h"
#include "support/sdl_events.h"
#include "support/temp_directory.h"
#include "support/tone_wave.h"

namespace
{
using namespace std::chrono_literals;

constexpr auto CAPTURE_LIMIT = 60s;
constexpr double AMPLITUDE = 0.5;
constexpr int FULL_PEAK = static_cast<int>( AMPLITUDE * 32767 );
// The tone at the volume of 100 %: 120 of the library's 128.
constexpr int LOUD_PEAK = FULL_PEAK * 120 / 128;

class DiskAudioEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        setenv( "HOME", _home.path().c_str(), 1 );
        setenv( "SDL_AUDIODRIVER", "disk", 1 );
        setenv( "SDL_DISKAUDIOFILE", capturePath().c_str(), 1 );
        setenv( "SDL_VIDEODRIVER", "dummy", 1 );
        openLogFile();
        // Video for the window events of the event engine.
        ASSERT_EQ( SDL_Init( SDL_INIT_AUDIO | SDL_INIT_VIDEO ), 0 ) << SDL_GetError();
        EventProcessing::EventEngine::instance().setEventProcessingStates();
        Audio::Init();
        ASSERT_TRUE( Audio::isInitialized() ) << logText();
        Mixer::SetChannels();
        ASSERT_EQ( Mixer::getChannelCount(), 32 );
    }

    void TearDown() override
    {
        Audio::Quit();
        SDL_Quit();
    }

    std::string capturePath() const { return _home.file( "capture.raw" ); }
    std::string logText() const { return readTextLines( _home.file( ".tarnwick/tarnwick.log" ) ); }

private:
    TempDirectory _home;
};

DiskAudioEnvironment* const environment =
    static_cast<DiskAudioEnvironment*>( testing::AddGlobalTestEnvironment( new DiskAudioEnvironment ) );

class AudioDeviceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Mixer::setVolume( 100 );
        Music::setVolume( 100 );
        Music::setFadeInTime( 900 );
    }

    void TearDown() override
    {
        Music::Stop();
        Mixer::Stop( -1 );
    }

    // Waits until the capture reaches that many frames and returns its left channel from `from` on.
    std::vector<int16_t> captureUntil( size_t from, size_t to ) const
    {
        EXPECT_TRUE( _capture.waitForFrames( to, CAPTURE_LIMIT ) ) << "the device stopped writing";
        return _capture.left( from, to );
    }

    // The capture is written in real time; playing starts from about here.
    size_t now() const { return _capture.frames(); }

    AudioCapture _capture{ environment->capturePath() };
};

int peakOf( const std::vector<int16_t>& samples, size_t from, size_t to )
{
    int peak = 0;
    for ( size_t i = from; i < std::min( to, samples.size() ); ++i ) {
        peak = std::max( peak, std::abs( static_cast<int>( samples[i] ) ) );
    }
    return peak;
}

std::string describe( const std::vector<Burst>& bursts )
{
    std::string text;
    for ( const Burst& burst : bursts ) {
        text += "[" + std::to_string( burst.start ) + ", " + std::to_string( burst.end ) + ") peak " +
                std::to_string( burst.peak ) + "; ";
    }
    return text;
}
} // namespace

TEST_F( AudioDeviceTest, ChunkPlayedOnceSoundsOnceForItsLength )
{
    const std::vector<uint8_t> tone = makeToneWave( { { 1000, 0.2 } }, AMPLITUDE );
    const size_t start = now();
    const int channel = Mixer::Play( tone.data(), static_cast<uint32_t>( tone.size() ), false );
    ASSERT_GE( channel, 0 ) << environment->logText();

    const std::vector<int16_t> samples = captureUntil( start, start + framesOf( 1.0 ) + DEVICE_LAG_FRAMES );
    const std::vector<Burst> bursts = findBursts( samples, QUIET, framesOf( 0.005 ) );
    ASSERT_EQ( bursts.size(), 1U ) << describe( bursts );
    EXPECT_NEAR( static_cast<double>( bursts[0].end - bursts[0].start ), framesOf( 0.2 ), framesOf( 0.01 ) );
    EXPECT_NEAR( bursts[0].peak, LOUD_PEAK, FULL_PEAK * 0.02 );
    EXPECT_FALSE( Mixer::isPlaying( channel ) );
}

TEST_F( AudioDeviceTest, InfiniteChunkRepeatsUntilStopped )
{
    const std::vector<uint8_t> tone = makeToneWave( { { 1000, 0.1 } }, AMPLITUDE );
    const size_t start = now();
    const int channel = Mixer::Play( tone.data(), static_cast<uint32_t>( tone.size() ), true );
    ASSERT_GE( channel, 0 ) << environment->logText();

    // Five lengths of the sound and more.
    ASSERT_TRUE( _capture.waitForFrames( start + framesOf( 0.6 ) + DEVICE_LAG_FRAMES, CAPTURE_LIMIT ) );
    EXPECT_TRUE( Mixer::isPlaying( channel ) );
    Mixer::Stop( channel );
    const size_t stop = now();
    EXPECT_FALSE( Mixer::isPlaying( channel ) );

    const std::vector<int16_t> samples = captureUntil( start, stop + framesOf( 0.5 ) + DEVICE_LAG_FRAMES );
    const std::vector<Burst> bursts = findBursts( samples, QUIET, framesOf( 0.005 ) );
    ASSERT_EQ( bursts.size(), 1U ) << describe( bursts );
    EXPECT_GE( bursts[0].end - bursts[0].start, framesOf( 0.5 ) );
    // Silence soon after the stop.
    EXPECT_LE( bursts[0].end, stop - start + DEVICE_LAG_FRAMES );
}

TEST_F( AudioDeviceTest, MuteSilencesAndUnmuteRestoresTheVolumesFromBeforeTheFirstMute )
{
    Music::setFadeInTime( 0 );
    Mixer::setVolume( 50 );
    Music::setVolume( 50 );

    struct Case
    {
        const char* name;
        bool isMusic;
    };
    for ( const Case& testCase : { Case{ "sound", false }, Case{ "music", true } } ) {
        SCOPED_TRACE( testCase.name );
        const std::vector<uint8_t> tone = makeToneWave( { { 700, testCase.isMusic ? 30.0 : 0.25 } }, AMPLITUDE );
        if ( testCase.isMusic ) {
            Music::Play( 100, tone, PlaybackMode::PLAY_ONCE );
            ASSERT_TRUE( Music::isPlaying() ) << environment->logText();
        } else {
            ASSERT_GE( Mixer::Play( tone.data(), static_cast<uint32_t>( tone.size() ), true ), 0 );
        }

        // Each stretch is measured from a little after the change, when the device has certainly mixed with it.
        const auto measure = [this]() {
            const size_t from = now() + DEVICE_LAG_FRAMES;
            const std::vector<int16_t> samples = captureUntil( from, from + framesOf( 0.3 ) );
            return peakOf( samples, 0, samples.size() );
        };

        const int before = measure();
        // A second mute must not take the silence as the volume to restore.
        Audio::Mute();
        Audio::Mute();
        const int muted = measure();
        Audio::Unmute();
        const int restoredUnchanged = measure();

        // Changed while muted: silent now, heard after the unmute.
        Audio::Mute();
        Mixer::setVolume( 100 );
        Music::setVolume( 100 );
        const int mutedAfterChange = measure();
        Audio::Unmute();
        const int restored = measure();

        // 50 % is 27 of 128: a tone of half the full scale peaks at about 3456.
        EXPECT_NEAR( before, FULL_PEAK * 27 / 128, FULL_PEAK * 0.02 );
        EXPECT_LT( muted, QUIET );
        EXPECT_NEAR( restoredUnchanged, before, FULL_PEAK * 0.02 );
        EXPECT_LT( mutedAfterChange, QUIET );
        EXPECT_NEAR( restored, LOUD_PEAK, FULL_PEAK * 0.02 );

        Music::Stop();
        Mixer::Stop( -1 );
        Mixer::setVolume( 50 );
        Music::setVolume( 50 );
    }
}

TEST_F( AudioDeviceTest, WindowThatLosesTheFocusIsSilentUntilItGetsItBack )
{
    Mixer::setVolume( 50 );
    const std::vector<uint8_t> tone = makeToneWave( { { 700, 0.25 } }, AMPLITUDE );
    ASSERT_GE( Mixer::Play( tone.data(), static_cast<uint32_t>( tone.size() ), true ), 0 );

    const auto measure = [this]() {
        const size_t from = now() + DEVICE_LAG_FRAMES;
        const std::vector<int16_t> samples = captureUntil( from, from + framesOf( 0.3 ) );
        return peakOf( samples, 0, samples.size() );
    };
    EventProcessing::EventEngine& eventEngine = EventProcessing::EventEngine::instance();

    const int before = measure();
    pushWindowEvent( SDL_WINDOWEVENT_FOCUS_LOST );
    ASSERT_TRUE( eventEngine.handleEvents() );
    const int unfocused = measure();
    pushWindowEvent( SDL_WINDOWEVENT_FOCUS_GAINED );
    ASSERT_TRUE( eventEngine.handleEvents() );
    const int focused = measure();

    EXPECT_NEAR( before, FULL_PEAK * 27 / 128, FULL_PEAK * 0.02 );
    EXPECT_LT( unfocused, QUIET );
    EXPECT_EQ( focused, before );
}

TEST_F( AudioDeviceTest, RewindTrackStartsAgainFromTheBeginningWithItsFadeInAfterItsEnd )
{
    // 1 s low, then 1 s high.
    const std::vector<uint8_t> track = makeToneWave( { { 400, 1.0 }, { 1600, 1.0 } }, AMPLITUDE );
    const size_t start = now();
    Music::Play( 200, track, PlaybackMode::REWIND_AND_PLAY_INFINITE );
    ASSERT_TRUE( Music::isPlaying() ) << environment->logText();

    const std::vector<int16_t> samples = captureUntil( start, start + framesOf( 3.6 ) + DEVICE_LAG_FRAMES );
    const size_t window = framesOf( 0.05 );
    const std::vector<SoundWindow> windows = analyseWindows( samples, window );

    // The first window of the second low part that follows a high part.
    size_t highEnd = 0;
    for ( size_t i = 0; i < windows.size(); ++i ) {
        if ( windows[i].frequency > 1400 && windows[i].frequency < 1800 ) {
            highEnd = i + 1;
        } else if ( highEnd != 0 && windows[i].frequency > 300 && windows[i].frequency < 500 ) {
            break;
        }
    }
    ASSERT_GT( highEnd, 0U ) << "the high part never played";
    size_t again = highEnd;
    while ( again < windows.size() && !( windows[again].frequency > 300 && windows[again].frequency < 500 ) ) {
        ++again;
    }
    ASSERT_LT( again + 18, windows.size() ) << "the track did not start again in time";
    // Between the end and the new start at most a moment of silence: no high part again.
    EXPECT_LE( again - highEnd, 10U );

    // The new start rises over 0.9 s to the full volume.
    const int early = windows[again].peak;
    const int late = windows[again + 18].peak;
    EXPECT_LT( early, late / 2 ) << "no fade-in";
    EXPECT_NEAR( late, LOUD_PEAK, FULL_PEAK * 0.02 );
}

TEST_F( AudioDeviceTest, ResumeTrackStoppedAfterMoreThanOneSecondGoesOnWhereItStopped )
{
    // One pitch per second: 300, 600, ... Hz.
    std::vector<ToneSegment> segments;
    for ( int second = 1; second <= 8; ++second ) {
        segments.push_back( { 300.0 * second, 1.0 } );
    }
    const std::vector<uint8_t> track = makeToneWave( segments, AMPLITUDE );

    // The player keeps the position of every id it has played for the whole program: an id of its own for each
    // run of this test.
    static uint64_t musicId = 300;
    ++musicId;

    const size_t start = now();
    Music::Play( musicId, track, PlaybackMode::RESUME_AND_PLAY_INFINITE );
    ASSERT_TRUE( Music::isPlaying() ) << environment->logText();
    ASSERT_TRUE( _capture.waitForFrames( start + framesOf( 2.5 ), CAPTURE_LIMIT ) );
    Music::Stop();
    // Measured in the sound written, not on the wall clock: the track had played what was written by then, and at
    // most the device's lag more.
    const double writtenSeconds = static_cast<double>( now() - start ) / AudioCapture::SAMPLE_RATE;
    const double lagSeconds = static_cast<double>( DEVICE_LAG_FRAMES ) / AudioCapture::SAMPLE_RATE;
    EXPECT_FALSE( Music::isPlaying() );

    const size_t resume = now();
    ASSERT_TRUE( Music::Play( musicId, PlaybackMode::RESUME_AND_PLAY_INFINITE ) );
    const std::vector<int16_t> samples = captureUntil( resume, resume + framesOf( 0.8 ) + DEVICE_LAG_FRAMES );
    const std::vector<SoundWindow> windows = analyseWindows( samples, framesOf( 0.05 ) );

    double frequency = 0;
    for ( const SoundWindow& window : windows ) {
        if ( window.frequency > 0 ) {
            frequency = window.frequency;
            break;
        }
    }
    // The segment of the stop time, allowing for the stop falling near a segment's edge.
    const double low = 300.0 * ( 1 + static_cast<int>( writtenSeconds - 0.1 ) );
    const double high = 300.0 * ( 1 + static_cast<int>( writtenSeconds + lagSeconds + 0.1 ) );
    EXPECT_GE( frequency, low - 40 ) << "stopped after " << writtenSeconds << " s";
    EXPECT_LE( frequency, high + 40 ) << "stopped after " << writtenSeconds << " s";
    EXPECT_GT( frequency, 400 ) << "started from the beginning";
}

TEST_F( AudioDeviceTest, ResumeTrackStoppedWithinItsFirstSecondStartsAgainFromTheBeginning )
{
    Music::setFadeInTime( 0 );
    // One pitch per second: 300, 600, ... Hz.
    std::vector<ToneSegment> segments;
    for ( int second = 1; second <= 4; ++second ) {
        segments.push_back( { 300.0 * second, 1.0 } );
    }
    const std::vector<uint8_t> track = makeToneWave( segments, AMPLITUDE );
    static uint64_t musicId = 600;
    ++musicId;

    // Stopped well inside the first second, then stopped once more inside it: the positions add up to less than
    // a second, which is no place to resume from.
    for ( int stop = 0; stop < 2; ++stop ) {
        const size_t start = now();
        if ( stop == 0 ) {
            Music::Play( musicId, track, PlaybackMode::RESUME_AND_PLAY_INFINITE );
        } else {
            ASSERT_TRUE( Music::Play( musicId, PlaybackMode::RESUME_AND_PLAY_INFINITE ) );
        }
        ASSERT_TRUE( Music::isPlaying() ) << environment->logText();
        ASSERT_TRUE( _capture.waitForFrames( start + framesOf( 0.2 ), CAPTURE_LIMIT ) );
        Music::Stop();
    }

    const size_t resume = now();
    ASSERT_TRUE( Music::Play( musicId, PlaybackMode::RESUME_AND_PLAY_INFINITE ) );
    const std::vector<int16_t> samples = captureUntil( resume, resume + framesOf( 0.5 ) + DEVICE_LAG_FRAMES );
    double frequency = 0;
    for ( const SoundWindow& window : analyseWindows( samples, framesOf( 0.05 ) ) ) {
        if ( window.frequency > 0 ) {
            frequency = window.frequency;
            break;
        }
    }
    EXPECT_NEAR( frequency, 300, 40 ) << "did not start from the beginning";
}

TEST_F( AudioDeviceTest, PlayOnceTrackAtItsNaturalEndStaysSilentAndStaysRegistered )
{
    Music::setFadeInTime( 0 );
    const std::vector<uint8_t> track = makeToneWave( { { 500, 0.5 } }, AMPLITUDE );
    const size_t start = now();
    Music::Play( 700, track, PlaybackMode::PLAY_ONCE );
    ASSERT_TRUE( Music::isPlaying() ) << environment->logText();

    // Two seconds after its end: the restart worker has seen the end and left the track alone.
    const std::vector<int16_t> samples = captureUntil( start, start + framesOf( 2.5 ) + DEVICE_LAG_FRAMES );
    const std::vector<Burst> bursts = findBursts( samples, QUIET, framesOf( 0.05 ) );
    ASSERT_EQ( bursts.size(), 1U ) << describe( bursts );
    EXPECT_NEAR( static_cast<double>( bursts[0].end - bursts[0].start ), static_cast<double>( framesOf( 0.5 ) ),
                 static_cast<double>( framesOf( 0.06 ) ) );
    EXPECT_FALSE( Music::isPlaying() );

    // The finished track plays again on request, without its bytes.
    EXPECT_TRUE( Music::Play( 700, PlaybackMode::PLAY_ONCE ) );
    EXPECT_TRUE( Music::isPlaying() );
}

TEST_F( AudioDeviceTest, ReplayingARegisteredIdNeedsNoBytesAndAnUnknownIdPlaysNothing )
{
    const std::vector<uint8_t> track = makeToneWave( { { 500, 5.0 } }, AMPLITUDE );
    Music::Play( 400, track, PlaybackMode::PLAY_ONCE );
    ASSERT_TRUE( Music::isPlaying() );

    EXPECT_FALSE( Music::Play( 401, PlaybackMode::PLAY_ONCE ) );
    EXPECT_TRUE( Music::isPlaying() );

    Music::Stop();
    EXPECT_FALSE( Music::isPlaying() );
    EXPECT_TRUE( Music::Play( 400, PlaybackMode::PLAY_ONCE ) );
    EXPECT_TRUE( Music::isPlaying() );
}

TEST_F( AudioDeviceTest, UndecodableBytesLogTheChunkErrorAndPlayNothing )
{
    const std::vector<uint8_t> garbage( 64, 0x5A );
    EXPECT_LT( Mixer::Play( garbage.data(), static_cast<uint32_t>( garbage.size() ), false ), 0 );
    EXPECT_NE( environment->logText().find( "Mixer::Play:  Failed to create an audio chunk from memory. The error: " ),
               std::string::npos )
        << environment->logText();

    Music::Play( 500, garbage, PlaybackMode::PLAY_ONCE );
    EXPECT_FALSE( Music::isPlaying() );
    EXPECT_NE( environment->logText().find( "MusicInfo::createMusic:  Failed to create a music track from memory." ),
               std::string::npos );
}
