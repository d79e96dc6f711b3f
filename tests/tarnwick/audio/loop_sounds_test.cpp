// Test label: threads
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarnwick/audio/loop_sounds.h"

namespace
{
using tarnwick::AudioId;
using tarnwick::LoopSoundChannel;
using tarnwick::LoopSoundRequest;
using tarnwick::LoopSounds;

// A mixer of numbered channels that records what the reconciliation does.
class RecordingPlayer : public tarnwick::LoopSoundPlayer
{
public:
    bool isPlaying( int channel ) override { return _playing.count( channel ) > 0; }
    void stop( int channel ) override
    {
        // The call is recorded even for a channel that is not playing, so a needless stop of an
        // ended channel would show in the list.
        _playing.erase( channel );
        stopped.push_back( channel );
    }
    // Keeps only the latest angle of each channel. A change of distance alone still leaves an
    // entry, with the angle unchanged.
    void setPosition( int channel, const AudioEffect& effect ) override { moved[channel] = effect.angle; }
    // Numbers count up and are never given out twice, so a sound that was restarted can be told
    // from one that kept its channel.
    int play( AudioId /* id */, const AudioEffect& /* effect */ ) override
    {
        const int channel = _nextChannel++;
        _playing.insert( channel );
        started.push_back( channel );
        return channel;
    }

    // A channel that ended by itself.
    void end( int channel ) { _playing.erase( channel ); }

    // These lists grow over the whole life of the player; a test that wants the calls of one
    // update alone has to clear them.
    std::vector<int> stopped;
    std::vector<int> started;
    std::map<int, int16_t> moved;

private:
    std::set<int> _playing;
    int _nextChannel{ 0 };
};

struct Place
{
    int16_t angle;
    uint8_t distance;
};

// The effects keep the order of the places, and on a first request that order decides the channel
// numbers. No places give an entry with an empty list, not an empty request.
LoopSoundRequest request( const std::vector<Place>& places )
{
    std::vector<AudioEffect> effects;
    for ( const Place& place : places ) {
        effects.push_back( { place.angle, place.distance } );
    }
    return { { AudioId::BUTTON, effects } };
}

// Channel by angle of the running button loops.
std::map<int16_t, int> channelsByAngle( const LoopSounds& running )
{
    std::map<int16_t, int> channels;
    // The sound may be missing when no loop of it runs; the result is then empty.
    const auto found = running.find( AudioId::BUTTON );
    if ( found != running.end() ) {
        for ( const LoopSoundChannel& channel : found->second ) {
            // Two loops at the same angle share one entry and the later one wins, so this map
            // cannot count such loops.
            channels[channel.effect.angle] = channel.channel;
        }
    }
    return channels;
}
} // namespace

TEST( LoopSoundsTest, RunningSetFollowsTheRequestReusingChannels )
{
    // Each case makes two requests in a row: the first sets up the running loops, the second is
    // the one under test.
    struct Case
    {
        const char* name;
        std::vector<Place> first;
        std::vector<Place> second;
        // Channels by angle after the second request; the first request starts channels 0, 1, ... in order.
        std::map<int16_t, int> expected;
        // Calls expected from the second request; an empty list means that no such call may be
        // made.
        std::vector<int> stopped;
        std::vector<int> started;
        std::map<int, int16_t> moved;
    };
    // In "nearest pairing" channel 0 runs at 0 degrees and channel 1 at 90. The requested 80 is 10
    // away from channel 1 and 80 away from channel 0, so channel 1 moves to 80 and channel 0 to
    // 10, although the request names them the other way round. In "distance decides equal angles"
    // the requested 40 is 10 from channel 1 at 50 but 30 from channel 0 at 10, so channel 0 is
    // stopped.
    const std::vector<Case> cases{
        { "identical set", { { 0, 10 }, { 90, 20 } }, { { 0, 10 }, { 90, 20 } }, { { 0, 0 }, { 90, 1 } }, {}, {}, {} },
        { "one moved by 10 degrees",
          { { 0, 10 }, { 90, 20 } },
          { { 0, 10 }, { 100, 20 } },
          { { 0, 0 }, { 100, 1 } },
          {},
          {},
          { { 1, 100 } } },
        { "one fewer", { { 0, 10 }, { 90, 20 } }, { { 90, 20 } }, { { 90, 1 } }, { 0 }, {}, {} },
        { "one more", { { 0, 10 } }, { { 0, 10 }, { 45, 10 } }, { { 0, 0 }, { 45, 1 } }, {}, { 1 }, {} },
        { "nearest pairing",
          { { 0, 10 }, { 90, 10 } },
          { { 80, 10 }, { 10, 10 } },
          { { 80, 1 }, { 10, 0 } },
          {},
          {},
          { { 1, 80 }, { 0, 10 } } },
        // Both running places are 10 degrees from the requested one at equal distance: the later pair wins.
        { "tie goes to the later pair",
          { { 0, 10 }, { 20, 10 } },
          { { 10, 10 } },
          { { 10, 1 } },
          { 0 },
          {},
          { { 1, 10 } } },
        // Equal angle differences: the nearer distance wins.
        { "distance decides equal angles",
          { { 0, 10 }, { 0, 50 } },
          { { 0, 40 } },
          { { 0, 1 } },
          { 0 },
          {},
          { { 1, 0 } } },
    };

    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.name );
        RecordingPlayer player;
        LoopSounds running;
        // Equal to the setting passed below, so that neither update restarts the loops because of
        // a changed setting.
        bool last3D = true;
        tarnwick::updateLoopSounds( running, request( testCase.first ), true, last3D, player );
        // Only the starts are cleared. Stops and moves are not, so the first request, which meets
        // no running loops, must not have caused one.
        player.started.clear();

        tarnwick::updateLoopSounds( running, request( testCase.second ), true, last3D, player );
        EXPECT_EQ( channelsByAngle( running ), testCase.expected );
        EXPECT_EQ( player.stopped, testCase.stopped );
        EXPECT_EQ( player.started, testCase.started );
        EXPECT_EQ( player.moved, testCase.moved );
    }
}

