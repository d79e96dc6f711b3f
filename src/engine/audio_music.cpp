#include "engine/audio.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio_state.h"
#include "engine/check.h"
#include "engine/handles.h"
#include "engine/logging.h"
#include "engine/system.h"
#include "engine/thread.h"

// The music player: one track at a time, repeated by a worker when it ends by itself.

namespace
{
// A track stopped earlier than this starts from the beginning next time.
constexpr double MIN_RESUME_POSITION = 1.0;

// A music track: the bytes of an encoded file (kept for the whole run, the library reads them while it plays)
// or a file name, and where a resumable track was stopped.
class MusicInfo
{
public:
    explicit MusicInfo( std::vector<uint8_t> data ) : _source( std::move( data ) ) {}
    explicit MusicInfo( std::string file ) : _source( std::move( file ) ) {}

    MusicPtr createMusic() const;

    double _position{ 0 };

private:
    std::variant<std::vector<uint8_t>, std::string> _source;
};

MusicPtr MusicInfo::createMusic() const
{
    if ( const auto* data = std::get_if<std::vector<uint8_t>>( &_source ) ) {
        RWopsPtr stream( SDL_RWFromConstMem( data->data(), static_cast<int>( data->size() ) ) );
        // The library closes the stream it is given, whether it succeeds or not.
        MusicPtr music( stream ? Mix_LoadMUS_RW( stream.release(), 1 ) : nullptr );
        if ( music == nullptr ) {
            logError( "`anonymous-namespace'::MusicInfo::createMusic",
                      "Failed to create a music track from memory. The error: " + AudioState::errorText() );
        }
        return music;
    }

    const std::string& file = std::get<std::string>( _source );
    MusicPtr music( Mix_LoadMUS( convertCodePage( file, CodePageDirection::LOCAL_TO_UTF8 ).c_str() ) );
    if ( music == nullptr ) {
        logError( "`anonymous-namespace'::MusicInfo::createMusic",
                  "Failed to create a music track from file " + file + ". The error: " + AudioState::errorText() );
    }
    return music;
}

// Guarded by the audio lock, except the play counter, which the music-finished callback reads.
struct MusicRegistry
{
    ~MusicRegistry()
    {
        // Closing the device frees the last music object; one left over is not handed to a library that has quit.
        if ( !ENGINE_CHECK( _musicQueue == nullptr ) ) {
            static_cast<void>( _musicQueue.release() );
        }
    }

    void clearCurrentTrack()
    {
        _currentTrack.reset();
        _currentMusicId = 0;
        _playbackMode = PlaybackMode::PLAY_ONCE;
        _isStopRequested = false;
        ++_playCounter;
    }

    std::map<uint64_t, std::shared_ptr<MusicInfo>> _musicDB;
    std::weak_ptr<MusicInfo> _currentTrack;
    uint64_t _currentMusicId{ 0 };
    PlaybackMode _playbackMode{ PlaybackMode::PLAY_ONCE };
    bool _isStopRequested{ false };
    std::atomic<uint64_t> _playCounter{ 0 };
    int64_t _playStartTime{ 0 };
    MusicPtr _musicQueue;
};

MusicRegistry& musicRegistry()
{
    static MusicRegistry registry;
    return registry;
}

int64_t monotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>( std::chrono::steady_clock::now().time_since_epoch() )
        .count();
}

void playMusic( uint64_t musicId, PlaybackMode mode );

// Plays a repeating track again when it has ended by itself: the library plays every track once.
class MusicRestartManager : public MultiThreading::AsyncManager
{
public:
    ~MusicRestartManager() override { stopWorker(); }

    // On the library's audio thread at the natural end, or on the thread that halts the music.
    void onMusicFinished( const uint64_t playCounter )
    {
        const std::lock_guard<std::mutex> lock( _mutex );
        _receivedCounter = playCounter;
        notifyWorker();
    }

private:
    bool prepareTask() override
    {
        _counterSnapshot = _receivedCounter;
        return false;
    }

    void executeTask() override
    {
        uint64_t snapshot = 0;
        {
            const std::lock_guard<std::mutex> lock( _mutex );
            snapshot = _counterSnapshot;
        }

        const std::lock_guard<std::recursive_mutex> audioLock( AudioState::mutex() );
        MusicRegistry& registry = musicRegistry();
        // A play or a stop since the end changed the counter: that track is no longer the one to repeat.
        if ( !AudioState::isInitialized || registry._playCounter != snapshot || registry._isStopRequested ||
             registry._playbackMode == PlaybackMode::PLAY_ONCE ) {
            return;
        }

        const std::shared_ptr<MusicInfo> track = registry._currentTrack.lock();
        if ( !ENGINE_CHECK( track != nullptr ) ) {
            return;
        }
        track->_position = 0;
        playMusic( registry._currentMusicId, registry._playbackMode );
    }

    uint64_t _receivedCounter{ 0 };
    uint64_t _counterSnapshot{ 0 };
};

MusicRestartManager& musicRestartManager()
{
    static MusicRestartManager manager;
    return manager;
}

void onMusicFinished()
{
    ENGINE_CHECK( AudioState::isInitialized );
    musicRestartManager().onMusicFinished( musicRegistry()._playCounter );
}

