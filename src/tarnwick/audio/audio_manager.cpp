/*
 * Plays the game's music and sounds through Music and Mixer, at once on the calling thread or
 * later on one worker thread. An asynchronous call changes the queue under the manager's mutex and
 * wakes the worker, which takes one request and runs it under the execution lock. The synchronous
 * calls cancel competing requests and then take the same execution lock, so both paths share the
 * playback state without overlapping. Because they cancel first, a request taken but not begun
 * finds its type reset to NONE, and one already running finishes before the call goes on.
 */
#include "tarnwick/audio/audio_manager.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "engine/check.h"
#include "engine/thread.h"
#include "tarnwick/audio/audio_request_queue.h"
#include "tarnwick/game/game_assets.h"
#include "tarnwick/game/settings.h"

namespace
{
using tarnwick::AudioId;
using tarnwick::AudioRequestQueue;

constexpr int MUSIC_FADE_IN_TIME = 900;

// Serialises every execution of a request and every stop; outside the audio lock. Recursive because a music request
// runs inside it from the replay of the current music.
std::recursive_mutex& executionMutex()
{
    // Built on the first call; statics are destroyed in reverse order of construction, which
    // soundManager relies on.
    static std::recursive_mutex mutex;
    return mutex;
}

// What the audio manager plays. The sounds' bytes are the asset catalogue's, which keeps them for the whole run.
struct Playback
{
    // Guarded by the execution lock: every fetch happens under it, so two never overlap.
    tarnwick::LoopSounds loopSounds;
    bool lastIs3DAudioEnabled{ false };
    // Guarded by the execution lock. Keeps its value after a track ends, so it alone does not tell
    // whether music plays.
    AudioId currentMusicTrack{ AudioId::NONE };
    // Written by the requesting thread.
    std::atomic<AudioId> requestedMusicTrack{ AudioId::NONE };
};

Playback playback;

void executeMusicTask( const AudioId trackId, const PlaybackMode mode )
{
    ENGINE_CHECK( trackId > AudioId::NONE && trackId < AudioId::COUNT );

    const std::lock_guard<std::recursive_mutex> lock( executionMutex() );

    // Both tests are needed: a track that has ended must start again even though it is still the
    // recorded one.
    if ( trackId == playback.currentMusicTrack && Music::isPlaying() ) {
        return;
    }

    const uint64_t musicId = static_cast<uint64_t>( trackId );
    if ( !Music::Play( musicId, mode ) ) {
        Music::Play( musicId, tarnwick::getAudio( trackId ), mode );
        // The music player keeps a copy of the track; the next time it plays the track from that copy.
        tarnwick::releaseAudio( trackId );
    }
    playback.currentMusicTrack = trackId;
}

// Gives the mixer channel, or -1 when the catalogue has no bytes for the sound. The lock covers
// the fetch as well as the play.
int executeSoundTask( const AudioId soundId )
{
    const std::lock_guard<std::recursive_mutex> lock( executionMutex() );

    const std::vector<uint8_t>& bytes = tarnwick::getAudio( soundId );
    if ( bytes.empty() ) {
        return -1;
    }
    return Mixer::Play( bytes.data(), static_cast<uint32_t>( bytes.size() ), false );
}

// The loop sounds on the real mixer; execution lock held.
class MixerLoopSoundPlayer : public tarnwick::LoopSoundPlayer
{
public:
    bool isPlaying( const int channel ) override { return Mixer::isPlaying( channel ); }
    void stop( const int channel ) override { Mixer::Stop( channel ); }
    void setPosition( const int channel, const AudioEffect& effect ) override
    {
        Mixer::setPosition( channel, effect.angle, effect.distance );
    }
    int play( const AudioId id, const AudioEffect& effect ) override
    {
        const std::vector<uint8_t>& bytes = tarnwick::getAudio( id );
        if ( bytes.empty() ) {
            return -1;
        }
        return Mixer::Play( bytes.data(), static_cast<uint32_t>( bytes.size() ), true, effect );
    }
};

void stopLoopSounds()
{
    MixerLoopSoundPlayer player;
    tarnwick::stopLoopSounds( playback.loopSounds, player );
}

// The audio worker: takes one request at a time, the music first.
class AsyncSoundManager : public MultiThreading::AsyncManager
{
public:
    // Stops the worker here and not in the base class, whose destructor runs after _queue is gone
    // and can no longer reach the overrides below.
    ~AsyncSoundManager() override { stopWorker(); }

    // Runs the change on the calling thread before the worker is notified, so the worker finds the
    // request when it wakes. The change has ended when this returns, so it may refer to the
    // caller's locals.
    template <typename Change>
    void request( const Change& change )
    {
        createWorker();
        const std::lock_guard<std::mutex> lock( _mutex );
        change( _queue );
        notifyWorker();
    }

    template <typename Change>
    void cancel( const Change& change )
    {
        const std::lock_guard<std::mutex> lock( _mutex );
        change( _queue );
    }

private:
    bool prepareTask() override { return _queue.takeNext(); }

    void executeTask() override
    {
        // Taken before the type is read. In the other order the worker could read SOUND, wait
        // while StopSounds cancels and halts everything, and then start the cancelled sound after
        // all.
        const std::lock_guard<std::recursive_mutex> lock( executionMutex() );

        // The taken request is this thread's own; another thread may only cancel it.
        switch ( _queue.runningTaskType() ) {
        case AudioRequestQueue::NONE:
            break;
        case AudioRequestQueue::MUSIC:
            executeMusicTask( _queue.runningMusicTask().trackId, _queue.runningMusicTask().mode );
            break;
        case AudioRequestQueue::SOUND:
            executeSoundTask( _queue.runningSoundId() );
            break;
        case AudioRequestQueue::LOOP_SOUNDS: {
            AudioRequestQueue::LoopSoundTask task = _queue.takeRunningLoopSoundTask();
            MixerLoopSoundPlayer player;
            tarnwick::updateLoopSounds( playback.loopSounds, std::move( task.request ), task.is3DAudioEnabled,
                                        playback.lastIs3DAudioEnabled, player );
            break;
        }
        default:
            ENGINE_CHECK( false && "unknown audio task type" );
            break;
        }
    }

