/*
 * Owns the chunks handed to it until their channel's finish report has been processed. The reports
 * wait in a list behind their own mutex, which is all the audio thread touches; the channel map
 * has no lock, so callers must serialise the other methods themselves. A report names only a
 * channel, so processing one frees that channel's oldest chunk.
 */
#include "engine/audio_channels.h"

#include <SDL_mixer.h>

#include "engine/check.h"

ChannelSampleRegistry::ChannelSampleRegistry( ChunkFreer freer ) : _freer( std::move( freer ) )
{
    if ( !_freer ) {
        _freer = []( Mix_Chunk* chunk ) { Mix_FreeChunk( chunk ); };
    }
}

ChannelSampleRegistry::~ChannelSampleRegistry()
{
    // Closing the device processes every chunk, so nothing should be left here.
    ENGINE_CHECK( isEmpty() );
    for ( auto& [channel, queue] : _channelSamples ) {
        if ( queue.first != nullptr ) {
            _freer( queue.first );
        }
        if ( queue.second != nullptr ) {
            _freer( queue.second );
        }
    }
}

void ChannelSampleRegistry::addSample( const int channel, Mix_Chunk* chunk )
{
    if ( !ENGINE_CHECK( channel >= 0 && chunk != nullptr ) ) {
        return;
    }

    SampleQueue& queue = _channelSamples[channel];
    if ( queue.first == nullptr ) {
        queue.first = chunk;
    } else if ( queue.second == nullptr ) {
        queue.second = chunk;
    } else {
        // Every play frees the finished chunks first, so a channel never holds three.
        ENGINE_CHECK( queue.second == nullptr );
        _freer( chunk );
    }
}

void ChannelSampleRegistry::onChannelFinished( const int channel )
{
    const std::lock_guard<std::mutex> lock( _finishedMutex );
    _finishedChannels.push_back( channel );
}

void ChannelSampleRegistry::freeFinishedSamples()
{
    std::vector<int> finished;
    {
        const std::lock_guard<std::mutex> lock( _finishedMutex );
        // Swapping keeps the lock short and has it released before _freer runs. Freeing a chunk
        // takes the library's audio lock, and the audio thread may hold that lock while it waits
        // for this mutex in onChannelFinished.
        finished.swap( _finishedChannels );
    }

    for ( const int channel : finished ) {
        const auto found = _channelSamples.find( channel );
        if ( !ENGINE_CHECK( found != _channelSamples.end() ) ) {
            continue;
        }
        SampleQueue& queue = found->second;
        if ( !ENGINE_CHECK( queue.first != nullptr ) ) {
            continue;
        }
        _freer( queue.first );
        // With chunks A and B queued, one report frees A and moves B to the front; a second report
        // in the same batch then frees B.
        queue.first = queue.second;
        queue.second = nullptr;
    }
}

ChannelSampleRegistry::SampleQueue ChannelSampleRegistry::sampleQueue( const int channel ) const
{
    const auto found = _channelSamples.find( channel );
    return found == _channelSamples.end() ? SampleQueue{ nullptr, nullptr } : found->second;
}

bool ChannelSampleRegistry::isEmpty() const
{
    for ( const auto& [channel, queue] : _channelSamples ) {
        if ( queue.first != nullptr || queue.second != nullptr ) {
            return false;
        }
    }
    return true;
}
