// What the event engine asks the display to render, watched through a render engine that records its calls
// (SDL's dummy video driver makes no window that could render).
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/localevent.h"
#include "engine/screen.h"
#include "support/recording_render_engine.h"
#include "support/sdl_events.h"
#include "support/sdl_test_environment.h"

namespace
{
using namespace EventProcessing;

constexpr int32_t FRAME_WIDTH = 800;
constexpr int32_t FRAME_HEIGHT = 600;
const Rect FULL_FRAME( 0, 0, FRAME_WIDTH, FRAME_HEIGHT );

// Registered during static initialisation, before any test runs. The pointer is kept so that
// TearDown can search the captured log.
SdlTestEnvironment* const environment =
    addSdlTestEnvironment( { SdlTestEnvironment::Video::DUMMY,
                             SDL_INIT_VIDEO,
                             [] { EventEngine::instance().setEventProcessingStates(); },
                             {} } );

// The engine and the display are singletons, so each test starts from a fresh frame buffer, a
// cleared recording and an empty SDL queue.
class EventRenderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Its window always comes up.
        _engine = installRecordingEngine( true );
        // Two changes, so that the frame buffer is made anew and no earlier render area is left.
        display().setResolution( ResolutionInfo( 640, 480 ) );
        display().setResolution( ResolutionInfo( FRAME_WIDTH, FRAME_HEIGHT ) );
        // The resolution changes above may themselves reach the recording engine, so what it has
        // recorded is dropped only after them.
        _engine->forget();
        SDL_FlushEvents( SDL_FIRSTEVENT, SDL_LASTEVENT );
    }

    void TearDown() override
    {
        // A test's callback may capture its local variables by reference, and the engine outlives
        // them, so the callback must go before the next test.
        EventEngine::instance().setMouseMotionCallback( {} );
        EXPECT_EQ( environment->logText().find( "Consistency check failed" ), std::string::npos )
            << environment->logText();
    }

    static Display& display() { return Display::instance(); }

    // A failed ASSERT here returns from this helper only; the calling test carries on with the
    // failure recorded.
    static void runPass() { ASSERT_TRUE( EventEngine::instance().handleEvents() ); }

    RecordingRenderEngine* _engine{ nullptr };
};

TEST_F( EventRenderTest, WindowAndRenderEventsAskForAFullRedraw )
{
    struct Case
    {
        const char* name;
        void ( *push )();
        bool isFullRedraw;
    };
    const Case cases[] = {
        { "focus gained", [] { pushWindowEvent( SDL_WINDOWEVENT_FOCUS_GAINED ); }, true },
        { "resized", [] { pushWindowEvent( SDL_WINDOWEVENT_RESIZED ); }, true },
        { "render targets reset", [] { pushEventOfType( SDL_RENDER_TARGETS_RESET ); }, true },
        { "focus lost", [] { pushWindowEvent( SDL_WINDOWEVENT_FOCUS_LOST ); }, false },
        { "moved", [] { pushWindowEvent( SDL_WINDOWEVENT_MOVED ); }, false },
        { "nothing", [] {}, false },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.name );
        // Cleared for each row, so that a redraw left from the row before cannot satisfy this one.
        // The row that pushes nothing shows that a pass by itself renders nothing.
        _engine->rendered.clear();
        testCase.push();
        runPass();
        if ( testCase.isFullRedraw ) {
            EXPECT_EQ( _engine->rendered, std::vector<Rect>{ FULL_FRAME } );
        } else {
            EXPECT_TRUE( _engine->rendered.empty() );
        }
    }
}

TEST_F( EventRenderTest, TheLastAreaFromTheMotionCallbackIsRendered )
{
    std::vector<Point> moves;
    EventEngine::instance().setMouseMotionCallback( [&moves]( int32_t x, int32_t y ) {
        moves.emplace_back( x, y );
        // The callback asks for nothing to be drawn at the left edge.
        return x == 0 ? Rect() : Rect( x, y, 1, 1 );
    } );

    // Both motions are handled in one pass and the callback runs for each, but only the second
    // returned area, at (30, 40), is rendered. The area at (10, 20) is replaced and not merged.
    pushMouseMotion( { 10, 20 } );
    pushMouseMotion( { 30, 40 } );
    runPass();
    EXPECT_EQ( moves, ( std::vector<Point>{ { 10, 20 }, { 30, 40 } } ) );
    EXPECT_EQ( _engine->rendered, std::vector<Rect>{ Rect( 30, 40, 1, 1 ) } );

    // The area is forgotten at the next pass.
    _engine->rendered.clear();
    runPass();
    EXPECT_TRUE( _engine->rendered.empty() );

    // With x at 0 the callback returns an empty Rect, which must lead to no render at all and not
    // to a full redraw.
    pushMouseMotion( { 0, 5 } );
    runPass();
    EXPECT_TRUE( _engine->rendered.empty() );
}

TEST_F( EventRenderTest, RenderDeviceResetBringsTheWindowBackWithThePixels )
{
    for ( int32_t i = 0; i < FRAME_WIDTH * FRAME_HEIGHT; ++i ) {
        // The factor is odd, so the low 24 bits differ for all 480000 pixels and a shifted or
        // partly restored frame is noticed. The largest product, 479999 x 7919, still fits in 32
        // bits.
        display().pixels()[i] = 0xFF000000u | ( static_cast<uint32_t>( i ) * 7919u );
    }
    // Keeps the pixels from before the reset; the comparison at the end needs them to be
    // independent of the display's own buffer.
    const Image before( display() );
    const int allocationsBefore = _engine->allocations;
    const int clearsBefore = _engine->clears;

    pushEventOfType( SDL_RENDER_DEVICE_RESET );
    runPass();

    EXPECT_GT( _engine->clears, clearsBefore );
    // Exactly one new allocation is allowed, so a reset that sets the display up twice fails.
    EXPECT_EQ( _engine->allocations, allocationsBefore + 1 );
    EXPECT_TRUE( _engine->hasWindow );
    EXPECT_EQ( display().width(), FRAME_WIDTH );
    EXPECT_EQ( display().height(), FRAME_HEIGHT );
    EXPECT_EQ( display().screenSize(), Size( FRAME_WIDTH, FRAME_HEIGHT ) );
    // This check is fatal because the comparison below reads a full frame of pixels through the
    // pointer.
    ASSERT_FALSE( display().empty() );
    EXPECT_TRUE( std::equal( before.pixels(), before.pixels() + FRAME_WIDTH * FRAME_HEIGHT, display().pixels() ) );

    // The whole frame is shown again, through the new window.
    EXPECT_EQ( _engine->rendered, std::vector<Rect>{ FULL_FRAME } );
    // The entries run parallel to the rendered areas and tell whether a window existed at each
    // render, so rendering before the window is back would record false.
    EXPECT_EQ( _engine->renderedWithWindow, std::vector<bool>{ true } );
}
} // namespace
