/*
 * Holds the requests that wait for the audio worker and the one it has taken. The set and add
 * calls fill the waiting side, takeNext moves one request to the running side and marks its type,
 * and the cancel calls empty waiting slots and reset that type to NONE. The waiting fields have no
 * lock here, so the owner must serialise the calls that touch them.
 */
#include "tarnwick/audio/audio_request_queue.h"

namespace tarnwick
{
void AudioRequestQueue::setMusic( const AudioId trackId, const PlaybackMode mode )
{
    _musicTask = { trackId, mode };
    _isMusicTaskPending = true;
}

void AudioRequestQueue::addSound( const AudioId soundId )
{
    _soundTasks.push_back( soundId );
}

void AudioRequestQueue::setLoopSounds( LoopSoundRequest request, const bool is3DAudioEnabled )
{
    _loopSoundTask = LoopSoundTask{ std::move( request ), is3DAudioEnabled };
}

bool AudioRequestQueue::takeNext()
{
    if ( _isMusicTaskPending ) {
        _runningMusicTask = _musicTask;
        _isMusicTaskPending = false;
        _runningTaskType = MUSIC;
        return true;
    }

    if ( !_soundTasks.empty() ) {
        _runningSoundId = _soundTasks.front();
        _soundTasks.pop_front();
        _runningTaskType = SOUND;
        return true;
    }

    if ( _loopSoundTask ) {
        _runningLoopSoundTask = std::move( *_loopSoundTask );
        _loopSoundTask.reset();
        _runningTaskType = LOOP_SOUNDS;
        return true;
    }

    _runningTaskType = NONE;
    return false;
}

void AudioRequestQueue::cancelMusic()
{
    _isMusicTaskPending = false;
    cancelRunning( MUSIC );
}

void AudioRequestQueue::cancelSounds()
{
    _soundTasks.clear();
    cancelRunning( SOUND );
}

void AudioRequestQueue::cancelSoundsAndLoopSounds()
{
    _soundTasks.clear();
    _loopSoundTask.reset();
    cancelRunning( SOUND );
    cancelRunning( LOOP_SOUNDS );
}

void AudioRequestQueue::clear()
{
    _isMusicTaskPending = false;
    _soundTasks.clear();
    _loopSoundTask.reset();
    _runningTaskType = NONE;
}

void AudioRequestQueue::cancelRunning( const TaskType type )
{
    // The type is reset only if it still matches: cancelling MUSIC while a SOUND is taken leaves
    // the sound alone. A local copy is needed because a failed exchange writes the found value
    // into it.
    TaskType expected = type;
    _runningTaskType.compare_exchange_strong( expected, NONE );
}
} // namespace tarnwick
