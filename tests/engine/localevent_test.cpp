/*
 * These tests drive the one EventEngine of the program through SDL's own queue: helpers push
 * made-up events, a pass of handleEvents takes them in, and the engine's queries and callbacks
 * show the result. The engine, the display and the queue outlive each test, so the fixture empties
 * the queue and installs its callbacks before a test and removes them after it. Tests that depend
 * on time replace the engine's clock with one they step by hand. The controller tests add a
 * virtual joystick, whose state reaches the engine only after SDL has pumped it.
 */
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/localevent.h"
#include "engine/resolution_info.h"
#include "engine/screen.h"
#include "support/sdl_events.h"
#include "support/sdl_test_environment.h"

namespace
{
using namespace EventProcessing;
using Clock = std::chrono::steady_clock;

// Finger positions are fractions of this size, so the pixel values expected below depend on it:
// 0.5 of 800 is 400 and 0.25 of 600 is 150. The pointer's limits in the controller tests come from
// it too.
constexpr int32_t FRAME_WIDTH = 800;
constexpr int32_t FRAME_HEIGHT = 600;
// SDL delivers a queued device event within a few passes; this many means it never came.
constexpr int PASS_LIMIT = 1000;

// The event carries its own position, and the engine is expected to put the pointer there, so no
// motion event is needed before a click. The state is derived from the type to keep the two from
// contradicting each other.
void pushMouseButton( uint32_t type, uint8_t button, const Point& position )
{
    SDL_Event event;
    // SDL_Event is a union on the stack with no initial value. Zeroing it gives the fields not set
    // here, such as the window and device numbers, the same value in every run.
    SDL_zero( event );
    event.type = type;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = position.x;
    event.button.y = position.y;
    pushEvent( event );
}

// Takes x and y as SDL reports touches, as fractions from 0 to 1 and not as pixels. The touch
// device is the same for all calls, so fingers are told apart by fingerId alone.
void pushFinger( uint32_t type, SDL_FingerID fingerId, float x, float y )
{
    SDL_Event event;
    SDL_zero( event );
    event.type = type;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = fingerId;
    event.tfinger.x = x;
    event.tfinger.y = y;
    event.tfinger.pressure = 1.0f;
    pushEvent( event );
}

// Needs no attached device: the device number stays 0, and the tests on the plain fixture push
// these events without creating a controller.
void pushControllerButton( uint32_t type, SDL_GameControllerButton button )
{
    SDL_Event event;
    SDL_zero( event );
    event.type = type;
    event.cbutton.button = static_cast<uint8_t>( button );
    event.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    pushEvent( event );
}

// SDL with video and game controllers; the dummy video driver makes no window, but the frame buffer still takes
// the size.
SdlTestEnvironment* const environment = addSdlTestEnvironment( {
    SdlTestEnvironment::Video::DUMMY,
    SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER,
    [] {
        // Done once for the whole program, before the first test. SetUp checks the width, so a
        // display without this size stops each test at its start instead of giving wrong pointer
        // positions.
        Display::instance().setResolution( ResolutionInfo( FRAME_WIDTH, FRAME_HEIGHT ) );
        EventEngine::instance().setEventProcessingStates();
        EventEngine::instance().initTouchpad();
    },
    [] { EventEngine::instance().closeController(); },
} );

// Gives a test an engine with an empty queue and records what the engine reports through its
// callbacks. A class derived from it must call both SetUp and TearDown of this one.
class EventEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ( Display::instance().width(), FRAME_WIDTH );
        // Events left by the previous test, or sent by SDL while it started, would otherwise be
        // handled in the first passes and shift the pass in which a test expects its own events.
        SDL_FlushEvents( SDL_FIRSTEVENT, SDL_LASTEVENT );
        // Both callbacks hold a pointer to this fixture, which is destroyed after the test while
        // the engine lives on, so TearDown has to take them out again.
        engine().setKeyCallback( [this]( Key key, int32_t modifiers ) { _keys.emplace_back( key, modifiers ); } );
        engine().setMouseMotionCallback( [this]( int32_t x, int32_t y ) {
            _moves.emplace_back( x, y );
            return Rect();
        } );
        // Key presses and button releases last for one pass. This pass over the emptied queue lets
        // those of the previous test run out before the body begins.
        runPass();
    }

    void TearDown() override
    {
        // The clock goes first: some tests install one that refers to a local variable of the test
        // body, which no longer exists here. No pass may run between the end of such a body and
        // this line.
        engine().setTimeSource( {} );
        engine().setKeyCallback( {} );
        engine().setMouseMotionCallback( {} );
        // The text is searched from its beginning and not from the start of this test, so a failed
        // check logged earlier in the program is reported here as well.
        EXPECT_EQ( environment->logText().find( "Consistency check failed" ), std::string::npos )
            << environment->logText();
    }

    static EventEngine& engine() { return EventEngine::instance(); }

    // The fatal assertion leaves only this function, not the test that called it. It fails when
    // handleEvents returns false, which is the engine's answer to a quit, so a test that expects a
    // quit calls handleEvents itself.
    static void runPass() { ASSERT_TRUE( engine().handleEvents() ); }

    // Runs passes until the condition holds after one; false when it still does not after the given number of passes.
    static bool runPassesUntil( const std::function<bool()>& condition, int passLimit = PASS_LIMIT )
    {
        // The condition is asked only after a pass, so at least one pass runs even if it holds
        // already. A quit also gives false, and a limit of 0 gives false without running a pass.
        for ( int pass = 0; pass < passLimit; ++pass ) {
            if ( !engine().handleEvents() ) {
                return false;
            }
            if ( condition() ) {
                return true;
            }
        }
        return false;
    }

    // Calls of the key callback in order, each with its modifiers. The extra mouse buttons arrive
    // here too, while controller buttons do not. Tests that loop over cases clear it so that a
    // size of 1 means one call in this case.
    std::vector<std::pair<Key, int32_t>> _keys;
    // Positions given to the motion callback, in order. They show the steps between two passes,
    // which the final pointer position alone would hide.
    std::vector<Point> _moves;
};

