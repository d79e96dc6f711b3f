/*
 * Brings the looping sounds on the mixer into line with a request, reusing running channels where
 * it can. updateLoopSounds moves the running map into a local one and settles its channels in
 * stages: finished ones are forgotten, matching ones go back into running, the rest are stopped,
 * and places still unserved get new channels. The stages depend on their order, since each works
 * on what the earlier ones left in the old map or the request. No lock is taken here, so the
 * caller must serialise the calls.
 */
#include "tarnwick/audio/loop_sounds.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "engine/check.h"

namespace
{
using tarnwick::LoopSoundChannel;
using tarnwick::LoopSoundPlayer;
using tarnwick::LoopSoundRequest;
using tarnwick::LoopSounds;

bool isSamePlace( const AudioEffect& first, const AudioEffect& second )
{
    return first.angle == second.angle && first.distance == second.distance;
}

// Keeps the channels that play at exactly a requested place.
void reuseExactPlaces( std::vector<AudioEffect>& effectsToAdd, std::vector<LoopSoundChannel>& effectsToReplace,
                       std::vector<LoopSoundChannel>& kept )
{
    // Each match takes its channel out of effectsToReplace, so a place requested twice needs two
    // channels there to be kept twice. The iterator steps on only without a match, because erase
    // already gives the next element.
    for ( auto effect = effectsToAdd.begin(); effect != effectsToAdd.end(); ) {
        const auto same = std::find_if(
            effectsToReplace.begin(), effectsToReplace.end(),
            [&effect]( const LoopSoundChannel& running ) { return isSamePlace( running.effect, *effect ); } );
        if ( same == effectsToReplace.end() ) {
            ++effect;
            continue;
        }
        kept.push_back( *same );
        effectsToReplace.erase( same );
        effect = effectsToAdd.erase( effect );
    }
}

// Moves the channels left to the nearest requested places, one pair at a time.
void reuseNearestPlaces( std::vector<AudioEffect>& effectsToAdd, std::vector<LoopSoundChannel>& effectsToReplace,
                         std::vector<LoopSoundChannel>& kept, const bool is3DAudioEnabled,
                         tarnwick::LoopSoundPlayer& player )
{
    // Fixed before the loop, as both lists lose one element per round. With 3 places and 2
    // channels, 2 pairs are made and 1 place is left for startChannels.
    const size_t pairs = std::min( effectsToAdd.size(), effectsToReplace.size() );
    for ( size_t pair = 0; pair < pairs; ++pair ) {
        if ( !ENGINE_CHECK( !effectsToAdd.empty() && !effectsToReplace.empty() ) ) {
            return;
        }

        int bestAngle = INT_MAX;
        int bestDistance = INT_MAX;
        size_t bestAdd = 0;
        size_t bestReplace = 0;
        for ( size_t add = 0; add < effectsToAdd.size(); ++add ) {
            for ( size_t replace = 0; replace < effectsToReplace.size(); ++replace ) {
                // The angle decides and the distance only breaks ties: a pair 5 apart in angle and
                // 90 in distance beats one 10 and 0 apart.
                const int angle = std::abs( effectsToAdd[add].angle - effectsToReplace[replace].effect.angle );
                const int distance = std::abs( effectsToAdd[add].distance - effectsToReplace[replace].effect.distance );
                // An equal later pair wins the tie.
                if ( angle < bestAngle || ( angle == bestAngle && distance <= bestDistance ) ) {
                    bestAngle = angle;
                    bestDistance = distance;
                    bestAdd = add;
                    bestReplace = replace;
                }
            }
        }

        // Copied out before the erases below remove the originals.
        const AudioEffect effect = effectsToAdd[bestAdd];
        const int channel = effectsToReplace[bestReplace].channel;
        kept.push_back( { effect, channel } );
        effectsToAdd.erase( effectsToAdd.begin() + static_cast<std::ptrdiff_t>( bestAdd ) );
        effectsToReplace.erase( effectsToReplace.begin() + static_cast<std::ptrdiff_t>( bestReplace ) );

        ENGINE_CHECK( is3DAudioEnabled || effect.angle == 0 );
        player.setPosition( channel, effect );
    }
}

// Forgets the channels that have stopped playing, and the sounds left without a channel.
void dropFinishedChannels( LoopSounds& old, LoopSoundPlayer& player )
{
    for ( auto id = old.begin(); id != old.end(); ) {
        std::vector<LoopSoundChannel>& channels = id->second;
        // Finished channels must go before any reuse, or a requested place would count as served
        // by a silent channel.
        channels.erase( std::remove_if( channels.begin(), channels.end(),
                                        [&player]( const LoopSoundChannel& channel ) {
                                            return !player.isPlaying( channel.channel );
                                        } ),
                        channels.end() );
        id = channels.empty() ? old.erase( id ) : std::next( id );
    }
}

// Moves the channels of the old sounds that serve a requested place into running; what they serve leaves the
// request, and what they leave unserved stays in old.
void reuseRunningChannels( LoopSounds& old, LoopSoundRequest& request, LoopSounds& running, const bool is3DAudioEnabled,
                           LoopSoundPlayer& player )
{
    for ( auto requested = request.begin(); requested != request.end(); ) {
        std::vector<AudioEffect>& effectsToAdd = requested->second;
        ENGINE_CHECK( !effectsToAdd.empty() );

        const auto found = old.find( requested->first );
        if ( found == old.end() ) {
            ++requested;
            continue;
        }
        std::vector<LoopSoundChannel>& effectsToReplace = found->second;
        // Creates the entry when the sound has none; it is erased again below if nothing was kept,
        // so no empty list stays in running.
        std::vector<LoopSoundChannel>& kept = running[requested->first];

        reuseExactPlaces( effectsToAdd, effectsToReplace, kept );
        reuseNearestPlaces( effectsToAdd, effectsToReplace, kept, is3DAudioEnabled, player );

        if ( kept.empty() ) {
            running.erase( requested->first );
        }
        if ( effectsToReplace.empty() ) {
            old.erase( found );
        }
        // Places still in the list stay in the request for startChannels, and channels still in
        // old go to stopChannels.
        requested = effectsToAdd.empty() ? request.erase( requested ) : std::next( requested );
    }
}

// Does not ask isPlaying, as dropFinishedChannels has already removed the channels that ended.
void stopChannels( LoopSounds& old, LoopSoundPlayer& player )
{
    for ( const auto& [id, channels] : old ) {
        for ( const LoopSoundChannel& channel : channels ) {
            player.stop( channel.channel );
        }
    }
    old.clear();
}

// Starts a channel for every place still requested; a sound that cannot start is dropped.
void startChannels( const LoopSoundRequest& request, LoopSounds& running, const bool is3DAudioEnabled,
                    LoopSoundPlayer& player )
{
    for ( const auto& [id, effects] : request ) {
        ENGINE_CHECK( !effects.empty() );
        for ( const AudioEffect& effect : effects ) {
            ENGINE_CHECK( is3DAudioEnabled || effect.angle == 0 );
            const int channel = player.play( id, effect );
            // The map entry is made only on success, so a sound that fails at every place gets no
            // empty list.
            if ( channel >= 0 ) {
                running[id].push_back( { effect, channel } );
            }
        }
    }
}
} // namespace

