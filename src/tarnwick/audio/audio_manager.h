#pragma once

#include "engine/audio.h"
#include "tarnwick/audio/loop_sounds.h"
#include "tarnwick/game/asset_ids.h"

// The game's sounds and music by asset id. Asset bytes are fetched from the catalogue once and kept; the slow work
// (decoding, starting music, reconciling looping sounds) runs on the audio worker thread for the asynchronous
// requests, or on the calling thread for the others. Everything does nothing while the audio device is closed.
namespace AudioManager
{
// Applies the audio settings once the device is open; at the end drops the waiting requests and stops the worker.
class AudioInitializer
{
public:
    AudioInitializer();
    AudioInitializer( const AudioInitializer& ) = delete;
    AudioInitializer& operator=( const AudioInitializer& ) = delete;
    ~AudioInitializer();
};

// Plays the track on the worker; replaces a music request still waiting. NONE only records the request.
void PlayMusicAsync( tarnwick::AudioId trackId, PlaybackMode mode );
// Plays the track now; a track that plays already goes on untouched.
void PlayMusic( tarnwick::AudioId trackId, PlaybackMode mode );

// Queues the sound for the worker.
void PlaySoundAsync( tarnwick::AudioId soundId );
// Drops the queued sounds and plays this one now: the channel, or -1.
int PlaySound( tarnwick::AudioId soundId );

// Makes the looping sounds the requested ones on the worker; replaces a loop-sound request still waiting.
void PlayLoopSoundsAsync( tarnwick::LoopSoundRequest request );

// Stops every sound and loop sound; the music goes on.
void StopSounds();
// Stops everything, the music too, and forgets the current track.
void ResetAudio();
// Starts the current track again, resuming where it is.
void ReplayCurrentMusic();

tarnwick::AudioId getRequestedMusicTrack();
} // namespace AudioManager