// A pass handles motion events until it has taken one discrete event, then leaves the rest in the
// queue. This keeps two quick key presses from merging into one frame, while a burst of motion
// does not lag behind by a pass per event.
TEST_F( EventEngineTest, OneDiscreteEventPerPassWhileMotionIsDrained )
{
    pushMouseMotion( { 10, 10 } );
    pushMouseMotion( { 20, 20 } );
    pushKey( SDL_KEYDOWN, SDLK_a );
    pushMouseMotion( { 30, 30 } );
    pushKey( SDL_KEYDOWN, SDLK_b );

    // Takes (10, 10), (20, 20) and the A key, and stops there. The motion to (30, 30) stands
    // behind A in the queue, so the pointer must still be at (20, 20).
    runPass();
    EXPECT_EQ( engine().getMouseCursorPos(), Point( 20, 20 ) );
    ASSERT_EQ( _keys.size(), 1u );
    EXPECT_EQ( _keys[0].first, Key::KEY_A );
    EXPECT_TRUE( engine().isKeyPressed() );
    EXPECT_EQ( engine().getKeyValue(), Key::KEY_A );
    EXPECT_EQ( _moves, ( std::vector<Point>{ { 10, 10 }, { 20, 20 } } ) );

    runPass();
    EXPECT_EQ( engine().getMouseCursorPos(), Point( 30, 30 ) );
    ASSERT_EQ( _keys.size(), 2u );
    EXPECT_EQ( _keys[1].first, Key::KEY_B );
    EXPECT_TRUE( engine().isKeyPressed() );
    EXPECT_EQ( engine().getKeyValue(), Key::KEY_B );

    // The press is a pulse; the hold lasts until the key goes up.
    runPass();
    EXPECT_FALSE( engine().isKeyPressed() );
    EXPECT_TRUE( engine().isKeyHeld() );
    EXPECT_EQ( _keys.size(), 2u );

    pushKey( SDL_KEYUP, SDLK_b );
    runPass();
    EXPECT_FALSE( engine().isKeyHeld() );
}

// Each case queues one event with a press of Q behind it. If the event lets the pass go on, Q is
// seen in the same pass; if it ends the pass, Q is seen in the next one.
TEST_F( EventEngineTest, WhichEventsEndAPass )
{
    struct Case
    {
        const char* name;
        std::function<void()> push;
        bool isKeySeenInSamePass;
    };
    // The type is copied into the returned function, because that function is called from the
    // table after this call has ended.
    const auto pushType = []( uint32_t type ) { return [type] { pushEventOfType( type ); }; };
    const Case cases[] = {
        { "mouse motion",
          [] {
              pushMouseMotion( { 5, 5 } );
          },
          true },
        { "focus lost", [] { pushWindowEvent( SDL_WINDOWEVENT_FOCUS_LOST ); }, true },
        { "window moved", [] { pushWindowEvent( SDL_WINDOWEVENT_MOVED ); }, true },
        { "untracked finger motion", [] { pushFinger( SDL_FINGERMOTION, 77, 0.5f, 0.5f ); }, true },
        { "controller remapped", pushType( SDL_CONTROLLERDEVICEREMAPPED ), true },
        { "focus gained", [] { pushWindowEvent( SDL_WINDOWEVENT_FOCUS_GAINED ); }, false },
        { "window resized", [] { pushWindowEvent( SDL_WINDOWEVENT_RESIZED ); }, false },
        { "low memory", pushType( SDL_APP_LOWMEMORY ), false },
        { "render targets reset", pushType( SDL_RENDER_TARGETS_RESET ), false },
        { "mouse wheel", pushType( SDL_MOUSEWHEEL ), false },
        { "key up", [] { pushKey( SDL_KEYUP, SDLK_z ); }, false },
        { "unknown mouse button",
          [] {
              pushMouseButton( SDL_MOUSEBUTTONDOWN, 7, { 1, 1 } );
          },
          false },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.name );
        testCase.push();
        pushKey( SDL_KEYDOWN, SDLK_q );
        runPass();
        EXPECT_EQ( engine().isKeyPressed(), testCase.isKeySeenInSamePass );
        if ( !testCase.isKeySeenInSamePass ) {
            runPass();
            EXPECT_TRUE( engine().isKeyPressed() );
        }
        // A key release is itself a discrete event and takes a pass. It leaves Q up, its press
        // over and the queue empty, so the next case starts from the same state.
        pushKey( SDL_KEYUP, SDLK_q );
        runPass();
    }
    // Button 7 is neither a click button nor one of the two that act as keys. It still ends its
    // pass, as its row shows, and leaves this message in the log.
    EXPECT_NE( environment->logText().find(
                   "[VERBOSE]\tEventProcessing::EventEngine::onMouseButtonEvent:  Unknown mouse button 7\n" ),
               std::string::npos );
}

