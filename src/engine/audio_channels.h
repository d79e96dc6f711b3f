#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

struct Mix_Chunk;

// The chunks playing or finished on each mixing channel. The library reports a finished channel on its own audio
// thread, where nothing may call back into the library, so the chunk is only recorded there and freed later, at the
// next play or when the device closes.
class ChannelSampleRegistry
{
public:
    // The chunk started last on a channel, and one started after it finished but before that was processed.
    using SampleQueue = std::pair<Mix_Chunk*, Mix_Chunk*>;
    using ChunkFreer = std::function<void( Mix_Chunk* )>;

    // The freer defaults to the library's own.
    explicit ChannelSampleRegistry( ChunkFreer freer = {} );
    ChannelSampleRegistry( const ChannelSampleRegistry& ) = delete;
    ChannelSampleRegistry& operator=( const ChannelSampleRegistry& ) = delete;
    ~ChannelSampleRegistry();

    // Takes ownership of the chunk that has just started on the channel.
    void addSample( int channel, Mix_Chunk* chunk );

    // Any thread, also while the library holds its audio lock.
    void onChannelFinished( int channel );

    // Frees the chunks of the channels reported finished, in the order of the reports.
    void freeFinishedSamples();

    // Empty (none, none) for a channel never used.
    SampleQueue sampleQueue( int channel ) const;
    bool isEmpty() const;

private:
    ChunkFreer _freer;
    std::map<int, SampleQueue> _channelSamples;
    std::vector<int> _finishedChannels;
    std::mutex _finishedMutex;
};