// Audio lock held by the caller, the music stopped.
void playMusic( const uint64_t musicId, const PlaybackMode mode )
{
    MusicRegistry& registry = musicRegistry();
    ENGINE_CHECK( !Mix_PlayingMusic() );

    registry._musicQueue.reset();

    const auto found = registry._musicDB.find( musicId );
    if ( !ENGINE_CHECK( found != registry._musicDB.end() ) ) {
        return;
    }
    const std::shared_ptr<MusicInfo>& track = found->second;

    MusicPtr music = track->createMusic();
    if ( music == nullptr ) {
        registry.clearCurrentTrack();
        return;
    }

    registry._currentTrack = track;
    registry._currentMusicId = musicId;
    registry._playbackMode = mode;
    registry._isStopRequested = false;
    ++registry._playCounter;

    bool isPlaying = false;
    if ( mode == PlaybackMode::RESUME_AND_PLAY_INFINITE && track->_position > MIN_RESUME_POSITION ) {
        isPlaying = Mix_FadeInMusicPos( music.get(), 0, AudioState::musicFadeInTime, track->_position ) == 0;
        if ( !isPlaying ) {
            logError( "`anonymous-namespace'::playMusic",
                      "Failed to resume the music track. The error: " + AudioState::errorText() );
        }
    }

    if ( !isPlaying ) {
        track->_position = 0;
        if ( Mix_FadeInMusic( music.get(), 0, AudioState::musicFadeInTime ) != 0 ) {
            logError( "`anonymous-namespace'::playMusic",
                      "Failed to play the music track. The error: " + AudioState::errorText() );
            registry.clearCurrentTrack();
            return;
        }
    }

    registry._playStartTime = monotonicNanoseconds();
    ENGINE_CHECK( registry._musicQueue == nullptr );
    registry._musicQueue = std::move( music );
}

template <typename Source>
void playNewMusic( const uint64_t musicId, const Source& source, const PlaybackMode mode )
{
    const std::lock_guard<std::recursive_mutex> lock( AudioState::mutex() );
    if ( !AudioState::isInitialized ) {
        return;
    }
    // A known id keeps its first source; the track that plays is the registered one.
    std::map<uint64_t, std::shared_ptr<MusicInfo>>& musicDB = musicRegistry()._musicDB;
    if ( ENGINE_CHECK( musicDB.count( musicId ) == 0 ) ) {
        musicDB.emplace( musicId, std::make_shared<MusicInfo>( source ) );
    }
    Music::Stop();
    playMusic( musicId, mode );
}
} // namespace

namespace AudioDeviceHooks
{
void createMusicState()
{
    musicRegistry();
}

void attachMusicPlayer()
{
    musicRestartManager().createWorker();
    Mix_HookMusicFinished( onMusicFinished );
}

void detachMusicPlayer()
{
    Music::Stop();
    Mix_HookMusicFinished( nullptr );
    MusicRegistry& registry = musicRegistry();
    registry._musicQueue.reset();
    registry._musicDB.clear();
}

void stopMusicRestartWorker()
{
    musicRestartManager().stopWorker();
}
} // namespace AudioDeviceHooks

namespace Music
{
void Play( const uint64_t musicId, const std::vector<uint8_t>& data, const PlaybackMode mode )
{
    if ( data.empty() ) {
        return;
    }
    playNewMusic( musicId, data, mode );
}

void Play( const uint64_t musicId, const std::string& file, const PlaybackMode mode )
{
    if ( file.empty() ) {
        return;
    }
    playNewMusic( musicId, file, mode );
}

bool Play( const uint64_t musicId, const PlaybackMode mode )
{
    const std::lock_guard<std::recursive_mutex> lock( AudioState::mutex() );
    if ( !AudioState::isInitialized || musicRegistry()._musicDB.count( musicId ) == 0 ) {
        return false;
    }
    Stop();
    playMusic( musicId, mode );
    return true;
}

void Stop()
{
    const std::lock_guard<std::recursive_mutex> lock( AudioState::mutex() );
    MusicRegistry& registry = musicRegistry();
    if ( !AudioState::isInitialized || registry._currentTrack.expired() ) {
        return;
    }

    registry._isStopRequested = true;
    // The library reports the halt to the music-finished callback at once; the changed play counter below tells the
    // restart worker that this end is no reason to repeat.
    Mix_HaltMusic();

    const std::shared_ptr<MusicInfo> track = registry._currentTrack.lock();
    if ( ENGINE_CHECK( track != nullptr ) ) {
        if ( registry._playbackMode == PlaybackMode::RESUME_AND_PLAY_INFINITE ) {
            track->_position += static_cast<double>( monotonicNanoseconds() - registry._playStartTime ) / 1e9;
        } else {
            track->_position = 0;
        }
    }
    registry.clearCurrentTrack();
}

bool isPlaying()
{
    const std::lock_guard<std::recursive_mutex> lock( AudioState::mutex() );
    return AudioState::isInitialized && Mix_PlayingMusic() != 0;
}

void setVolume( const int volumePercentage )
{
    const int volume = Audio::volumeFromPercentage( volumePercentage );

    const std::lock_guard<std::recursive_mutex> lock( AudioState::mutex() );
    if ( !AudioState::isInitialized ) {
        return;
    }
    if ( AudioState::isMuted ) {
        AudioState::savedMusicVolume = volume;
    } else {
        Mix_VolumeMusic( volume );
    }
}

void setFadeInTime( const int milliseconds )
{
    const std::lock_guard<std::recursive_mutex> lock( AudioState::mutex() );
    AudioState::musicFadeInTime = milliseconds;
}
} // namespace Music