// SDL tells left and right modifier keys apart and the engine does not: left shift gives MOD_SHIFT
// and right control gives MOD_CTRL. The GUI key in the F4 row has no counterpart and is dropped,
// and the keypad's Enter becomes the ordinary return key.
TEST_F( EventEngineTest, KeyboardKeysAndModifiers )
{
    struct Case
    {
        SDL_Keycode keycode;
        uint16_t sdlModifiers;
        Key key;
        int32_t modifiers;
    };
    const Case cases[] = {
        { SDLK_KP_ENTER, KMOD_NONE, Key::KEY_RETURN, MOD_NONE },
        { SDLK_a, KMOD_LSHIFT | KMOD_NUM, Key::KEY_A, MOD_SHIFT | MOD_NUM },
        { SDLK_F4, KMOD_RCTRL | KMOD_LGUI, Key::KEY_F4, MOD_CTRL },
        { SDLK_KP_7, KMOD_RALT | KMOD_CAPS, Key::KEY_KP_7, MOD_ALT | MOD_CAPS },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.keycode );
        _keys.clear();
        pushKey( SDL_KEYDOWN, testCase.keycode, testCase.sdlModifiers );
        runPass();
        ASSERT_EQ( _keys.size(), 1u );
        EXPECT_EQ( _keys[0], std::make_pair( testCase.key, testCase.modifiers ) );
        EXPECT_EQ( engine().getKeyValue(), testCase.key );
        EXPECT_TRUE( engine().isKeyPressed() );
        EXPECT_TRUE( engine().isKeyHeld() );

        pushKey( SDL_KEYUP, testCase.keycode, testCase.sdlModifiers );
        runPass();
        EXPECT_FALSE( engine().isKeyHeld() );
        // The value outlives the release. Code that reads it must therefore ask isKeyPressed or
        // isKeyHeld as well, or it will act on an old key.
        EXPECT_EQ( engine().getKeyValue(), testCase.key );
        EXPECT_EQ( _keys.size(), 1u );
    }

    // A key the engine does not know changes nothing.
    _keys.clear();
    pushKey( SDL_KEYDOWN, SDLK_F13 );
    runPass();
    EXPECT_TRUE( _keys.empty() );
    EXPECT_FALSE( engine().isKeyPressed() );
    // The last row of the table was the last known key, so its value must still be stored. An
    // unknown key that reset the value would show here.
    EXPECT_EQ( engine().getKeyValue(), cases[3].key );
}

TEST_F( EventEngineTest, ExtraMouseButtonsAreKeysWithoutModifiers )
{
    struct Case
    {
        uint8_t button;
        Key key;
    };
    // Modifiers held on the keyboard must not reach the key callback for mouse buttons.
    SDL_SetModState( static_cast<SDL_Keymod>( KMOD_LSHIFT | KMOD_LCTRL ) );
    // SDL numbers the two extra buttons 4 and 5. They act as keys, both pressed and held, and must
    // not count as a left click on the way down or up.
    for ( const Case& testCase : { Case{ 4, Key::MOUSE_BACKWARD }, Case{ 5, Key::MOUSE_FORWARD } } ) {
        SCOPED_TRACE( static_cast<int>( testCase.button ) );
        _keys.clear();
        pushMouseButton( SDL_MOUSEBUTTONDOWN, testCase.button, { 3, 4 } );
        runPass();
        ASSERT_EQ( _keys.size(), 1u );
        EXPECT_EQ( _keys[0], std::make_pair( testCase.key, static_cast<int32_t>( MOD_NONE ) ) );
        EXPECT_TRUE( engine().isKeyPressed() );
        EXPECT_TRUE( engine().isKeyHeld() );
        EXPECT_FALSE( engine().mouseClickLeft() );

        pushMouseButton( SDL_MOUSEBUTTONUP, testCase.button, { 3, 4 } );
        runPass();
        EXPECT_FALSE( engine().isKeyHeld() );
        EXPECT_FALSE( engine().mouseClickLeft() );
        EXPECT_EQ( _keys.size(), 1u );
    }
    // The modifier state belongs to SDL and not to the fixture, so it would stay set for the tests
    // that follow.
    SDL_SetModState( KMOD_NONE );
}

// A click needs the press and the release in the same area. The area starts at 100 and is 50 wide,
// so 100 to 149 belong to it and 150 does not.
TEST_F( EventEngineTest, ClickNeedsPressAndReleaseInside )
{
    const Rect area( 100, 100, 50, 50 );
    struct Case
    {
        const char* rule;
        Point press;
        Point release;
        bool isClick;
    };
    const Case cases[] = {
        { "both inside", { 110, 110 }, { 140, 140 }, true },
        { "top-left corner belongs to the area", { 100, 100 }, { 100, 149 }, true },
        { "moved out before the release", { 110, 110 }, { 160, 110 }, false },
        { "right edge is outside", { 110, 110 }, { 150, 110 }, false },
        { "pressed outside, released inside", { 90, 110 }, { 110, 110 }, false },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.rule );
        pushMouseButton( SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, testCase.press );
        runPass();
        // The pointer is still where the button went down, so the expected value comes straight
        // from the area test. Asking for a click at this point must not spoil the one that the
        // release will give.
        EXPECT_EQ( engine().mousePressLeft( area ), area.contains( testCase.press ) );
        EXPECT_FALSE( engine().mouseClickLeft( area ) );

        pushMouseButton( SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, testCase.release );
        runPass();
        EXPECT_FALSE( engine().mousePressLeft( area ) );
        // Asked before the left click on purpose: a query for the other button must leave the
        // release for the query that it belongs to.
        EXPECT_FALSE( engine().mouseClickRight( area ) );
        EXPECT_EQ( engine().mouseClickLeft( area ), testCase.isClick );
        // One release gives one click.
        EXPECT_FALSE( engine().mouseClickLeft( area ) );
    }
}

