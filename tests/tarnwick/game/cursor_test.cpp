// The game cursor over the display's cursor, headless: SDL's dummy video driver makes no window, so a recording
// render engine keeps what is rendered. The pointer image is the one of the kit's sample data.
#include <cstdlib>
#include <memory>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/image.h"
#include "engine/localevent.h"
#include "engine/logging.h"
#include "engine/screen.h"
#include "support/frame_comparison.h"
#include "support/recording_render_engine.h"
#include "support/sample_data.h"
#include "support/temp_directory.h"
#include "tarnwick/game/cursor.h"
#include "tarnwick/game/game_assets.h"

using tarnwick::CursorRestorer;
using tarnwick::GameCursor;

namespace
{
testing::Environment* const environment = testing::AddGlobalTestEnvironment( new SampleDataEnvironment );

// The pointer at a place of the frame buffer, as the event engine learns it from SDL.
void moveMouseTo( const Point& position )
{
    SDL_FlushEvents( SDL_FIRSTEVENT, SDL_LASTEVENT );
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = position.x;
    event.motion.y = position.y;
    ASSERT_EQ( SDL_PushEvent( &event ), 1 ) << SDL_GetError();
    EventProcessing::EventEngine::instance().handleEvents();
    ASSERT_EQ( EventProcessing::EventEngine::instance().getMouseCursorPos(), position );
}

class GameCursorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EventProcessing::EventEngine::instance().setMouseMotionCallback( {} );
        _engine = installRecordingEngine();
        display().setPreRenderHook( {} );
        display().setPostRenderHook( {} );
        display().setResolution( { 800, 600 } );
        display().cursor().setEmulationChangedCallback( &GameCursor::refresh );
        display().cursor().enableSoftwareEmulation( true );
        display().cursor().show( true );
        GameCursor::instance().setType( GameCursor::POINTER, true );
        _engine->forget();
    }

    void TearDown() override { EventProcessing::EventEngine::instance().setMouseMotionCallback( {} ); }

    static Display& display() { return Display::instance(); }
    static Cursor& cursor() { return Display::instance().cursor(); }
    static const Sprite& pointerImage() { return tarnwick::getSprite( tarnwick::ImageId::SAMPLE_CURSOR, 0 ); }

    RecordingRenderEngine* _engine{ nullptr };
};
} // namespace

TEST_F( GameCursorTest, PointerImageIsFrameZeroOfItsAssetWithTheHotSpotAtItsCorner )
{
    ASSERT_FALSE( pointerImage().empty() );
    EXPECT_EQ( GameCursor::instance().type(), GameCursor::POINTER );
    EXPECT_TRUE( sameFrame( cursor().image(), pointerImage() ) );

    moveMouseTo( { 123, 45 } );
    GameCursor::instance().move( 123, 45 );
    EXPECT_EQ( cursor().image().x(), 123 );
    EXPECT_EQ( cursor().image().y(), 45 );
}

TEST_F( GameCursorTest, SetTypeRebuildsOnlyForANewTypeOrWhenForced )
{
    moveMouseTo( { 200, 100 } );
    // A position of its own shows whether the image was rebuilt: a rebuild puts it back at the mouse.
    cursor().setPosition( 7, 9 );

    struct Case
    {
        const char* rule;
        int32_t type;
        bool force;
        Point expected;
    };
    const Case cases[] = {
        { "the current type, not forced", GameCursor::POINTER, false, { 7, 9 } },
        { "a type without an image", 2, true, { 7, 9 } },
        { "no cursor", GameCursor::NONE, true, { 7, 9 } },
        { "the current type, forced", GameCursor::POINTER, true, { 200, 100 } },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.rule );
        GameCursor::instance().setType( testCase.type, testCase.force );
        EXPECT_EQ( GameCursor::instance().type(), GameCursor::POINTER );
        EXPECT_EQ( Point( cursor().image().x(), cursor().image().y() ), testCase.expected );
    }
}

