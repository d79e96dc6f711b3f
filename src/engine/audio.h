#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The audio layer over SDL2_mixer: one device, 32 mixing channels for sound chunks and one music track at a time.
// Every operation takes the one recursive audio lock, so any thread may call in. While the device is closed the
// operations do nothing (plays return -1 or false).

// Where a sound comes from: angle in degrees (0 ahead, clockwise) and distance (0 nearest to 255 farthest).
struct AudioEffect
{
    int16_t angle{ 0 };
    uint8_t distance{ 0 };
};

enum class PlaybackMode : uint8_t
{
    // Played once; a stop forgets the position.
    PLAY_ONCE = 0,
    // Repeats from the beginning at its end; a stop remembers the position and the next start resumes there.
    RESUME_AND_PLAY_INFINITE = 1,
    // Repeats from the beginning at its end; a stop forgets the position.
    REWIND_AND_PLAY_INFINITE = 2
};

namespace Audio
{
// Opens the device (SDL's audio subsystem must run) and starts the music-restart worker.
void Init();
// Stops every sound and the music, frees them, closes the device and stops the music-restart worker.
void Quit();

bool isInitialized();

// Silences all channels and the music, keeping their volumes for Unmute. A second Mute changes nothing.
void Mute();
void Unmute();

// The library volume (0-120) for a volume percentage, on a curve that follows the ear.
int volumeFromPercentage( int percentage );
} // namespace Audio

namespace Mixer
{
// Allocates the 32 mixing channels.
void SetChannels();
int getChannelCount();

// Decodes a complete audio file and plays it on the first free channel, once or without end, placed by the effect
// when one is given. The channel, or a negative value.
int Play( const uint8_t* data, uint32_t size, bool isInfinite, const std::optional<AudioEffect>& effect = {} );

void setPosition( int channel, int16_t angle, uint8_t distance );
// Channel -1 halts every channel.
void Stop( int channel );
bool isPlaying( int channel );
// Volume of every channel in percent.
void setVolume( int volumePercentage );
} // namespace Mixer

namespace Music
{
// Registers the track under the id (when it is not registered yet) and plays it; empty bytes do nothing.
void Play( uint64_t musicId, const std::vector<uint8_t>& data, PlaybackMode mode );
// The same with a music file; an empty name does nothing.
void Play( uint64_t musicId, const std::string& file, PlaybackMode mode );
// Plays a track registered before; false when the id is unknown or the device is closed.
bool Play( uint64_t musicId, PlaybackMode mode );

void Stop();
bool isPlaying();
void setVolume( int volumePercentage );
void setFadeInTime( int milliseconds );
} // namespace Music
