#include "engine/audio.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <variant>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio_channels.h"
#include "engine/check.h"
#include "engine/logging.h"
#include "engine/system.h"
#include "engine/thread.h"

namespace
{
// FLAC, MP3, OGG and MIDI.
constexpr int DECODER_FLAGS = MIX_INIT_FLAC | MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_MID;
constexpr int SAMPLE_RATE = 44100;
constexpr uint16_t SAMPLE_FORMAT = AUDIO_S16LSB;
constexpr int OUTPUT_CHANNELS = 2;
constexpr int CHUNK_SIZE = 2048;
constexpr int MIXING_CHANNELS = 32;
// The library's maximum is 128; full volume stays a little below it.
constexpr int MAX_VOLUME = 120;
// A track stopped earlier than this starts from the beginning next time.
constexpr double MIN_RESUME_POSITION = 1.0;

std::string errorText()
{
    return Mix_GetError();
}

// The audio lock is outermost among the audio locks: the library callbacks never take it, because the library
// calls them while it holds its own device lock, which every library call made under the audio lock takes too.
std::recursive_mutex& audioMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

std::atomic<bool> isAudioInitialized{ false };
std::atomic<int> mixerChannelCount{ 0 };

// Guarded by the audio lock.
bool isMuted = false;
int savedMixerVolume = 0;
int savedMusicVolume = 0;
int musicFadeInTime = 0;

ChannelSampleRegistry& channelRegistry()
{
    static ChannelSampleRegistry registry;
    return registry;
}

// A music track: the bytes of an encoded file (kept for the whole run, the library reads them while it plays)
// or a file name, and where a resumable track was stopped.
class MusicInfo
{
public:
    explicit MusicInfo( std::vector<uint8_t> data ) : _source( std::move( data ) ) {}
    explicit MusicInfo( std::string file ) : _source( std::move( file ) ) {}

    Mix_Music* createMusic() const;

