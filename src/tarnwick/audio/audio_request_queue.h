#pragma once

#include <atomic>
#include <deque>
#include <optional>
#include <utility>

#include "engine/audio.h"
#include "tarnwick/audio/loop_sounds.h"
#include "tarnwick/game/asset_ids.h"

namespace tarnwick
{
// The audio requests waiting for the audio worker. Only the newest music request and the newest loop-sound request
// wait; sounds queue up in order. The owner guards it with its own lock; only the type of the taken request is read
// elsewhere (by the worker, to learn whether a taken request was cancelled).
class AudioRequestQueue
{
public:
    enum TaskType : int
    {
        NONE = 0,
        MUSIC = 1,
        SOUND = 2,
        LOOP_SOUNDS = 3
    };

    struct MusicTask
    {
        AudioId trackId{ AudioId::NONE };
        PlaybackMode mode{ PlaybackMode::PLAY_ONCE };
    };

    struct LoopSoundTask
    {
        LoopSoundRequest request;
        bool is3DAudioEnabled{ false };
    };

    // Replaces a waiting music request.
    void setMusic( AudioId trackId, PlaybackMode mode );
    void addSound( AudioId soundId );
    // Replaces a waiting loop-sound request.
    void setLoopSounds( LoopSoundRequest request, bool is3DAudioEnabled );

    // Takes the next request, music first, then the oldest sound, then the loop sounds. False when none waits.
    bool takeNext();

    // Drops the waiting music request and cancels a taken one.
    void cancelMusic();
    // Drops the waiting sounds and cancels a taken one.
    void cancelSounds();
    // Drops the waiting sounds and loop sounds and cancels a taken one of either.
    void cancelSoundsAndLoopSounds();
    // Drops everything and cancels whatever was taken.
    void clear();

    TaskType runningTaskType() const { return _runningTaskType; }
    const MusicTask& runningMusicTask() const { return _runningMusicTask; }
    AudioId runningSoundId() const { return _runningSoundId; }
    LoopSoundTask takeRunningLoopSoundTask() { return std::move( _runningLoopSoundTask ); }

private:
    void cancelRunning( TaskType type );

    MusicTask _musicTask;
    bool _isMusicTaskPending{ false };
    std::deque<AudioId> _soundTasks;
    std::optional<LoopSoundTask> _loopSoundTask;

    MusicTask _runningMusicTask;
    AudioId _runningSoundId{ AudioId::NONE };
    LoopSoundTask _runningLoopSoundTask;
    std::atomic<TaskType> _runningTaskType{ NONE };
};
} // namespace tarnwick