TEST_F( EventEngineTest, ClickTestsWithoutAreaConsumeTheRelease )
{
    struct Case
    {
        uint8_t button;
        std::function<bool()> clickTest;
        std::function<bool()> otherButtonTest;
    };
    const Rect area( 0, 0, 100, 100 );
    const Case cases[] = {
        { SDL_BUTTON_LEFT, [] { return engine().mouseClickLeft(); }, [] { return engine().mouseClickRight(); } },
        { SDL_BUTTON_MIDDLE, [] { return engine().mouseClickMiddle(); }, [] { return engine().mouseClickLeft(); } },
        { SDL_BUTTON_RIGHT, [] { return engine().mouseClickRight(); }, [] { return engine().mouseClickMiddle(); } },
        { SDL_BUTTON_RIGHT, [area] { return engine().mouseClickRight( area ); },
          [area] { return engine().mouseClickLeft( area ); } },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( static_cast<int>( testCase.button ) );
        pushMouseButton( SDL_MOUSEBUTTONDOWN, testCase.button, { 50, 50 } );
        pushMouseButton( SDL_MOUSEBUTTONUP, testCase.button, { 60, 60 } );
        // Two passes, because the press and the release are discrete events and each ends a pass.
        // After the second one the release is fresh and can be taken once.
        runPass();
        runPass();
        EXPECT_EQ( engine().getMouseCursorPos(), Point( 60, 60 ) );
        EXPECT_FALSE( testCase.otherButtonTest() );
        EXPECT_TRUE( testCase.clickTest() );
        EXPECT_FALSE( testCase.clickTest() );

        // The release is a pulse of one frame.
        pushMouseButton( SDL_MOUSEBUTTONDOWN, testCase.button, { 50, 50 } );
        pushMouseButton( SDL_MOUSEBUTTONUP, testCase.button, { 60, 60 } );
        runPass();
        runPass();
        // The third pass handles no event. A release that nobody asked about in its own frame is
        // dropped by it, so a late query cannot pick up an old click.
        runPass();
        EXPECT_FALSE( testCase.clickTest() );
    }
}

// A press in an area is judged by where the pointer is now and not by where the button went down.
// Leaving the area and coming back keeps the press alive, and the release inside still counts as a
// click.
TEST_F( EventEngineTest, PressFollowsThePointer )
{
    const Rect area( 0, 0, 100, 100 );
    pushMouseButton( SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, { 50, 50 } );
    runPass();
    EXPECT_TRUE( engine().mousePressLeft( area ) );

    pushMouseMotion( { 150, 50 } );
    runPass();
    EXPECT_FALSE( engine().mousePressLeft( area ) );
    EXPECT_FALSE( engine().isMouseCursorPosInArea( area ) );

    pushMouseMotion( { 99, 99 } );
    runPass();
    EXPECT_TRUE( engine().mousePressLeft( area ) );
    EXPECT_TRUE( engine().isMouseCursorPosInArea( area ) );

    pushMouseButton( SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, { 99, 99 } );
    runPass();
    EXPECT_TRUE( engine().mouseClickLeft( area ) );
}

TEST_F( EventEngineTest, LongPressSuppressesTheClick )
{
    const Rect area( 0, 0, 100, 100 );
    const Rect otherArea( 200, 200, 100, 100 );
    // The engine's clock stands still unless the test moves it, however slow the machine.
    Clock::time_point time = Clock::now();
    // The lambda refers to the local variable, so every later addition to it is seen by the engine
    // at once.
    engine().setTimeSource( [&time] { return time; } );

    pushMouseButton( SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, { 10, 10 } );
    runPass();
    // The long press is due 850 ms after the button went down. At 849 ms it must not fire, and the
    // single millisecond added below makes it due.
    time += std::chrono::milliseconds( 849 );
    runPass();
    EXPECT_FALSE( engine().mouseLongPressLeft( otherArea ) );
    EXPECT_FALSE( engine().mouseLongPressLeft( area ) );

    time += std::chrono::milliseconds( 1 );
    runPass();
    // A query for an area without the pointer must not use up the long press, which fires once;
    // the next line still has to get it.
    EXPECT_FALSE( engine().mouseLongPressLeft( otherArea ) );
    EXPECT_TRUE( engine().mouseLongPressLeft( area ) );

    // Once per press.
    EXPECT_FALSE( engine().mouseLongPressLeft( area ) );
    time += std::chrono::seconds( 5 );
    runPass();
    EXPECT_FALSE( engine().mouseLongPressLeft( area ) );

    pushMouseButton( SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, { 10, 10 } );
    runPass();
    // The long press has already answered this hold of the button, so the release must not give a
    // click as a second answer.
    EXPECT_FALSE( engine().mouseClickLeft( area ) );
    EXPECT_FALSE( engine().mouseClickLeft() );

    // A new press starts the timer again and clicks as usual.
    pushMouseButton( SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, { 10, 10 } );
    runPass();
    // Counted from the new press, 849 ms is too short. A timer that still ran from the first press
    // would be far beyond the limit and would take the click away.
    time += std::chrono::milliseconds( 849 );
    EXPECT_FALSE( engine().mouseLongPressLeft( area ) );
    pushMouseButton( SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, { 10, 10 } );
    runPass();
    EXPECT_TRUE( engine().mouseClickLeft( area ) );
}

