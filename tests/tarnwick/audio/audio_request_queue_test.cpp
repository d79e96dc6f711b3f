// Test label: threads
#include <vector>

#include <gtest/gtest.h>

#include "tarnwick/audio/audio_request_queue.h"

namespace
{
using tarnwick::AudioId;
using tarnwick::AudioRequestQueue;

// What the worker would execute, in order, until the queue runs dry.
struct Taken
{
    // Only the kind and the id are compared. The playback mode of music and the effects of loop
    // sounds are not, so a test that cares about them has to read the running task itself.
    AudioRequestQueue::TaskType type;
    AudioId id;

    bool operator==( const Taken& other ) const { return type == other.type && id == other.id; }
};

// Plays the worker's part: each takeNext() makes the next waiting request the running one, and its
// kind decides which accessor may be read. The queue is empty afterwards.
std::vector<Taken> drain( AudioRequestQueue& queue )
{
    std::vector<Taken> taken;
    while ( queue.takeNext() ) {
        switch ( queue.runningTaskType() ) {
        case AudioRequestQueue::MUSIC:
            taken.push_back( { AudioRequestQueue::MUSIC, queue.runningMusicTask().trackId } );
            break;
        case AudioRequestQueue::SOUND:
            taken.push_back( { AudioRequestQueue::SOUND, queue.runningSoundId() } );
            break;
        case AudioRequestQueue::LOOP_SOUNDS:
            // Only the first id of the request is noted, so a request must hold at least one
            // sound; begin() of an empty map could not be read.
            taken.push_back(
                { AudioRequestQueue::LOOP_SOUNDS, queue.takeRunningLoopSoundTask().request.begin()->first } );
            break;
        default:
            // ADD_FAILURE() does not leave the function, so the return ends the loop, which might
            // otherwise go on without end.
            ADD_FAILURE() << "a request of no type";
            return taken;
        }
    }
    // A takeNext() that finds nothing must also clear the running request, or the last one would
    // still look active.
    EXPECT_EQ( queue.runningTaskType(), AudioRequestQueue::NONE );
    return taken;
}

// The effect is the same for every request, so tests tell loop requests apart by their id alone.
tarnwick::LoopSoundRequest loopRequest( AudioId id )
{
    return { { id, { AudioEffect{ 0, 10 } } } };
}
} // namespace

TEST( AudioRequestQueueTest, OnlyTheNewestMusicRequestWaitsAndItGoesFirst )
{
    AudioRequestQueue queue;
    // The sound is added before the music, so taking the music first shows that its kind decides,
    // not the order of arrival.
    queue.addSound( AudioId::BUTTON );
    queue.setMusic( AudioId::BUTTON, PlaybackMode::PLAY_ONCE );
    queue.setMusic( AudioId::MAIN_MENU, PlaybackMode::REWIND_AND_PLAY_INFINITE );

    ASSERT_TRUE( queue.takeNext() );
    EXPECT_EQ( queue.runningTaskType(), AudioRequestQueue::MUSIC );
    EXPECT_EQ( queue.runningMusicTask().trackId, AudioId::MAIN_MENU );
    EXPECT_EQ( queue.runningMusicTask().mode, PlaybackMode::REWIND_AND_PLAY_INFINITE );
    // The replaced BUTTON music would show up here if it were still waiting; only the sound is
    // left.
    EXPECT_EQ( drain( queue ), ( std::vector<Taken>{ { AudioRequestQueue::SOUND, AudioId::BUTTON } } ) );
}

TEST( AudioRequestQueueTest, SoundsKeepTheirOrderAndLoopSoundsComeLastNewestOnly )
{
    AudioRequestQueue queue;
    // The loop sounds are set first and still come out last. The second call replaces the first,
    // so BUTTON never appears among them.
    queue.setLoopSounds( loopRequest( AudioId::BUTTON ), false );
    queue.setLoopSounds( loopRequest( AudioId::MAIN_MENU ), false );
    queue.addSound( AudioId::MAIN_MENU );
    queue.addSound( AudioId::BUTTON );
    queue.addSound( AudioId::MAIN_MENU );

    // MAIN_MENU is expected twice among the sounds: equal sounds are neither merged nor moved.
    EXPECT_EQ( drain( queue ), ( std::vector<Taken>{ { AudioRequestQueue::SOUND, AudioId::MAIN_MENU },
                                                     { AudioRequestQueue::SOUND, AudioId::BUTTON },
                                                     { AudioRequestQueue::SOUND, AudioId::MAIN_MENU },
                                                     { AudioRequestQueue::LOOP_SOUNDS, AudioId::MAIN_MENU } } ) );
}

