#pragma once

#include <map>
#include <vector>

#include "engine/audio.h"
#include "tarnwick/game/asset_ids.h"

namespace tarnwick
{
struct LoopSoundChannel
{
    AudioEffect effect;
    int channel{ -1 };
};

// Looping sounds wanted: one looping instance of the sound per effect. Lists are never empty.
using LoopSoundRequest = std::map<AudioId, std::vector<AudioEffect>>;
// Looping sounds playing now.
using LoopSounds = std::map<AudioId, std::vector<LoopSoundChannel>>;

// What the reconciliation does to the mixer.
class LoopSoundPlayer
{
public:
    virtual ~LoopSoundPlayer() = default;

    virtual bool isPlaying( int channel ) = 0;
    virtual void stop( int channel ) = 0;
    virtual void setPosition( int channel, const AudioEffect& effect ) = 0;
    // Starts the sound looping at the effect's place; the channel, or negative when it cannot start.
    virtual int play( AudioId id, const AudioEffect& effect ) = 0;
};

// Halts every running loop sound that still plays and forgets them all.
void stopLoopSounds( LoopSounds& running, LoopSoundPlayer& player );

// Makes the running loop sounds the requested ones. A sound that only moved keeps its channel and plays on at its new
// place: first the ones at exactly the same place, then the nearest by angle and then distance. Channels left over
// stop; requests left over start. A change of the 3-D setting restarts every loop sound.
void updateLoopSounds( LoopSounds& running, LoopSoundRequest request, bool is3DAudioEnabled, bool& lastIs3DAudioEnabled,
                       LoopSoundPlayer& player );
} // namespace tarnwick