TEST_F( GameCursorTest, SwitchingEmulationRebuildsTheImageAtTheMouse )
{
    moveMouseTo( { 300, 200 } );
    cursor().setPosition( 7, 9 );

    // Off and on again: the emulation-changed callback rebuilds the emulated image at the mouse.
    cursor().enableSoftwareEmulation( false );
    cursor().setPosition( 7, 9 );
    cursor().enableSoftwareEmulation( true );
    EXPECT_EQ( Point( cursor().image().x(), cursor().image().y() ), Point( 300, 200 ) );
    EXPECT_TRUE( sameFrame( cursor().image(), pointerImage() ) );
}

TEST_F( GameCursorTest, MotionCallbackMovesTheEmulatedCursorAndAsksForItsArea )
{
    struct Case
    {
        const char* rule;
        bool emulation;
        bool visible;
        Rect expectedArea;
        Point expectedImagePosition;
    };
    const Case cases[] = {
        { "emulated and shown", true, true, { 400, 300, 1, 1 }, { 400, 300 } },
        { "emulated and hidden", true, false, { 0, 0, 0, 0 }, { 400, 300 } },
        { "system cursor", false, true, { 0, 0, 0, 0 }, { 7, 9 } },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.rule );
        cursor().enableSoftwareEmulation( testCase.emulation );
        cursor().show( testCase.visible );
        cursor().setPosition( 7, 9 );

        EXPECT_EQ( GameCursor::onMouseMotion( 400, 300 ), testCase.expectedArea );
        EXPECT_EQ( Point( cursor().image().x(), cursor().image().y() ), testCase.expectedImagePosition );
    }
}

TEST_F( GameCursorTest, MotionThroughTheEventEngineRendersTheOldAndTheNewCursorArea )
{
    EventProcessing::EventEngine::instance().setMouseMotionCallback( &GameCursor::onMouseMotion );
    moveMouseTo( { 100, 100 } );
    moveMouseTo( { 500, 400 } );

    ASSERT_FALSE( _engine->rendered.empty() );
    const Rect rendered = _engine->rendered.back();
    const Sprite& image = pointerImage();
    // Widened by the display to the cursor image at both places.
    EXPECT_TRUE( rendered.contains( { 100, 100 } ) ) << rendered.x << ", " << rendered.y;
    EXPECT_TRUE( rendered.contains( { 500 + image.width() - 1, 400 + image.height() - 1 } ) )
        << rendered.width << " x " << rendered.height;
}

TEST_F( GameCursorTest, RestorerPutsVisibilityBackAndDrawsTheCursorAtOnce )
{
    moveMouseTo( { 250, 150 } );

    {
        const CursorRestorer hidden( false, GameCursor::POINTER );
        EXPECT_FALSE( cursor().isVisible() );
        _engine->forget();
    }
    EXPECT_TRUE( cursor().isVisible() );
    EXPECT_EQ( GameCursor::instance().type(), GameCursor::POINTER );
    // Shown again with the same image: its place is rendered without waiting for the mouse to move.
    ASSERT_EQ( _engine->rendered.size(), 1U );
    EXPECT_TRUE( _engine->rendered[0].contains( { 250, 150 } ) );

    // Nothing to draw when the cursor was visible all along.
    _engine->forget();
    {
        const CursorRestorer shown( true, GameCursor::POINTER );
        EXPECT_TRUE( cursor().isVisible() );
    }
    EXPECT_TRUE( cursor().isVisible() );
    EXPECT_TRUE( _engine->rendered.empty() );

    // A restorer that recorded a hidden cursor hides it again, and draws nothing.
    cursor().show( false );
    {
        const CursorRestorer shown( true, GameCursor::POINTER );
        EXPECT_TRUE( cursor().isVisible() );
        _engine->forget();
    }
    EXPECT_FALSE( cursor().isVisible() );
    EXPECT_TRUE( _engine->rendered.empty() );
}
