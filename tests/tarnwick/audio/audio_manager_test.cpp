// Test label: threads
// The audio manager on the sample data, with the audio device open on SDL's disk driver (what it plays is read back
// from the file the driver writes) and its worker running.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "support/audio_capture.h"
#include "support/sample_data.h"
#include "support/temp_directory.h"
#include "support/wait_until.h"
#include "tarnwick/audio/audio_manager.h"

namespace
{
using namespace std::chrono_literals;
using tarnwick::AudioId;

// Upper bound for each wait on the worker or the device. A wait that reaches it fails the test at
// its ASSERT.
constexpr auto LIMIT = 30s;

// GoogleTest sets a global environment up once before the first test and tears it down after the
// last, so the tests here share one device, one mixer and one capture file. Each test therefore
// has to stop what it started, or the next one would find music or channels still playing.
class OpenAudioEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // SDL chooses its audio driver when the subsystem starts, so the variables have to be set
        // first. The last argument, 1, replaces values inherited from the shell.
        setenv( "SDL_AUDIODRIVER", "disk", 1 );
        setenv( "SDL_DISKAUDIOFILE", capturePath().c_str(), 1 );
        ASSERT_EQ( SDL_InitSubSystem( SDL_INIT_AUDIO ), 0 ) << SDL_GetError();
        Audio::Init();
        ASSERT_TRUE( Audio::isInitialized() );
        _initializer = std::make_unique<AudioManager::AudioInitializer>();
    }

    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the initializer goes while the audio is still
        // open. Left to the destructor, it would go only after Audio::Quit().
        _initializer.reset();
        Audio::Quit();
    }

    std::string capturePath() const { return _output.file( "capture.raw" ); }

private:
    TempDirectory _output;
    std::unique_ptr<AudioManager::AudioInitializer> _initializer;
};

// GoogleTest owns the environments, so these pointers are never deleted here. It sets them up in
// the order of registration and tears them down in reverse: the sample data is there before the
// audio opens and stays until it has closed.
SampleDataEnvironment* const sampleData =
    static_cast<SampleDataEnvironment*>( testing::AddGlobalTestEnvironment( new SampleDataEnvironment ) );
OpenAudioEnvironment* const openAudio =
    static_cast<OpenAudioEnvironment*>( testing::AddGlobalTestEnvironment( new OpenAudioEnvironment ) );

// The largest distance from zero, whatever the sign; 0 for an empty range.
int peakOf( const std::vector<int16_t>& samples )
{
    int peak = 0;
    for ( const int16_t sample : samples ) {
        // As an int, -32768 gives 32768, which int16_t could not hold.
        peak = std::max( peak, std::abs( static_cast<int>( sample ) ) );
    }
    return peak;
}

// Goes through all allocated channels, because a test is not told which ones the worker's loop
// sounds were given.
int countPlayingChannels()
{
    int count = 0;
    for ( int channel = 0; channel < Mixer::getChannelCount(); ++channel ) {
        count += Mixer::isPlaying( channel ) ? 1 : 0;
    }
    return count;
}
} // namespace

TEST( AudioManagerTest, InitializerAllocatesTheChannels )
{
    EXPECT_EQ( Mixer::getChannelCount(), 32 );
}

TEST( AudioManagerTest, MusicRequestPlaysOnTheWorkerAndNoneOnlyRecordsTheRequest )
{
    AudioManager::PlayMusicAsync( AudioId::MAIN_MENU, PlaybackMode::REWIND_AND_PLAY_INFINITE );
    // The request is recorded during the call, so it is checked without waiting; only the playing,
    // which the worker starts, has to be polled for.
    EXPECT_EQ( AudioManager::getRequestedMusicTrack(), AudioId::MAIN_MENU );
    ASSERT_TRUE( waitUntil( []() { return Music::isPlaying(); }, LIMIT ) ) << sampleData->logText();

    // NONE replaces the recorded request but does not stop the track that is playing.
    AudioManager::PlayMusicAsync( AudioId::NONE, PlaybackMode::PLAY_ONCE );
    EXPECT_EQ( AudioManager::getRequestedMusicTrack(), AudioId::NONE );
    EXPECT_TRUE( Music::isPlaying() );

    // The track is registered now: it starts again without its bytes.
    AudioManager::ResetAudio();
    EXPECT_FALSE( Music::isPlaying() );
    EXPECT_TRUE( Music::Play( static_cast<uint64_t>( AudioId::MAIN_MENU ), PlaybackMode::PLAY_ONCE ) );
    AudioManager::ResetAudio();
}