// The browser's loop sleeps for this long between idle passes; a native loop sleeps 1 ms whatever it says.
TEST_F( EventEngineTest, IdleWaitLastsUntilInputOrTheLongPress )
{
    Clock::time_point time = Clock::now();
    // The limit is what remains of the 850 ms, so it can be checked exactly only with a clock that
    // stands still: after 600 ms, 850 - 600 leaves 250.
    engine().setTimeSource( [&time] { return time; } );
    runPass();
    EXPECT_EQ( engine().idleWaitLimit(), EventEngine::WAIT_FOR_INPUT );

    struct Case
    {
        const char* name;
        uint8_t button;
        std::chrono::milliseconds held;
        int32_t expected;
    };
    const Case cases[] = {
        { "left press just made", SDL_BUTTON_LEFT, std::chrono::milliseconds( 0 ), 850 },
        { "left press held a while", SDL_BUTTON_LEFT, std::chrono::milliseconds( 600 ), 250 },
        { "left press held to the long press", SDL_BUTTON_LEFT, std::chrono::milliseconds( 850 ), 0 },
        { "right press: no long press to wait for", SDL_BUTTON_RIGHT, std::chrono::milliseconds( 0 ),
          EventEngine::WAIT_FOR_INPUT },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.name );
        pushMouseButton( SDL_MOUSEBUTTONDOWN, testCase.button, { 10, 10 } );
        runPass();
        // No pass runs between this step and the query. The limit must come from the clock at the
        // moment of the call and not from a value stored by the last pass.
        time += testCase.held;
        EXPECT_EQ( engine().idleWaitLimit(), testCase.expected );
        pushMouseButton( SDL_MOUSEBUTTONUP, testCase.button, { 10, 10 } );
        runPass();
        EXPECT_EQ( engine().idleWaitLimit(), EventEngine::WAIT_FOR_INPUT );
    }

    // Once the long press has fired only input matters again, though the button is still held.
    pushMouseButton( SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, { 10, 10 } );
    runPass();
    time += std::chrono::seconds( 1 );
    // The button has been held for 1000 ms, 150 more than needed. The limit stops at 0 and does
    // not turn into -150, which could be mistaken for a special value.
    EXPECT_EQ( engine().idleWaitLimit(), 0 );
    EXPECT_TRUE( engine().mouseLongPressLeft( Rect( 0, 0, 100, 100 ) ) );
    EXPECT_EQ( engine().idleWaitLimit(), EventEngine::WAIT_FOR_INPUT );
    pushMouseButton( SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, { 10, 10 } );
    runPass();
}

// A button without a key still counts as a key press, with the value NONE. Controller buttons are
// presses without a hold, so isKeyHeld stays false while the button is down.
TEST_F( EventEngineTest, ControllerButtons )
{
    struct Case
    {
        SDL_GameControllerButton button;
        Key key;
    };
    // Rows giving NONE follow rows giving a key, so that storing NONE shows.
    const Case cases[] = {
        { SDL_CONTROLLER_BUTTON_X, Key::KEY_E },          { SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Key::NONE },
        { SDL_CONTROLLER_BUTTON_Y, Key::KEY_C },          { SDL_CONTROLLER_BUTTON_BACK, Key::KEY_F },
        { SDL_CONTROLLER_BUTTON_START, Key::KEY_RETURN }, { SDL_CONTROLLER_BUTTON_GUIDE, Key::KEY_ESCAPE },
        { SDL_CONTROLLER_BUTTON_DPAD_UP, Key::NONE },     { SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::KEY_SPACE },
        { SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::KEY_T }, { SDL_CONTROLLER_BUTTON_LEFTSTICK, Key::NONE },
        { SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::KEY_H },  { SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Key::NONE },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( static_cast<int>( testCase.button ) );
        pushControllerButton( SDL_CONTROLLERBUTTONDOWN, testCase.button );
        runPass();
        EXPECT_TRUE( engine().isKeyPressed() );
        EXPECT_FALSE( engine().isKeyHeld() );
        EXPECT_EQ( engine().getKeyValue(), testCase.key );

        pushControllerButton( SDL_CONTROLLERBUTTONUP, testCase.button );
        runPass();
        EXPECT_FALSE( engine().isKeyPressed() );
    }
    // Controller keys do not go through the key callback.
    EXPECT_TRUE( _keys.empty() );
}

// Button events of a controller have no position, so A and B act as the left and right mouse
// buttons wherever the pointer was last. They are clicks only and must not show up as keys.
TEST_F( EventEngineTest, ControllerButtonsAAndBClickAtThePointer )
{
    const Rect area( 40, 40, 20, 20 );
    pushMouseMotion( { 50, 50 } );
    runPass();

    pushControllerButton( SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A );
    runPass();
    EXPECT_TRUE( engine().mousePressLeft( area ) );
    EXPECT_FALSE( engine().isKeyPressed() );
    pushControllerButton( SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A );
    runPass();
    EXPECT_FALSE( engine().isKeyPressed() );
    EXPECT_TRUE( engine().mouseClickLeft( area ) );

    pushControllerButton( SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B );
    runPass();
    EXPECT_FALSE( engine().mousePressLeft( area ) );
    pushControllerButton( SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_B );
    runPass();
    EXPECT_FALSE( engine().mouseClickLeft( area ) );
    EXPECT_TRUE( engine().mouseClickRight( area ) );
}

