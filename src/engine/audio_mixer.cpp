/*
 * Plays sound chunks decoded from memory and keeps each started one in a process-wide registry
 * until its channel has finished. Play first frees the chunks of finished channels, then decodes,
 * starts and registers the new one, while the library's finish callback only records a channel
 * number. Functions that change playback take the recursive audio lock, so they can call one
 * another, and do nothing unless the audio state is initialized. The channels are kept at one
 * common volume, with channel 0 as the reference.
 */
#include "engine/audio.h"

#include <string>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio_channels.h"
#include "engine/audio_state.h"
#include "engine/check.h"
#include "engine/handles.h"
#include "engine/logging.h"

// The mixer: sound chunks on the mixing channels.

namespace
{
constexpr int MIXING_CHANNELS = 32;

ChannelSampleRegistry& channelRegistry()
{
    static ChannelSampleRegistry registry;
    return registry;
}

// Library callback: no library calls and no audio lock here.
void onChannelFinished( const int channel )
{
    ENGINE_CHECK( AudioState::isInitialized );
    ENGINE_CHECK( channel >= 0 );
    channelRegistry().onChannelFinished( channel );
}

// A chunk decoded from a complete audio file in memory; none when the bytes cannot be read.
ChunkPtr loadChunk( const uint8_t* data, const uint32_t size )
{
    const RWopsPtr stream( SDL_RWFromConstMem( data, static_cast<int>( size ) ) );
    // The 0 tells the library not to close the stream, which stays owned by the RWopsPtr. The
    // chunk holds its own decoded samples, so data is not needed after this call.
    return ChunkPtr( stream ? Mix_LoadWAV_RW( stream.get(), 0 ) : nullptr );
}

void synchronizeChannelVolumes()
{
    // An argument of -1 only asks for the count and changes nothing.
    if ( Mix_AllocateChannels( -1 ) >= 2 ) {
        // A volume of -1 reads, a channel of -1 addresses all of them: with channel 0 at 40, every
        // channel is set to 40.
        Mix_Volume( -1, Mix_Volume( 0, -1 ) );
    }
}
} // namespace

namespace AudioDeviceHooks
{
void createMixerState()
{
    // The call alone constructs the function-local static; the returned reference is not needed.
    channelRegistry();
}

void attachMixer()
{
    synchronizeChannelVolumes();
    AudioState::mixerChannelCount = Mix_AllocateChannels( -1 );
    Mix_ChannelFinished( onChannelFinished );
}

void detachMixer()
{
    // Halting reports every playing channel finished, so every chunk is freed below.
    Mixer::Stop( -1 );
    // Must follow the halt: without the callback the halted channels would go unrecorded, and
    // their chunks would stay in the registry.
    Mix_ChannelFinished( nullptr );
    channelRegistry().freeFinishedSamples();
}

bool areChannelVolumesEqual()
{
    const int count = Mix_AllocateChannels( -1 );
    if ( count <= 1 ) {
        return true;
    }
    const int volume = Mix_Volume( 0, -1 );
    for ( int channel = 1; channel < count; ++channel ) {
        if ( Mix_Volume( channel, -1 ) != volume ) {
            return false;
        }
    }
    return true;
}
} // namespace AudioDeviceHooks