namespace tarnwick
{
void stopLoopSounds( LoopSounds& running, LoopSoundPlayer& player )
{
    for ( const auto& [id, channels] : running ) {
        for ( const LoopSoundChannel& channel : channels ) {
            if ( player.isPlaying( channel.channel ) ) {
                player.stop( channel.channel );
            }
        }
    }
    running.clear();
}

void updateLoopSounds( LoopSounds& running, LoopSoundRequest request, const bool is3DAudioEnabled,
                       bool& lastIs3DAudioEnabled, LoopSoundPlayer& player )
{
    // Emptying running leaves no old channel to reuse, so every requested place starts anew below.
    if ( is3DAudioEnabled != lastIs3DAudioEnabled ) {
        lastIs3DAudioEnabled = is3DAudioEnabled;
        stopLoopSounds( running, player );
    }

    LoopSounds old;
    // Leaves running empty to be filled again. For example, with one sound at angles 0 and 90 and
    // a request for 0, 100 and 200 at the same distance, 0 is kept, 90 moves to 100 and 200 starts
    // on a new channel.
    old.swap( running );

    dropFinishedChannels( old, player );
    reuseRunningChannels( old, request, running, is3DAudioEnabled, player );
    // Stopping comes before starting, so the channels given up are free for the new sounds.
    stopChannels( old, player );
    startChannels( request, running, is3DAudioEnabled, player );
}
} // namespace tarnwick