TEST_F( EventEngineTest, TwoFingerTapIsARightClickAndAThirdFingerIsIgnored )
{
    const Rect firstFingerArea( 395, 145, 10, 10 );

    // 0.5 of 800 and 0.25 of 600 put the pointer at (400, 150), inside the small area around that
    // point. The first finger acts as the left button.
    pushFinger( SDL_FINGERDOWN, 10, 0.5f, 0.25f );
    runPass();
    EXPECT_EQ( engine().getMouseCursorPos(), Point( 400, 150 ) );
    EXPECT_TRUE( engine().mousePressLeft( firstFingerArea ) );
    EXPECT_EQ( _moves, std::vector<Point>{ Point( 400, 150 ) } );

    // The second finger presses the right button where the first one is.
    pushFinger( SDL_FINGERDOWN, 11, 0.9f, 0.9f );
    runPass();
    EXPECT_EQ( engine().getMouseCursorPos(), Point( 400, 150 ) );
    // The second finger ends the left press, and the gesture counts as the right button from here
    // on.
    EXPECT_FALSE( engine().mousePressLeft( firstFingerArea ) );

    // Counted after the second finger is down, so that the comparison below covers the third
    // finger alone.
    const size_t movesBeforeThirdFinger = _moves.size();
    pushFinger( SDL_FINGERDOWN, 12, 0.1f, 0.1f );
    runPass();
    pushFinger( SDL_FINGERMOTION, 12, 0.2f, 0.2f );
    pushFinger( SDL_FINGERUP, 12, 0.2f, 0.2f );
    runPass();
    EXPECT_EQ( engine().getMouseCursorPos(), Point( 400, 150 ) );
    EXPECT_EQ( _moves.size(), movesBeforeThirdFinger );
    EXPECT_FALSE( engine().mouseClickRight() );

    pushFinger( SDL_FINGERUP, 11, 0.9f, 0.9f );
    runPass();
    EXPECT_TRUE( engine().mouseClickRight( firstFingerArea ) );

    // The first finger moves the pointer; its release after a two-finger press is no left click.
    pushFinger( SDL_FINGERMOTION, 10, 0.25f, 0.5f );
    // The motion and the release fit into one pass, since motion does not end it. The pointer goes
    // to 0.25 of 800 and 0.5 of 600, which is (200, 300).
    pushFinger( SDL_FINGERUP, 10, 0.25f, 0.5f );
    runPass();
    EXPECT_EQ( engine().getMouseCursorPos(), Point( 200, 300 ) );
    EXPECT_EQ( _moves.back(), Point( 200, 300 ) );
    EXPECT_FALSE( engine().mouseClickLeft() );

    // With both fingers up, a one-finger tap is a left click again.
    pushFinger( SDL_FINGERDOWN, 13, 0.1f, 0.1f );
    pushFinger( SDL_FINGERUP, 13, 0.1f, 0.1f );
    runPass();
    runPass();
    // 0.1 of 800 and 0.1 of 600 give (80, 60). The area is that single pixel, so a position off by
    // one fails.
    EXPECT_TRUE( engine().mouseClickLeft( Rect( 80, 60, 1, 1 ) ) );
}

TEST_F( EventEngineTest, QuitsOnQuitAndWindowClose )
{
    struct Case
    {
        const char* name;
        std::function<void()> push;
        bool isQuit;
    };
    const Case cases[] = {
        { "quit",
          [] {
              SDL_Event event;
              SDL_zero( event );
              event.type = SDL_QUIT;
              pushEvent( event );
          },
          true },
        { "window close", [] { pushWindowEvent( SDL_WINDOWEVENT_CLOSE ); }, true },
        { "window minimised", [] { pushWindowEvent( SDL_WINDOWEVENT_MINIMIZED ); }, false },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.name );
        testCase.push();
        // Called directly, because false is an expected result here and runPass would report it as
        // a failure.
        EXPECT_EQ( engine().handleEvents(), !testCase.isQuit );
        // A quit can end handleEvents with events still queued, and they must not reach the next
        // case.
        SDL_FlushEvents( SDL_FIRSTEVENT, SDL_LASTEVENT );
    }
}

// Events that are set to SDL_IGNORE are dropped by SDL before they reach the queue. The states
// were set once by the environment, and SDL_QUERY reads them without changing them.
TEST_F( EventEngineTest, EventProcessingStatesReachSdl )
{
    struct Case
    {
        uint32_t type;
        int state;
    };
    const Case cases[] = {
        { SDL_KEYDOWN, SDL_ENABLE },
        { SDL_JOYDEVICEREMOVED, SDL_ENABLE },
        { SDL_CONTROLLERDEVICEREMAPPED, SDL_ENABLE },
        { SDL_RENDER_DEVICE_RESET, SDL_ENABLE },
        { SDL_TEXTINPUT, SDL_IGNORE },
        { SDL_DROPFILE, SDL_IGNORE },
        { SDL_DISPLAYEVENT, SDL_IGNORE },
        { SDL_APP_DIDENTERFOREGROUND, SDL_IGNORE },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.type );
        EXPECT_EQ( SDL_EventState( testCase.type, SDL_QUERY ), testCase.state );
    }
}

// A virtual joystick that SDL opens as a game controller.
class ControllerTest : public EventEngineTest
{
protected:
    void SetUp() override
    {
        EventEngineTest::SetUp();
        // If an earlier controller were still open, the wait below would end at once and the test
        // would go on with the wrong device.
        ASSERT_FALSE( engine().isControllerOpen() );

        SDL_VirtualJoystickDesc description;
        SDL_zero( description );
        description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        description.naxes = SDL_CONTROLLER_AXIS_MAX;
        description.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        description.name = "virtual controller";
        // Gives a negative number on failure. TearDown uses the same test to tell whether there is
        // a device to detach.
        _deviceIndex = SDL_JoystickAttachVirtualEx( &description );
        ASSERT_GE( _deviceIndex, 0 ) << SDL_GetError();
        ASSERT_TRUE( SDL_IsGameController( _deviceIndex ) );

        // The engine opens it when the device-added event arrives.
        ASSERT_TRUE( runPassesUntil( [] { return engine().isControllerOpen(); } ) );
        // SDL finds a joystick by its instance number only once it is open, so this has to follow
        // the wait for the engine. The test just borrows the pointer and must not close it.
        _joystick = SDL_JoystickFromInstanceID( SDL_JoystickGetDeviceInstanceID( _deviceIndex ) );
        ASSERT_NE( _joystick, nullptr ) << SDL_GetError();
        // The sticks move the pointer by the time between passes: a clock stepped by hand.
        engine().setTimeSource( [this] { return _time; } );
        // Runs once under the new clock, so that the first interval of a test lies between two
        // stepped times and does not start at a real one.
        runPass();
    }