TEST( LoopSoundsTest, ChangedThreeDimensionalSettingRestartsEveryLoopSound )
{
    RecordingPlayer player;
    LoopSounds running;
    bool last3D = false;
    tarnwick::updateLoopSounds( running, request( { { 0, 10 }, { 0, 30 } } ), false, last3D, player );
    ASSERT_EQ( player.started, ( std::vector<int>{ 0, 1 } ) );

    // The same places again: with an unchanged setting nothing would be stopped or started, so
    // what follows comes from the new setting alone.
    tarnwick::updateLoopSounds( running, request( { { 0, 10 }, { 0, 30 } } ), true, last3D, player );
    // The update stores the new setting through the reference, which keeps the next call from
    // restarting the loops again.
    EXPECT_TRUE( last3D );
    EXPECT_EQ( player.stopped, ( std::vector<int>{ 0, 1 } ) );
    // Channels 0 and 1 are from the first update, 2 and 3 are their replacements.
    EXPECT_EQ( player.started, ( std::vector<int>{ 0, 1, 2, 3 } ) );
    // Counted directly, because both loops are at angle 0 and channelsByAngle() would show one.
    EXPECT_EQ( running.at( AudioId::BUTTON ).size(), 2U );
}

TEST( LoopSoundsTest, EndedChannelIsStartedAgainAndOtherSoundsStopWhenNoLongerWanted )
{
    RecordingPlayer player;
    LoopSounds running;
    bool last3D = false;
    LoopSoundRequest both = request( { { 0, 10 } } );
    both[AudioId::MAIN_MENU] = { AudioEffect{ 0, 5 } };
    tarnwick::updateLoopSounds( running, both, false, last3D, player );
    ASSERT_EQ( player.started, ( std::vector<int>{ 0, 1 } ) );

    // The button loop (channel 1, the higher id) ended by itself; the menu loop is no longer wanted.
    player.end( 1 );
    tarnwick::updateLoopSounds( running, request( { { 0, 10 } } ), false, last3D, player );
    // Only the menu loop is stopped; channel 1 had already ended and gets no stop call.
    EXPECT_EQ( player.stopped, std::vector<int>{ 0 } );
    // The button loop is still wanted, so its place is filled by a new start on channel 2.
    EXPECT_EQ( player.started, ( std::vector<int>{ 0, 1, 2 } ) );
    EXPECT_EQ( running.count( AudioId::MAIN_MENU ), 0U );
    EXPECT_EQ( channelsByAngle( running ), ( std::map<int16_t, int>{ { 0, 2 } } ) );

    // Stops what still runs, here channel 2, and empties the running set, so no ended loop is left
    // for a later update to pair with.
    tarnwick::stopLoopSounds( running, player );
    EXPECT_EQ( player.stopped, ( std::vector<int>{ 0, 2 } ) );
    EXPECT_TRUE( running.empty() );
}
