// Test label: threads
// The audio layer without an open device: the volume curve, the chunk bookkeeping and what a closed device does.
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/audio_channels.h"
#include "engine/logging.h"
#include "support/log_environment.h"
#include "support/tone_wave.h"

namespace
{
// Checks what the audio layer returns, which chunks it hands back for freeing and what it writes
// to the log. The log is shared by the tests through this environment, so they search it for a
// piece of text or compare it before and after, and do not expect it to be empty. The registry
// tests pass in a callback that records freed chunks, which shows their order without a mixer. The
// last test alone opens a device and shuts everything down again, since the one before it needs
// the audio subsystem off.
LogEnvironment* const environment = addLogEnvironment();

// Chunks that are only told apart, never played.
Mix_Chunk* fakeChunk( int number )
{
    // Number 1 gives 0x1000 and 2 gives 0x2000. Use numbers from 1 up: 0 would give the null
    // pointer that stands for an empty place in a sample queue. Nothing may dereference these
    // pointers.
    return reinterpret_cast<Mix_Chunk*>( static_cast<uintptr_t>( 0x1000 * number ) );
}
} // namespace

TEST( AudioVolumeTest, PercentagesFollowTheCurveAndTheSettingsSteps )
{
    struct Case
    {
        int percentage;
        int volume;
    };
    // The steps widen upwards: 0 to 10 percent adds 3, 90 to 100 adds 28. 99 lies between the
    // settings' steps of ten, and 150 is held at the volume of 100.
    const std::vector<Case> cases{ { 0, 0 },    { 10, 3 },    { 20, 7 },   { 30, 12 }, { 40, 19 },
                                   { 50, 27 },  { 60, 38 },   { 70, 52 },  { 80, 70 }, { 90, 92 },
                                   { 99, 117 }, { 100, 120 }, { 150, 120 } };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.percentage );
        EXPECT_EQ( Audio::volumeFromPercentage( testCase.percentage ), testCase.volume );
    }
}

TEST( AudioVolumeTest, NegativePercentageIsSilenceAndAFailedCheck )
{
    EXPECT_EQ( Audio::volumeFromPercentage( -5 ), 0 );
    EXPECT_NE( environment->logText().find( "percentage >= 0" ), std::string::npos );
}

TEST( ChannelSampleRegistryTest, ChunkStartedAfterAnUnprocessedFinishWaitsAsSecondAndSurvivesTheNextFree )
{
    std::vector<Mix_Chunk*> freed;
    ChannelSampleRegistry registry( [&freed]( Mix_Chunk* chunk ) { freed.push_back( chunk ); } );

    registry.addSample( 3, fakeChunk( 1 ) );
    // The first chunk ends; a new one starts on the same channel before the end is processed.
    registry.onChannelFinished( 3 );
    registry.addSample( 3, fakeChunk( 2 ) );
    // Reporting the finish has not removed chunk 1, which keeps first place until
    // freeFinishedSamples runs.
    EXPECT_EQ( registry.sampleQueue( 3 ), ChannelSampleRegistry::SampleQueue( fakeChunk( 1 ), fakeChunk( 2 ) ) );

    registry.freeFinishedSamples();
    EXPECT_EQ( freed, std::vector<Mix_Chunk*>{ fakeChunk( 1 ) } );
    EXPECT_EQ( registry.sampleQueue( 3 ), ChannelSampleRegistry::SampleQueue( fakeChunk( 2 ), nullptr ) );

    // Nothing more finished: nothing more freed.
    registry.freeFinishedSamples();
    // A finish counts for one free only. Were it counted again, chunk 2 would be freed while its
    // channel still plays it.
    EXPECT_EQ( freed.size(), 1U );

    registry.onChannelFinished( 3 );
    registry.freeFinishedSamples();
    EXPECT_EQ( freed, ( std::vector<Mix_Chunk*>{ fakeChunk( 1 ), fakeChunk( 2 ) } ) );
    EXPECT_TRUE( registry.isEmpty() );
}