    void TearDown() override
    {
        if ( _deviceIndex >= 0 ) {
            EXPECT_EQ( SDL_JoystickDetachVirtual( _deviceIndex ), 0 ) << SDL_GetError();
            // The engine closes the controller when the removal arrives as an event, which takes
            // some passes. The next SetUp expects none to be open. These passes still use the
            // stepped clock, so the base class comes last.
            EXPECT_TRUE( runPassesUntil( [] { return !engine().isControllerOpen(); } ) );
        }
        EventEngineTest::TearDown();
    }

    void setAxis( SDL_GameControllerAxis axis, int16_t value )
    {
        // The axis event is made when SDL pumps, which it does only at the start of a poll cycle.
        flushPollSentinel();
        // This changes the state of the device and nothing in the engine, which sees the value in
        // a later pass.
        ASSERT_EQ( SDL_JoystickSetVirtualAxis( _joystick, axis, value ), 0 ) << SDL_GetError();
    }

    // Gives a stick's new value a few passes to arrive while no time passes, so that it moves nothing yet.
    void setAxisAndSettle( SDL_GameControllerAxis axis, int16_t value )
    {
        setAxis( axis, value );
        for ( int pass = 0; pass < 3; ++pass ) {
            runPass();
        }
    }

    // One pass after the given time has passed.
    void runPassAfter( std::chrono::milliseconds elapsed )
    {
        // The clock moves before the pass, so this pass is the one that covers the whole interval.
        _time += elapsed;
        runPass();
    }

    void expectMovesInsideFrameBuffer() const
    {
        // Checks each reported position and not just the last one: a step that left the frame and
        // was corrected afterwards would show up here.
        for ( const Point& move : _moves ) {
            EXPECT_TRUE( Rect( 0, 0, FRAME_WIDTH, FRAME_HEIGHT ).contains( move ) ) << move.x << ", " << move.y;
        }
    }

    int _deviceIndex{ -1 };
    SDL_Joystick* _joystick{ nullptr };
    // A member and not a local variable of the test, because TearDown still runs passes that read
    // this clock.
    Clock::time_point _time{ Clock::now() };
};

TEST_F( ControllerTest, LeftStickDeadZone )
{
    pushMouseMotion( { 400, 300 } );
    runPass();
    _moves.clear();

    // Up to 4000 either way is the stick at rest, however long it is held.
    setAxisAndSettle( SDL_CONTROLLER_AXIS_LEFTX, 4000 );
    setAxisAndSettle( SDL_CONTROLLER_AXIS_LEFTY, -4000 );
    runPassAfter( std::chrono::seconds( 2 ) );
    EXPECT_EQ( engine().getMouseCursorPos(), Point( 400, 300 ) );
    EXPECT_TRUE( _moves.empty() );

    setAxisAndSettle( SDL_CONTROLLER_AXIS_LEFTX, 4001 );
    // Just above the limit the pointer moves about 0.026 pixels per millisecond, so 200 ms give
    // about 5 pixels. A much shorter step could stay below one pixel and show nothing.
    runPassAfter( std::chrono::milliseconds( 200 ) );
    EXPECT_GT( engine().getMouseCursorPos().x, 400 );
    // The vertical axis is still at -4000, so this also shows that each axis has a dead zone of
    // its own.
    EXPECT_EQ( engine().getMouseCursorPos().y, 300 );
    EXPECT_FALSE( _moves.empty() );

    setAxisAndSettle( SDL_CONTROLLER_AXIS_LEFTX, 0 );
    setAxisAndSettle( SDL_CONTROLLER_AXIS_LEFTY, -4001 );
    // Read again because the step before has moved it. With the horizontal axis back at 0 it must
    // not change any more.
    const int32_t x = engine().getMouseCursorPos().x;
    runPassAfter( std::chrono::milliseconds( 200 ) );
    EXPECT_LT( engine().getMouseCursorPos().y, 300 );
    EXPECT_EQ( engine().getMouseCursorPos().x, x );
    setAxisAndSettle( SDL_CONTROLLER_AXIS_LEFTY, 0 );
}

TEST_F( ControllerTest, AnOpenControllerKeepsTheLoopPolling )
{
    // The sticks move the pointer from their state at each pass, without events.
    EXPECT_EQ( engine().idleWaitLimit(), 0 );
}