    AudioRequestQueue _queue;
};

AsyncSoundManager& soundManager()
{
    // The worker takes the execution lock, which must outlive it.
    executionMutex();
    static AsyncSoundManager manager;
    return manager;
}

void removeAllTasks()
{
    soundManager().cancel( []( AudioRequestQueue& queue ) { queue.clear(); } );
}
} // namespace

namespace AudioManager
{
AudioInitializer::AudioInitializer()
{
    if ( !Audio::isInitialized() ) {
        return;
    }

    const tarnwick::Settings& settings = tarnwick::Settings::instance();
    Mixer::SetChannels();
    // A setting of 7 becomes a volume of 70.
    Mixer::setVolume( settings.soundVolume() * 10 );
    Music::setVolume( settings.musicVolume() * 10 );
    Music::setFadeInTime( MUSIC_FADE_IN_TIME );
}

AudioInitializer::~AudioInitializer()
{
    // Emptying the queue first leaves the worker no waiting request to take. The execution lock
    // comes only after the worker has stopped, because a worker waiting for it in executeTask
    // could not end while this thread held it.
    removeAllTasks();
    soundManager().stopWorker();

    // Closing the device halts their channels.
    const std::lock_guard<std::recursive_mutex> lock( executionMutex() );
    playback.loopSounds.clear();
}

void PlayMusicAsync( const AudioId trackId, const PlaybackMode mode )
{
    if ( !Audio::isInitialized() ) {
        return;
    }
    // Set before the worker has played anything, so getRequestedMusicTrack can run ahead of the
    // current track. With NONE the track that plays goes on.
    playback.requestedMusicTrack = trackId;
    if ( trackId == AudioId::NONE ) {
        return;
    }
    soundManager().request( [trackId, mode]( AudioRequestQueue& queue ) { queue.setMusic( trackId, mode ); } );
}

void PlayMusic( const AudioId trackId, const PlaybackMode mode )
{
    if ( !Audio::isInitialized() ) {
        return;
    }
    playback.requestedMusicTrack = trackId;
    if ( trackId == AudioId::NONE ) {
        return;
    }
    // Otherwise an older asynchronous request could run later and replace this track.
    soundManager().cancel( []( AudioRequestQueue& queue ) { queue.cancelMusic(); } );
    executeMusicTask( trackId, mode );
}

void PlaySoundAsync( const AudioId soundId )
{
    if ( !Audio::isInitialized() || soundId == AudioId::NONE ) {
        return;
    }
    soundManager().request( [soundId]( AudioRequestQueue& queue ) { queue.addSound( soundId ); } );
}

int PlaySound( const AudioId soundId )
{
    if ( !Audio::isInitialized() ) {
        return -1;
    }
    soundManager().cancel( []( AudioRequestQueue& queue ) { queue.cancelSounds(); } );
    return executeSoundTask( soundId );
}

void PlayLoopSoundsAsync( tarnwick::LoopSoundRequest request )
{
    if ( !Audio::isInitialized() ) {
        return;
    }
    // Read on the calling thread and carried with the request, so the worker uses the value that
    // held when the request was made.
    const bool is3DAudioEnabled = tarnwick::Settings::instance().is3DAudioEnabled();
    soundManager().request( [&request, is3DAudioEnabled]( AudioRequestQueue& queue ) {
        queue.setLoopSounds( std::move( request ), is3DAudioEnabled );
    } );
}

void StopSounds()
{
    if ( !Audio::isInitialized() ) {
        return;
    }
    soundManager().cancel( []( AudioRequestQueue& queue ) { queue.cancelSoundsAndLoopSounds(); } );

    const std::lock_guard<std::recursive_mutex> lock( executionMutex() );
    stopLoopSounds();
    // Here -1 stands for every channel, which also reaches the one-shot sounds, whose channels are
    // not recorded in playback.
    Mixer::Stop( -1 );
}

void ResetAudio()
{
    if ( !Audio::isInitialized() ) {
        return;
    }
    removeAllTasks();

    const std::lock_guard<std::recursive_mutex> lock( executionMutex() );
    stopLoopSounds();
    Music::Stop();
    Mixer::Stop( -1 );
    playback.requestedMusicTrack = AudioId::NONE;
    playback.currentMusicTrack = AudioId::NONE;
}

void ReplayCurrentMusic()
{
    if ( !Audio::isInitialized() ) {
        return;
    }
    soundManager().cancel( []( AudioRequestQueue& queue ) { queue.cancelMusic(); } );

    const std::lock_guard<std::recursive_mutex> lock( executionMutex() );
    if ( playback.currentMusicTrack == AudioId::NONE ) {
        return;
    }
    const AudioId track = playback.currentMusicTrack;
    // With the record left at MAIN_MENU and the music playing, executeMusicTask would return at
    // once; NONE makes it start the track again and then record it.
    playback.currentMusicTrack = AudioId::NONE;
    executeMusicTask( track, PlaybackMode::RESUME_AND_PLAY_INFINITE );
}

AudioId getRequestedMusicTrack()
{
    return playback.requestedMusicTrack;
}
} // namespace AudioManager