TEST( AudioRequestQueueTest, CancelsDropWaitingRequestsAndOnlyATakenRequestOfTheirKind )
{
    struct Case
    {
        const char* name;
        // A pointer to the member function lets one test body run all the cancel functions.
        void ( AudioRequestQueue::*cancel )();
        AudioRequestQueue::TaskType takenType;
        bool isTakenCancelled;
        // The waiting requests that survive, in the order drain() takes them: music, sounds, loop
        // sounds.
        std::vector<Taken> left;
    };
    // In "sounds, sound taken" the running BUTTON sound and the waiting MAIN_MENU sound both go,
    // while the music and the loop sounds stay. With music running instead, the same cancel drops
    // the waiting sound and leaves the running music alone.
    const std::vector<Case> cases{
        { "music, sound taken",
          &AudioRequestQueue::cancelMusic,
          AudioRequestQueue::SOUND,
          false,
          { { AudioRequestQueue::SOUND, AudioId::MAIN_MENU }, { AudioRequestQueue::LOOP_SOUNDS, AudioId::BUTTON } } },
        { "sounds, sound taken",
          &AudioRequestQueue::cancelSounds,
          AudioRequestQueue::SOUND,
          true,
          { { AudioRequestQueue::MUSIC, AudioId::MAIN_MENU }, { AudioRequestQueue::LOOP_SOUNDS, AudioId::BUTTON } } },
        { "sounds, music taken",
          &AudioRequestQueue::cancelSounds,
          AudioRequestQueue::MUSIC,
          false,
          { { AudioRequestQueue::MUSIC, AudioId::MAIN_MENU }, { AudioRequestQueue::LOOP_SOUNDS, AudioId::BUTTON } } },
        { "sounds and loops, loops taken",
          &AudioRequestQueue::cancelSoundsAndLoopSounds,
          AudioRequestQueue::LOOP_SOUNDS,
          true,
          { { AudioRequestQueue::MUSIC, AudioId::MAIN_MENU } } },
        { "everything, music taken", &AudioRequestQueue::clear, AudioRequestQueue::MUSIC, true, {} },
    };

    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.name );
        AudioRequestQueue queue;
        // The request that the worker has taken, then more waiting behind it.
        switch ( testCase.takenType ) {
        // The taken request has a different id from the one of its kind that waits later, so a
        // mix-up of the two would show in the drained list.
        case AudioRequestQueue::MUSIC:
            queue.setMusic( AudioId::BUTTON, PlaybackMode::PLAY_ONCE );
            break;
        case AudioRequestQueue::SOUND:
            queue.addSound( AudioId::BUTTON );
            break;
        // Stands for LOOP_SOUNDS, the only other kind in the table.
        default:
            queue.setLoopSounds( loopRequest( AudioId::MAIN_MENU ), false );
            break;
        }
        ASSERT_TRUE( queue.takeNext() );
        ASSERT_EQ( queue.runningTaskType(), testCase.takenType );

        // Added only after takeNext(); before it, this music would be taken first, whatever kind
        // the case asks for.
        queue.setMusic( AudioId::MAIN_MENU, PlaybackMode::PLAY_ONCE );
        queue.addSound( AudioId::MAIN_MENU );
        queue.setLoopSounds( loopRequest( AudioId::BUTTON ), false );

        ( queue.*testCase.cancel )();
        // NONE tells the worker's side that its request was cancelled; a request of another kind
        // must still be the running one.
        EXPECT_EQ( queue.runningTaskType(), testCase.isTakenCancelled ? AudioRequestQueue::NONE : testCase.takenType );
        EXPECT_EQ( drain( queue ), testCase.left );
    }
}