TEST_F( ControllerTest, LeftStickMovesThePointerAtItsSpeed )
{
    // The pointer moves |value|^1.03 x 0.000005 pixels per millisecond along each axis, twice as fast while the
    // right shoulder button is held; the position shown is the moved one cut to whole pixels.
    struct Case
    {
        const char* rule;
        int16_t value;
        bool isShoulderHeld;
        int32_t startX;
        // The lengths of the passes matter and not just their sum: the first and the fourth row
        // both last 400 ms and must end at the same pixel.
        std::vector<int> stepsMs;
        int32_t expectedX;
    };
    const Case cases[] = {
        // 10000^1.03 x 5e-6 = 0.0659 pixels per millisecond.
        { "400 ms at 10000", 10000, false, 100, { 400 }, 126 },
        // 20000^1.03 x 5e-6 = 0.1346 pixels per millisecond, to the left.
        { "400 ms at -20000", -20000, false, 700, { 400 }, 646 },
        { "the right shoulder doubles the speed", 10000, true, 100, { 400 }, 152 },
        // Four steps of 6.59 pixels: cut at every pass, they would give 124.
        { "parts of a pixel add up over passes", 10000, false, 100, { 100, 100, 100, 100 }, 126 },
        { "passes without time move nothing", 20000, false, 100, { 0, 0, 0, 0 }, 100 },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.rule );
        if ( testCase.isShoulderHeld ) {
            pushControllerButton( SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER );
            runPass();
        }
        // Puts the pointer at a known place, so a case does not depend on where the one before it
        // ended.
        pushMouseMotion( { testCase.startX, 300 } );
        runPass();

        setAxisAndSettle( SDL_CONTROLLER_AXIS_LEFTX, testCase.value );
        EXPECT_EQ( engine().getMouseCursorPos().x, testCase.startX );
        for ( const int stepMs : testCase.stepsMs ) {
            runPassAfter( std::chrono::milliseconds( stepMs ) );
        }
        EXPECT_EQ( engine().getMouseCursorPos().x, testCase.expectedX );
        EXPECT_EQ( engine().getMouseCursorPos().y, 300 );

        // The stick goes back to rest before the shoulder button is released and the next case
        // starts, so no later step of the clock moves the pointer.
        setAxisAndSettle( SDL_CONTROLLER_AXIS_LEFTX, 0 );
        if ( testCase.isShoulderHeld ) {
            pushControllerButton( SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER );
            runPass();
        }
    }
}

// The last pixel is one less than the size, so the far corner is (799, 599). One second at full
// tilt is about 224 pixels: from 797 that would reach 1021, and the pointer must stop at 799. The
// value -32768 is tried because its magnitude does not fit into 16 bits.
TEST_F( ControllerTest, PointerStaysInsideTheFrameBuffer )
{
    struct Case
    {
        Point start;
        int16_t value;
        Point corner;
    };
    const Case cases[] = {
        { { FRAME_WIDTH - 3, FRAME_HEIGHT - 3 }, 32767, { FRAME_WIDTH - 1, FRAME_HEIGHT - 1 } },
        { { 2, 2 }, -32768, { 0, 0 } },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.value );
        pushMouseMotion( testCase.start );
        runPass();
        _moves.clear();

        setAxisAndSettle( SDL_CONTROLLER_AXIS_LEFTX, testCase.value );
        setAxisAndSettle( SDL_CONTROLLER_AXIS_LEFTY, testCase.value );
        // At full tilt, 0.22 pixels per millisecond: each step would carry the pointer far past the edge.
        for ( int pass = 0; pass < 3; ++pass ) {
            runPassAfter( std::chrono::seconds( 1 ) );
            EXPECT_EQ( engine().getMouseCursorPos(), testCase.corner ) << "pass " << pass;
        }
        expectMovesInsideFrameBuffer();

        setAxisAndSettle( SDL_CONTROLLER_AXIS_LEFTX, 0 );
        setAxisAndSettle( SDL_CONTROLLER_AXIS_LEFTY, 0 );
    }
}

// The right stick acts as a held arrow key. It presses the key again in every pass while it is
// beyond 25000, unlike a keyboard press, which lasts for one pass. Exactly 25000 is still at rest.
TEST_F( ControllerTest, RightStickRepeatsAnArrowKey )
{
    setAxis( SDL_CONTROLLER_AXIS_RIGHTX, 25000 );
    runPass();
    runPass();
    EXPECT_FALSE( engine().isKeyPressed() );

    setAxis( SDL_CONTROLLER_AXIS_RIGHTX, 25001 );
    for ( int pass = 0; pass < 3; ++pass ) {
        runPass();
        EXPECT_TRUE( engine().isKeyPressed() );
        EXPECT_EQ( engine().getKeyValue(), Key::KEY_RIGHT );
    }

    // The horizontal direction wins over the vertical one.
    setAxis( SDL_CONTROLLER_AXIS_RIGHTY, 30000 );
    runPass();
    EXPECT_EQ( engine().getKeyValue(), Key::KEY_RIGHT );

    // The horizontal axis has to return to 0 first, since it would hide the vertical one. Negative
    // vertical values mean up.
    setAxis( SDL_CONTROLLER_AXIS_RIGHTX, 0 );
    setAxis( SDL_CONTROLLER_AXIS_RIGHTY, -30000 );
    runPass();
    EXPECT_TRUE( engine().isKeyPressed() );
    EXPECT_EQ( engine().getKeyValue(), Key::KEY_UP );

    setAxis( SDL_CONTROLLER_AXIS_RIGHTY, 0 );
    runPass();
    EXPECT_FALSE( engine().isKeyPressed() );

    // Released once: a key pressed in a later frame is not cleared by the stick.
    pushKey( SDL_KEYDOWN, SDLK_a );
    runPass();
    EXPECT_TRUE( engine().isKeyPressed() );
    EXPECT_EQ( engine().getKeyValue(), Key::KEY_A );
    pushKey( SDL_KEYUP, SDLK_a );
    runPass();
}

TEST_F( ControllerTest, InitControllerOpensAnAttachedController )
{
    // The device stays attached, so no new device-added event will come. initController has to
    // find and open it by itself.
    engine().closeController();
    EXPECT_FALSE( engine().isControllerOpen() );
    engine().initController();
    EXPECT_TRUE( engine().isControllerOpen() );
    // A controller moves the pointer itself, so the cursor is drawn by the engine from now on.
    EXPECT_TRUE( Display::instance().cursor().isSoftwareEmulation() );
}
} // namespace
