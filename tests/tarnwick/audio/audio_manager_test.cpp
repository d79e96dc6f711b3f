// Test label: threads
// The audio manager on the sample data, with the audio device open on SDL's dummy driver and its worker running.
#include <chrono>
#include <cstdlib>
#include <memory>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "support/sample_data.h"
#include "support/wait_until.h"
#include "tarnwick/audio/audio_manager.h"

namespace
{
using namespace std::chrono_literals;
using tarnwick::AudioId;

constexpr auto LIMIT = 30s;

class OpenAudioEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        setenv( "SDL_AUDIODRIVER", "dummy", 1 );
        ASSERT_EQ( SDL_InitSubSystem( SDL_INIT_AUDIO ), 0 ) << SDL_GetError();
        Audio::Init();
        ASSERT_TRUE( Audio::isInitialized() );
        _initializer = std::make_unique<AudioManager::AudioInitializer>();
    }

    void TearDown() override
    {
        _initializer.reset();
        Audio::Quit();
    }

private:
    std::unique_ptr<AudioManager::AudioInitializer> _initializer;
};

SampleDataEnvironment* const sampleData =
    static_cast<SampleDataEnvironment*>( testing::AddGlobalTestEnvironment( new SampleDataEnvironment ) );
[[maybe_unused]] testing::Environment* const openAudio = testing::AddGlobalTestEnvironment( new OpenAudioEnvironment );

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
    EXPECT_EQ( AudioManager::getRequestedMusicTrack(), AudioId::MAIN_MENU );
    ASSERT_TRUE( waitUntil( []() { return Music::isPlaying(); }, LIMIT ) ) << sampleData->logText();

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
    AudioManager::PlayLoopSoundsAsync( { { AudioId::BUTTON, { AudioEffect{ 0, 10 }, AudioEffect{ 0, 200 } } } } );
    ASSERT_TRUE( waitUntil( []() { return countPlayingChannels() == 2; }, LIMIT ) ) << sampleData->logText();

    AudioManager::StopSounds();
    EXPECT_EQ( countPlayingChannels(), 0 );
}