namespace Mixer
{
void SetChannels()
{
    const std::lock_guard<std::recursive_mutex> lock( AudioState::mutex() );
    if ( !AudioState::isInitialized ) {
        return;
    }

    ENGINE_CHECK( AudioDeviceHooks::areChannelVolumesEqual() );

    AudioState::mixerChannelCount = Mix_AllocateChannels( MIXING_CHANNELS );
    if ( AudioState::mixerChannelCount != MIXING_CHANNELS ) {
        logError( "Mixer::SetChannels",
                  "Failed to allocate the requested number of audio channels. The requested number of channels is " +
                      std::to_string( MIXING_CHANNELS ) + ", the actual allocated number is " +
                      std::to_string( AudioState::mixerChannelCount ) );
    }
    ENGINE_CHECK( AudioState::mixerChannelCount > 0 );

    // New channels start at full volume.
    if ( AudioState::isMuted ) {
        Mix_Volume( -1, 0 );
    } else {
        synchronizeChannelVolumes();
    }
}

int getChannelCount()
{
    // Reads the atomic count without the audio lock, so it does not wait for a thread that is
    // decoding or starting a sound.
    return AudioState::mixerChannelCount;
}

int Play( const uint8_t* data, const uint32_t size, const bool isInfinite, const std::optional<AudioEffect>& effect )
{
    if ( !ENGINE_CHECK( data != nullptr && size != 0 ) ) {
        return -1;
    }

    const std::lock_guard<std::recursive_mutex> lock( AudioState::mutex() );
    if ( !AudioState::isInitialized ) {
        return -1;
    }

    // Done before the new start, so that the channel picked below has at most one older chunk and
    // the registry still has a place for this one.
    channelRegistry().freeFinishedSamples();

    ChunkPtr chunk = loadChunk( data, size );
    if ( !chunk ) {
        logError( "Mixer::Play", "Failed to create an audio chunk from memory. The error: " + AudioState::errorText() );
        return -1;
    }

    // A placed sound starts silent and paused, so it never sounds at full volume before its place applies.
    int chunkVolume = 0;
    if ( effect ) {
        chunkVolume = Mix_VolumeChunk( chunk.get(), 0 );
        if ( chunkVolume < 0 ) {
            logError( "Mixer::Play", "Failed to mute the audio chunk. The error: " + AudioState::errorText() );
            return -1;
        }
    }

    // The first -1 picks a free channel; the last argument counts repeats, -1 for endless and 0
    // for a single play. On failure the chunk is still owned here and goes when the function
    // returns.
    const int channel = Mix_PlayChannel( -1, chunk.get(), isInfinite ? -1 : 0 );
    if ( channel < 0 ) {
        logError( "Mixer::Play", "Failed to play the audio chunk. The error: " + AudioState::errorText() );
        return channel;
    }

    if ( effect ) {
        Mix_Pause( channel );
        setPosition( channel, effect->angle, effect->distance );
        // The call returns the volume it replaces, which is the 0 set above. Restoring 128
        // therefore returns 0, and another result means failure.
        if ( Mix_VolumeChunk( chunk.get(), chunkVolume ) != 0 ) {
            logError( "Mixer::Play", "Failed to restore the volume of the audio chunk for channel " +
                                         std::to_string( channel ) + ". The error: " + AudioState::errorText() );
        }
        Mix_Resume( channel );
    }

    // Ownership moves only after the last use of the chunk. A very short sound may have finished
    // already, but its report is processed only under the audio lock held here, so never before
    // this registration.
    channelRegistry().addSample( channel, chunk.release() );
    return channel;
}

void setPosition( const int channel, const int16_t angle, const uint8_t distance )
{
    const std::lock_guard<std::recursive_mutex> lock( AudioState::mutex() );
    if ( !AudioState::isInitialized ) {
        return;
    }
    // Zero is the failure result of this call, unlike the halt in Stop, where zero means success.
    if ( Mix_SetPosition( channel, angle, distance ) == 0 ) {
        logError( "Mixer::setPosition", "Failed to set the position of channel " + std::to_string( channel ) +
                                            ". The error: " + AudioState::errorText() );
    }
}

void Stop( const int channel )
{
    const std::lock_guard<std::recursive_mutex> lock( AudioState::mutex() );
    if ( !AudioState::isInitialized ) {
        return;
    }
    if ( Mix_HaltChannel( channel ) != 0 ) {
        logError( "Mixer::Stop",
                  "Failed to halt channel " + std::to_string( channel ) + ". The error: " + AudioState::errorText() );
    }
}

bool isPlaying( const int channel )
{
    const std::lock_guard<std::recursive_mutex> lock( AudioState::mutex() );
    // For channel -1 the library returns the number of playing channels, hence the test for more
    // than 0.
    return AudioState::isInitialized && Mix_Playing( channel ) > 0;
}

void setVolume( const int volumePercentage )
{
    const int volume = Audio::volumeFromPercentage( volumePercentage );

    const std::lock_guard<std::recursive_mutex> lock( AudioState::mutex() );
    if ( !AudioState::isInitialized ) {
        return;
    }

    ENGINE_CHECK( AudioState::mixerChannelCount > 0 && AudioDeviceHooks::areChannelVolumesEqual() );
    if ( AudioState::isMuted ) {
        // The channels stay at 0 while muted, so the new level is kept for later instead of ending
        // the mute.
        AudioState::savedMixerVolume = volume;
    } else {
        Mix_Volume( -1, volume );
    }
}
} // namespace Mixer
