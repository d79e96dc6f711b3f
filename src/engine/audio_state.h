#pragma once

#include <atomic>
#include <mutex>
#include <string>

// What the audio device, the mixer and the music player share inside the engine.
namespace AudioState
{
// The audio lock is outermost among the audio locks: the library callbacks never take it, because the library
// calls them while it holds its own device lock, which every library call made under the audio lock takes too.
std::recursive_mutex& mutex();

extern std::atomic<bool> isInitialized;
extern std::atomic<int> mixerChannelCount;

// Guarded by the audio lock.
extern bool isMuted;
extern int savedMixerVolume;
extern int savedMusicVolume;
extern int musicFadeInTime;

std::string errorText();
} // namespace AudioState

// The device's hooks into the mixer and the music player, called with the audio lock held unless said otherwise.
namespace AudioDeviceHooks
{
// Before the device opens: the process-wide state is made, so that it outlives whatever is set up after the device.
void createMixerState();
void createMusicState();

// After the device has opened: the library callbacks are installed (and the music-restart worker started).
void attachMixer();
void attachMusicPlayer();

// Before the device closes: everything playing stops and is freed, and the callbacks are removed.
void detachMusicPlayer();
void detachMixer();

// After the device has closed, without the audio lock: the restart worker takes it.
void stopMusicRestartWorker();

// Whether every mixing channel has the volume of channel 0.
bool areChannelVolumesEqual();
} // namespace AudioDeviceHooks