TEST( ChannelSampleRegistryTest, ChannelReportedTwiceFreesBothChunksInReportOrder )
{
    std::vector<Mix_Chunk*> freed;
    ChannelSampleRegistry registry( [&freed]( Mix_Chunk* chunk ) { freed.push_back( chunk ); } );

    registry.addSample( 0, fakeChunk( 1 ) );
    registry.addSample( 5, fakeChunk( 5 ) );
    registry.onChannelFinished( 0 );
    registry.addSample( 0, fakeChunk( 2 ) );
    registry.onChannelFinished( 5 );
    registry.onChannelFinished( 0 );

    registry.freeFinishedSamples();
    // The order follows the reports across channels (0, 5, 0). Going channel by channel would give
    // 1, 2, 5 instead.
    EXPECT_EQ( freed, ( std::vector<Mix_Chunk*>{ fakeChunk( 1 ), fakeChunk( 5 ), fakeChunk( 2 ) } ) );
    EXPECT_TRUE( registry.isEmpty() );
}

TEST( ClosedAudioTest, EveryOperationDoesNothingAndLogsNothing )
{
    const std::vector<uint8_t> tone = makeToneWave( { { 440, 0.1 } }, 0.5 );
    const std::string logBefore = environment->logText();

    EXPECT_FALSE( Audio::isInitialized() );
    EXPECT_EQ( Mixer::Play( tone.data(), static_cast<uint32_t>( tone.size() ), false ), -1 );
    Music::Play( 1, tone, PlaybackMode::PLAY_ONCE );
    EXPECT_FALSE( Music::Play( 1, PlaybackMode::PLAY_ONCE ) );
    EXPECT_FALSE( Music::isPlaying() );
    EXPECT_FALSE( Mixer::isPlaying( 0 ) );
    Mixer::SetChannels();
    EXPECT_EQ( Mixer::getChannelCount(), 0 );
    Audio::Mute();
    Audio::Unmute();
    Mixer::setVolume( 50 );
    Music::setVolume( 50 );
    Audio::Quit();

    EXPECT_EQ( environment->logText(), logBefore );
}

TEST( ClosedAudioTest, InitWithoutTheAudioSubsystemReportsItAndStaysClosed )
{
    // With the subsystem running, Init could get past the check tested here, so the test stops at
    // once.
    ASSERT_EQ( SDL_WasInit( SDL_INIT_AUDIO ), 0U );
    Audio::Init();
    EXPECT_FALSE( Audio::isInitialized() );
    EXPECT_NE( environment->logText().find( "[ERROR]\tAudio::Init:  The audio subsystem was not initialized." ),
               std::string::npos )
        << environment->logText();
}

TEST( ClosedAudioTest, DeviceThatCannotOpenIsReportedAndCanBeOpenedLater )
{
    // A driver that starts but whose device cannot open: the "disk" driver with an output file it cannot create.
    TempDirectory directory;
    // SDL picks its driver when the subsystem starts, so this must be set before
    // SDL_InitSubSystem.
    setenv( "SDL_AUDIODRIVER", "disk", 1 );
    setenv( "SDL_DISKAUDIOFILE", directory.file( "missing/capture.raw" ).c_str(), 1 );
    ASSERT_EQ( SDL_InitSubSystem( SDL_INIT_AUDIO ), 0 ) << SDL_GetError();

    Audio::Init();
    EXPECT_FALSE( Audio::isInitialized() );
    EXPECT_NE( environment->logText().find( "Audio::Init:  Failed to initialize an audio device. The error: " ),
               std::string::npos )
        << environment->logText();

    // The disk driver reads the file name at each opening, so the second Init needs no restart of
    // the subsystem.
    setenv( "SDL_DISKAUDIOFILE", directory.file( "capture.raw" ).c_str(), 1 );
    Audio::Init();
    EXPECT_TRUE( Audio::isInitialized() );
    Audio::Quit();
    EXPECT_FALSE( Audio::isInitialized() );
    SDL_QuitSubSystem( SDL_INIT_AUDIO );
}