TEST( AudioManagerTest, ClickPlaysAtOnceAndStopSoundsLeavesTheMusic )
{
    AudioManager::PlayMusic( AudioId::MAIN_MENU, PlaybackMode::REWIND_AND_PLAY_INFINITE );
    ASSERT_TRUE( Music::isPlaying() );

    const int channel = AudioManager::PlaySound( AudioId::BUTTON );
    // A negative channel means that the sound did not start, and it must not reach the channel
    // checks below.
    ASSERT_GE( channel, 0 ) << sampleData->logText();
    EXPECT_TRUE( Mixer::isPlaying( channel ) );

    AudioManager::StopSounds();
    EXPECT_FALSE( Mixer::isPlaying( channel ) );
    EXPECT_TRUE( Music::isPlaying() );

    AudioManager::ResetAudio();
    EXPECT_FALSE( Music::isPlaying() );
    EXPECT_EQ( AudioManager::getRequestedMusicTrack(), AudioId::NONE );
}

TEST( AudioManagerTest, LoopSoundsStartOnTheWorkerAndStopSoundsHaltsThem )
{
    // One sound at two distances takes two channels. The wait is for both, so that StopSounds() is
    // tested against the complete set.
    AudioManager::PlayLoopSoundsAsync( { { AudioId::BUTTON, { AudioEffect{ 0, 10 }, AudioEffect{ 0, 200 } } } } );
    ASSERT_TRUE( waitUntil( []() { return countPlayingChannels() == 2; }, LIMIT ) ) << sampleData->logText();

    AudioManager::StopSounds();
    // Checked with no wait: the channels must be halted by the time StopSounds() returns.
    EXPECT_EQ( countPlayingChannels(), 0 );
}

TEST( AudioManagerTest, RequestForTheTrackThatIsPlayingDoesNotRestartIt )
{
#if defined( _WIN32 )
    // On Windows SDL's disk audio driver opens its file without sharing, so the sound cannot be read back while the
    // device plays; audio_test is left out of the Windows build for the same reason.
    GTEST_SKIP() << "the disk audio driver's file cannot be read while the device plays on Windows";
#endif
    const AudioCapture capture( openAudio->capturePath() );
    AudioManager::PlayMusic( AudioId::MAIN_MENU, PlaybackMode::REWIND_AND_PLAY_INFINITE );
    ASSERT_TRUE( Music::isPlaying() ) << sampleData->logText();
    // Past the fade-in.
    const size_t started = capture.frames();
    ASSERT_TRUE( capture.waitForFrames( started + framesOf( 2.0 ) + DEVICE_LAG_FRAMES, LIMIT ) );
    // The first second is left out because the fade-in is in it, so the peak is that of the track
    // at full volume.
    const int loudest = peakOf( capture.left( started + framesOf( 1.0 ), capture.frames() ) );
    ASSERT_GT( loudest, QUIET );

    // A restart would fade in again from silence over 0.9 s.
    for ( const bool isAsync : { false, true } ) {
        SCOPED_TRACE( isAsync );
        const size_t requested = capture.frames();
        if ( isAsync ) {
            AudioManager::PlayMusicAsync( AudioId::MAIN_MENU, PlaybackMode::REWIND_AND_PLAY_INFINITE );
        } else {
            AudioManager::PlayMusic( AudioId::MAIN_MENU, PlaybackMode::REWIND_AND_PLAY_INFINITE );
        }
        // Sound from before the request can still be on its way to the file, so the first frames
        // after it are skipped.
        const size_t from = requested + DEVICE_LAG_FRAMES;
        ASSERT_TRUE( capture.waitForFrames( from + framesOf( 0.5 ), LIMIT ) );
        // Five windows of 0.1 s cover the 0.5 s waited for. With a loudest peak of 9000 each
        // window must exceed 3000, while a linear fade over 0.9 s would only have reached about
        // 1000 by the end of the first window.
        for ( size_t window = 0; window < 5; ++window ) {
            SCOPED_TRACE( window );
            const size_t begin = from + window * framesOf( 0.1 );
            EXPECT_GT( peakOf( capture.left( begin, begin + framesOf( 0.1 ) ) ), loudest / 3 );
        }
    }
    AudioManager::ResetAudio();
}