    double _position{ 0 };

private:
    std::variant<std::vector<uint8_t>, std::string> _source;
};

Mix_Music* MusicInfo::createMusic() const
{
    if ( const auto* data = std::get_if<std::vector<uint8_t>>( &_source ) ) {
        SDL_RWops* stream = SDL_RWFromConstMem( data->data(), static_cast<int>( data->size() ) );
        Mix_Music* music = stream == nullptr ? nullptr : Mix_LoadMUS_RW( stream, 1 );
        if ( music == nullptr ) {
            logError( "`anonymous-namespace'::MusicInfo::createMusic",
                      "Failed to create a music track from memory. The error: " + errorText() );
        }
        return music;
    }

    const std::string& file = std::get<std::string>( _source );
    Mix_Music* music = Mix_LoadMUS( convertCodePage( file, CodePageDirection::LOCAL_TO_UTF8 ).c_str() );
    if ( music == nullptr ) {
        logError( "`anonymous-namespace'::MusicInfo::createMusic",
                  "Failed to create a music track from file " + file + ". The error: " + errorText() );
    }
    return music;
}

// Guarded by the audio lock, except the play counter, which the music-finished callback reads.
struct MusicRegistry
{
    ~MusicRegistry()
    {
        // Closing the device frees the last music object.
        ENGINE_CHECK( _musicQueue == nullptr );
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
    Mix_Music* _musicQueue{ nullptr };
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

        const std::lock_guard<std::recursive_mutex> audioLock( audioMutex() );
        MusicRegistry& registry = musicRegistry();
        // A play or a stop since the end changed the counter: that track is no longer the one to repeat.
        if ( !isAudioInitialized || registry._playCounter != snapshot || registry._isStopRequested ||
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

// Library callbacks: no library calls and no audio lock here.
void onChannelFinished( const int channel )
{
    ENGINE_CHECK( isAudioInitialized );
    ENGINE_CHECK( channel >= 0 );
    channelRegistry().onChannelFinished( channel );
}

void onMusicFinished()
{
    ENGINE_CHECK( isAudioInitialized );
    musicRestartManager().onMusicFinished( musicRegistry()._playCounter );
}

bool checkChannelsVolumeSync()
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

void synchronizeChannelVolumes()
{
    if ( Mix_AllocateChannels( -1 ) >= 2 ) {
        Mix_Volume( -1, Mix_Volume( 0, -1 ) );
    }
}

// Audio lock held by the caller, the music stopped.
void playMusic( const uint64_t musicId, const PlaybackMode mode )
{
    MusicRegistry& registry = musicRegistry();
    ENGINE_CHECK( !Mix_PlayingMusic() );

    if ( registry._musicQueue != nullptr ) {
        Mix_FreeMusic( registry._musicQueue );
        registry._musicQueue = nullptr;
    }

    const auto found = registry._musicDB.find( musicId );
    if ( !ENGINE_CHECK( found != registry._musicDB.end() ) ) {
        return;
    }
    const std::shared_ptr<MusicInfo>& track = found->second;

    Mix_Music* music = track->createMusic();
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
        isPlaying = Mix_FadeInMusicPos( music, 0, musicFadeInTime, track->_position ) == 0;
        if ( !isPlaying ) {
            logError( "`anonymous-namespace'::playMusic",
                      "Failed to resume the music track. The error: " + errorText() );
        }
    }

    if ( !isPlaying ) {
        track->_position = 0;
        if ( Mix_FadeInMusic( music, 0, musicFadeInTime ) != 0 ) {
            logError( "`anonymous-namespace'::playMusic", "Failed to play the music track. The error: " + errorText() );
            registry.clearCurrentTrack();
            Mix_FreeMusic( music );
            return;
        }
    }

    registry._playStartTime = monotonicNanoseconds();
    ENGINE_CHECK( registry._musicQueue == nullptr );
    registry._musicQueue = music;
}

template <typename Source>
void playNewMusic( const uint64_t musicId, const Source& source, const PlaybackMode mode )
{
    const std::lock_guard<std::recursive_mutex> lock( audioMutex() );
    if ( !isAudioInitialized ) {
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

namespace Audio
{
void Init()
{
    const std::lock_guard<std::recursive_mutex> lock( audioMutex() );

    if ( !ENGINE_CHECK( !isAudioInitialized ) ) {
        return;
    }

    if ( SDL_WasInit( SDL_INIT_AUDIO ) == 0 ) {
        logError( "Audio::Init", "The audio subsystem was not initialized." );
        return;
    }

    // The process-wide state exists from here on, so that it outlives whatever is set up after the device opens.
    channelRegistry();
    musicRegistry();

    Mix_Init( DECODER_FLAGS );

    if ( Mix_OpenAudio( SAMPLE_RATE, SAMPLE_FORMAT, OUTPUT_CHANNELS, CHUNK_SIZE ) != 0 ) {
        logError( "Audio::Init", "Failed to initialize an audio device. The error: " + errorText() );
        return;
    }

    int frequency = 0;
    uint16_t format = 0;
    int channels = 0;
    const int openCount = Mix_QuerySpec( &frequency, &format, &channels );
    if ( openCount == 0 ) {
        logError( "Audio::Init", "Failed to query an audio device specs. The error: " + errorText() );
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

    synchronizeChannelVolumes();
    mixerChannelCount = Mix_AllocateChannels( -1 );
    isMuted = false;
    savedMixerVolume = 0;
    savedMusicVolume = 0;

    musicRestartManager().createWorker();

    Mix_ChannelFinished( onChannelFinished );
    Mix_HookMusicFinished( onMusicFinished );

    isAudioInitialized = true;
}

void Quit()
{
    {
        const std::lock_guard<std::recursive_mutex> lock( audioMutex() );
        if ( !isAudioInitialized ) {
            return;
        }
        if ( !ENGINE_CHECK( SDL_WasInit( SDL_INIT_AUDIO ) != 0 ) ) {
            return;
        }

        Music::Stop();
        // Halting reports every playing channel finished, so every chunk is freed below.
        Mixer::Stop( -1 );
        Mix_ChannelFinished( nullptr );
        Mix_HookMusicFinished( nullptr );
        channelRegistry().freeFinishedSamples();

        MusicRegistry& registry = musicRegistry();
        if ( registry._musicQueue != nullptr ) {
            Mix_FreeMusic( registry._musicQueue );
            registry._musicQueue = nullptr;
        }
        registry._musicDB.clear();

        Mix_CloseAudio();
        Mix_Quit();
        mixerChannelCount = 0;
        isAudioInitialized = false;
    }

    // The restart worker takes the audio lock, so it is joined only after the lock is released.
    musicRestartManager().stopWorker();
}

bool isInitialized()
{
    return isAudioInitialized;
}

void Mute()
{
    const std::lock_guard<std::recursive_mutex> lock( audioMutex() );
    if ( isMuted || !isAudioInitialized ) {
        return;
    }

    ENGINE_CHECK( mixerChannelCount > 0 && checkChannelsVolumeSync() );
    isMuted = true;
    // Setting all channels answers their average previous volume, which is the common one.
    savedMixerVolume = Mix_Volume( -1, 0 );
    savedMusicVolume = Mix_VolumeMusic( 0 );
}

void Unmute()
{
    const std::lock_guard<std::recursive_mutex> lock( audioMutex() );
    if ( !isMuted || !isAudioInitialized ) {
        return;
    }

    ENGINE_CHECK( mixerChannelCount > 0 && savedMixerVolume >= 0 && savedMusicVolume >= 0 );
    isMuted = false;
    Mix_Volume( -1, savedMixerVolume );
    Mix_VolumeMusic( savedMusicVolume );
}

int volumeFromPercentage( const int percentage )
{
    if ( !ENGINE_CHECK( percentage >= 0 ) ) {
        return 0;
    }
    if ( percentage >= 100 ) {
        return MAX_VOLUME;
    }
    // Loudness follows the ear: equal steps of the percentage are equal ratios of the volume.
    return static_cast<int>( ( std::exp( std::log( 11.0 ) * percentage / 100 ) - 1 ) / 10.6 * 128 );
}
} // namespace Audio

namespace Mixer
{
void SetChannels()
{
    const std::lock_guard<std::recursive_mutex> lock( audioMutex() );
    if ( !isAudioInitialized ) {
        return;
    }

    ENGINE_CHECK( checkChannelsVolumeSync() );

    mixerChannelCount = Mix_AllocateChannels( MIXING_CHANNELS );
    if ( mixerChannelCount != MIXING_CHANNELS ) {
        logError( "Mixer::SetChannels",
                  "Failed to allocate the requested number of audio channels. The requested number of channels is " +
                      std::to_string( MIXING_CHANNELS ) + ", the actual allocated number is " +
                      std::to_string( mixerChannelCount ) );
    }
    ENGINE_CHECK( mixerChannelCount > 0 );

    // New channels start at full volume.
    if ( isMuted ) {
        Mix_Volume( -1, 0 );
    } else {
        synchronizeChannelVolumes();
    }
}

int getChannelCount()
{
    return mixerChannelCount;
}

int Play( const uint8_t* data, const uint32_t size, const bool isInfinite, const std::optional<AudioEffect>& effect )
{
    if ( !ENGINE_CHECK( data != nullptr && size != 0 ) ) {
        return -1;
    }

    const std::lock_guard<std::recursive_mutex> lock( audioMutex() );
    if ( !isAudioInitialized ) {
        return -1;
    }

    channelRegistry().freeFinishedSamples();

    SDL_RWops* stream = SDL_RWFromConstMem( data, static_cast<int>( size ) );
    if ( stream == nullptr ) {
        logError( "Mixer::Play", "Failed to create an audio chunk from memory. The error: " + errorText() );
        return -1;
    }
    Mix_Chunk* chunk = Mix_LoadWAV_RW( stream, 0 );
    SDL_RWclose( stream );
    if ( chunk == nullptr ) {
        logError( "Mixer::Play", "Failed to create an audio chunk from memory. The error: " + errorText() );
        return -1;
    }

    // A placed sound starts silent and paused, so it never sounds at full volume before its place applies.
    int chunkVolume = 0;
    if ( effect ) {
        chunkVolume = Mix_VolumeChunk( chunk, 0 );
        if ( chunkVolume < 0 ) {
            logError( "Mixer::Play", "Failed to mute the audio chunk. The error: " + errorText() );
            Mix_FreeChunk( chunk );
            return -1;
        }
    }

    const int channel = Mix_PlayChannel( -1, chunk, isInfinite ? -1 : 0 );
    if ( channel < 0 ) {
        logError( "Mixer::Play", "Failed to play the audio chunk. The error: " + errorText() );
        Mix_FreeChunk( chunk );
        return channel;
    }

    if ( effect ) {
        Mix_Pause( channel );
        setPosition( channel, effect->angle, effect->distance );
        if ( Mix_VolumeChunk( chunk, chunkVolume ) != 0 ) {
            logError( "Mixer::Play", "Failed to restore the volume of the audio chunk for channel " +
                                         std::to_string( channel ) + ". The error: " + errorText() );
        }
        Mix_Resume( channel );
    }

    channelRegistry().addSample( channel, chunk );
    return channel;
}

void setPosition( const int channel, const int16_t angle, const uint8_t distance )
{
    const std::lock_guard<std::recursive_mutex> lock( audioMutex() );
    if ( !isAudioInitialized ) {
        return;
    }
    if ( Mix_SetPosition( channel, angle, distance ) == 0 ) {
        logError( "Mixer::setPosition", "Failed to set the position of channel " + std::to_string( channel ) +
                                            ". The error: " + errorText() );
    }
}

void Stop( const int channel )
{
    const std::lock_guard<std::recursive_mutex> lock( audioMutex() );
    if ( !isAudioInitialized ) {
        return;
    }
    if ( Mix_HaltChannel( channel ) != 0 ) {
        logError( "Mixer::Stop",
                  "Failed to halt channel " + std::to_string( channel ) + ". The error: " + errorText() );
    }
}

bool isPlaying( const int channel )
{
    const std::lock_guard<std::recursive_mutex> lock( audioMutex() );
    return isAudioInitialized && Mix_Playing( channel ) > 0;
}

void setVolume( const int volumePercentage )
{
    const int volume = Audio::volumeFromPercentage( volumePercentage );

    const std::lock_guard<std::recursive_mutex> lock( audioMutex() );
    if ( !isAudioInitialized ) {
        return;
    }

    ENGINE_CHECK( mixerChannelCount > 0 && checkChannelsVolumeSync() );
    if ( isMuted ) {
        savedMixerVolume = volume;
    } else {
        Mix_Volume( -1, volume );
    }
}
} // namespace Mixer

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
    const std::lock_guard<std::recursive_mutex> lock( audioMutex() );
    if ( !isAudioInitialized || musicRegistry()._musicDB.count( musicId ) == 0 ) {
        return false;
    }
    Stop();
    playMusic( musicId, mode );
    return true;
}

void Stop()
{
    const std::lock_guard<std::recursive_mutex> lock( audioMutex() );
    MusicRegistry& registry = musicRegistry();
    if ( !isAudioInitialized || registry._currentTrack.expired() ) {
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
    const std::lock_guard<std::recursive_mutex> lock( audioMutex() );
    return isAudioInitialized && Mix_PlayingMusic() != 0;
}

void setVolume( const int volumePercentage )
{
    const int volume = Audio::volumeFromPercentage( volumePercentage );

    const std::lock_guard<std::recursive_mutex> lock( audioMutex() );
    if ( !isAudioInitialized ) {
        return;
    }
    if ( isMuted ) {
        savedMusicVolume = volume;
    } else {
        Mix_VolumeMusic( volume );
    }
}

void setFadeInTime( const int milliseconds )
{
    const std::lock_guard<std::recursive_mutex> lock( audioMutex() );
    musicFadeInTime = milliseconds;
}
} // namespace Music
