/*
 * Opens and closes the one SDL_mixer device and defines the AudioState variables that go with it,
 * under one recursive mutex. Init creates the mixer and music state, opens the device, attaches
 * both and raises isInitialized last; Quit, Mute and Unmute do nothing while that flag is down.
 * Quit detaches in the reverse order, closes the device, and stops the music-restart worker once
 * its lock is released. Mute saves the volumes it replaces, and Unmute puts them back.
 */
#include "engine/audio.h"

#include <cmath>
#include <string>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio_state.h"
#include "engine/check.h"
#include "engine/logging.h"

// The audio device: opening and closing it, muting, and the volume curve.

namespace
{
// FLAC, MP3, OGG and MIDI.
constexpr int DECODER_FLAGS = MIX_INIT_FLAC | MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_MID;
constexpr int SAMPLE_RATE = 44100;
constexpr uint16_t SAMPLE_FORMAT = AUDIO_S16LSB;
constexpr int OUTPUT_CHANNELS = 2;
// In sample frames: 2048 at 44100 Hz is about 46 ms of sound per buffer. A smaller value shortens
// the delay but leaves less time to fill each buffer.
constexpr int CHUNK_SIZE = 2048;
// The library's maximum is 128; full volume stays a little below it.
constexpr int MAX_VOLUME = 120;

// Logs what the opened device differs in from what was asked.
void checkDeviceSpecs()
{
    // These stay 0 when the query fails, so the format and channel messages are then logged too.
    // Differences are only logged; Init carries on.
    int frequency = 0;
    uint16_t format = 0;
    int channels = 0;
    const int openCount = Mix_QuerySpec( &frequency, &format, &channels );
    if ( openCount == 0 ) {
        logError( "Audio::Init", "Failed to query an audio device specs. The error: " + AudioState::errorText() );
    } else if ( openCount > 1 ) {
        ENGINE_CHECK( openCount == 1 );
        logError( "Audio::Init", "Trying to initialize an audio system that has been already initialized." );
    }

    if ( format != SAMPLE_FORMAT ) {
        logError( "Audio::Init", "Audio format is initialized as " + std::to_string( format ) + " instead of " +
                                     std::to_string( SAMPLE_FORMAT ) );
    }
    if ( channels != OUTPUT_CHANNELS ) {
        logError( "Audio::Init", "Number of audio channels is initialized as " + std::to_string( channels ) +
                                     " instead of " + std::to_string( OUTPUT_CHANNELS ) );
    }
}
} // namespace

namespace AudioState
{
std::recursive_mutex& mutex()
{
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    // It is recursive so that a thread already holding it can lock it again.
    static std::recursive_mutex audioMutex;
    return audioMutex;
}

// Atomic because Audio::isInitialized reads it without taking the mutex.
std::atomic<bool> isInitialized{ false };
std::atomic<int> mixerChannelCount{ 0 };

bool isMuted = false;
int savedMixerVolume = 0;
int savedMusicVolume = 0;
int musicFadeInTime = 0;

std::string errorText()
{
    return Mix_GetError();
}
} // namespace AudioState

namespace Audio
{
void Init()
{
    const std::lock_guard<std::recursive_mutex> lock( AudioState::mutex() );

    if ( !ENGINE_CHECK( !AudioState::isInitialized ) ) {
        return;
    }

    if ( SDL_WasInit( SDL_INIT_AUDIO ) == 0 ) {
        logError( "Audio::Init", "The audio subsystem was not initialized." );
        return;
    }

    AudioDeviceHooks::createMixerState();
    AudioDeviceHooks::createMusicState();

    Mix_Init( DECODER_FLAGS );

    if ( Mix_OpenAudio( SAMPLE_RATE, SAMPLE_FORMAT, OUTPUT_CHANNELS, CHUNK_SIZE ) != 0 ) {
        logError( "Audio::Init", "Failed to initialize an audio device. The error: " + AudioState::errorText() );
        return;
    }

    checkDeviceSpecs();

    // Quit leaves these as they were, so a device closed while muted would otherwise reopen with
    // the muted flag still set.
    AudioState::isMuted = false;
    AudioState::savedMixerVolume = 0;
    AudioState::savedMusicVolume = 0;
    AudioDeviceHooks::attachMixer();
    AudioDeviceHooks::attachMusicPlayer();

    AudioState::isInitialized = true;
}

void Quit()
{
    {
        // The inner block releases the lock before the worker is stopped, so Quit does not hold
        // the audio mutex while it does that.
        const std::lock_guard<std::recursive_mutex> lock( AudioState::mutex() );
        if ( !AudioState::isInitialized ) {
            return;
        }
        if ( !ENGINE_CHECK( SDL_WasInit( SDL_INIT_AUDIO ) != 0 ) ) {
            return;
        }

        // Both detach while the device is still open, since Mix_CloseAudio ends all playback.
        AudioDeviceHooks::detachMusicPlayer();
        AudioDeviceHooks::detachMixer();

        Mix_CloseAudio();
        Mix_Quit();
        AudioState::mixerChannelCount = 0;
        AudioState::isInitialized = false;
    }

    AudioDeviceHooks::stopMusicRestartWorker();
}

bool isInitialized()
{
    return AudioState::isInitialized;
}

void Mute()
{
    const std::lock_guard<std::recursive_mutex> lock( AudioState::mutex() );
    // A second Mute would save the volumes already set to 0, and Unmute would then restore
    // silence.
    if ( AudioState::isMuted || !AudioState::isInitialized ) {
        return;
    }

    ENGINE_CHECK( AudioState::mixerChannelCount > 0 && AudioDeviceHooks::areChannelVolumesEqual() );
    AudioState::isMuted = true;
    // Setting all channels answers their average previous volume, which is the common one.
    AudioState::savedMixerVolume = Mix_Volume( -1, 0 );
    AudioState::savedMusicVolume = Mix_VolumeMusic( 0 );
}

void Unmute()
{
    const std::lock_guard<std::recursive_mutex> lock( AudioState::mutex() );
    if ( !AudioState::isMuted || !AudioState::isInitialized ) {
        return;
    }

    ENGINE_CHECK( AudioState::mixerChannelCount > 0 && AudioState::savedMixerVolume >= 0 &&
                  AudioState::savedMusicVolume >= 0 );
    AudioState::isMuted = false;
    // One saved value serves all channels, which is why Mute checks that their volumes are equal.
    Mix_Volume( -1, AudioState::savedMixerVolume );
    Mix_VolumeMusic( AudioState::savedMusicVolume );
}

int volumeFromPercentage( const int percentage )
{
    if ( !ENGINE_CHECK( percentage >= 0 ) ) {
        return 0;
    }
    // The curve meets the maximum here: at 100 it gives 10 / 10.6 * 128 = 120.75, cut to 120. At
    // 50 it gives (3.317 - 1) / 10.6 * 128, cut to 27, and at 0 it gives 0.
    if ( percentage >= 100 ) {
        return MAX_VOLUME;
    }
    // Loudness follows the ear: equal steps of the percentage are equal ratios of the volume.
    return static_cast<int>( ( std::exp( std::log( 11.0 ) * percentage / 100 ) - 1 ) / 10.6 * 128 );
}
} // namespace Audio
