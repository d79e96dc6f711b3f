// The display and its SDL render engine in a real window, on an Xvfb server of the test's own.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/render_engine.h"
#include "engine/screen.h"
#include "support/sdl_test_environment.h"
#include "support/wait_until.h"
#include "support/window_capture.h"
#include "support/window_leak_check.h"

namespace
{
SdlTestEnvironment* const environment =
    addSdlTestEnvironment( { SdlTestEnvironment::Video::XVFB, SDL_INIT_VIDEO, {}, {} } );

Size windowSize( SDL_Window* window )
{
    Size size;
    SDL_GetWindowSize( window, &size.width, &size.height );
    return size;
}

#define EXPECT_WINDOW_PIXEL( window, x, y, expected ) EXPECT_EQ( readWindowPixel( window, x, y, expected ), expected )

void pumpEvents()
{
    SDL_PumpEvents();
    SDL_FlushEvents( SDL_FIRSTEVENT, SDL_LASTEVENT );
}

std::string describe( const std::optional<Rect>& area )
{
    if ( !area ) {
        return "cannot be read";
    }
    return std::to_string( area->width ) + " x " + std::to_string( area->height ) + " at " + std::to_string( area->x ) +
           ", " + std::to_string( area->y );
}

// Takes the window system's events until the condition holds, for up to ten seconds: a slow X server, such as one
// driven from qemu-user, answers long after it was asked.
bool waitForWindowEvents( const std::function<bool()>& condition )
{
    return waitUntil(
        [&condition]() {
            pumpEvents();
            return condition();
        },
        std::chrono::seconds( 10 ) );
}

class WindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fresh engine: no window, windowed, centred, no title.
        // No window and a frame buffer that matches no request of the tests, so that each makes its own window.
        display().setEngine( std::make_unique<BaseRenderEngine>() );
        display().setResolution( { 640, 480 } );

        auto engine = std::make_unique<RenderEngine>();
        engine->setNearestScaling( true );
        display().setEngine( std::move( engine ) );
        display().setPreRenderHook( {} );
        display().setPostRenderHook( {} );
        display().cursor().show( false );
        display().cursor().enableSoftwareEmulation( false );
    }

    void TearDown() override
    {
        // Every path here works: nothing is reported.
        EXPECT_EQ( environment->logText().find( "[ERROR]" ), std::string::npos ) << environment->logText();
    }

    static Display& display() { return Display::instance(); }
};

TEST_F( WindowTest, WindowShowsTheFrameBuffer )
{
    display().setResolution( { 800, 600 } );
    SDL_Window* window = findWindow();
    ASSERT_NE( window, nullptr );
    EXPECT_EQ( windowSize( window ), Size( 800, 600 ) );
    EXPECT_FALSE( display().engine().isFullScreen() );
    EXPECT_EQ( display().engine().getActiveWindowROI().width, 800 );
    EXPECT_EQ( display().engine().getCurrentScreenResolution(), Size( 1280, 1024 ) );

    display().fill( 0xFF112233u );
    fill( display(), 10, 20, 30, 40, 0xFF0000FFu );
    display().render( { 0, 0, 800, 600 } );

    EXPECT_WINDOW_PIXEL( window, 0, 0, 0x112233u );
    EXPECT_WINDOW_PIXEL( window, 10, 20, 0x0000FFu );
    EXPECT_WINDOW_PIXEL( window, 39, 59, 0x0000FFu );
    EXPECT_WINDOW_PIXEL( window, 40, 59, 0x112233u );

    // This render covers the previous one, the whole frame, as well.
    display().render( { 600, 400, 5, 5 } );

    // A partial render updates only its rectangle (with the previous one) of the texture, from rows packed in the
    // staging surface.
    fill( display(), 700, 500, 20, 10, 0xFF00FF00u );
    fill( display(), 0, 0, 5, 5, 0xFFFFFFFFu );
    display().render( { 700, 500, 20, 10 } );
    EXPECT_WINDOW_PIXEL( window, 700, 500, 0x00FF00u );
    EXPECT_WINDOW_PIXEL( window, 719, 509, 0x00FF00u );
    EXPECT_WINDOW_PIXEL( window, 720, 509, 0x112233u );
    // Outside both this and the previous area: drawn, not yet shown.
    EXPECT_WINDOW_PIXEL( window, 0, 0, 0x112233u );
}

TEST_F( WindowTest, TheFirstRenderOfANewWindowShowsTheWholeFrame )
{
    display().setResolution( { 800, 600 } );
    SDL_Window* window = findWindow();
    ASSERT_NE( window, nullptr );

    // The texture of a new window holds nothing yet: a render of a small area sends the whole frame.
    display().fill( 0xFF445566u );
    display().render( { 10, 10, 4, 4 } );
    EXPECT_WINDOW_PIXEL( window, 10, 10, 0x445566u );
    EXPECT_WINDOW_PIXEL( window, 400, 300, 0x445566u );
    EXPECT_WINDOW_PIXEL( window, 799, 599, 0x445566u );

    // After that, a small render sends its area and the previous one only.
    display().fill( 0xFF778899u );
    display().render( { 10, 10, 4, 4 } );
    EXPECT_WINDOW_PIXEL( window, 10, 10, 0x778899u );
    EXPECT_WINDOW_PIXEL( window, 400, 300, 0x445566u );
}

TEST_F( WindowTest, FramesAreFilteredOnlyWhenTheWindowScalesThem )
{
    // Columns alternating black and white: filtering shows greys between them, unfiltered pixels stay pure.
    struct Case
    {
        const char* rule;
        bool isNearestScaling;
        Size window;
        bool isFiltered;
    };
    const Case cases[] = {
        { "linear scaling, the frame at its own size", false, { 800, 600 }, false },
        { "linear scaling, the frame scaled", false, { 1200, 900 }, true },
        { "nearest scaling, the frame scaled", true, { 1200, 900 }, false },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.rule );
        display().engine().setNearestScaling( testCase.isNearestScaling );
        display().setResolution( { 800, 600 } );
        SDL_Window* window = findWindow();
        ASSERT_NE( window, nullptr );
        SDL_SetWindowSize( window, testCase.window.width, testCase.window.height );
        pumpEvents();
        ASSERT_EQ( windowSize( window ), testCase.window );

        for ( int32_t x = 0; x < 800; ++x ) {
            fill( display(), x, 0, 1, 600, x % 2 == 0 ? 0xFF000000u : 0xFFFFFFFFu );
        }
        display().render( { 0, 0, 800, 600 } );

        // The frame has arrived once the row shows more than black: a window still black (new, or just resized)
        // would pass for the first, black column.
        std::vector<uint32_t> row;
        const bool hasArrived = waitUntil(
            [&]() {
                row = captureWindow( window, { 0, testCase.window.height / 2, 60, 1 } );
                return std::any_of( row.begin(), row.end(),
                                    []( const uint32_t pixel ) { return ( pixel & 0xFFFFFFu ) != 0; } );
            },
            std::chrono::seconds( 5 ) );
        ASSERT_TRUE( hasArrived );
        ASSERT_EQ( row.size(), 60u );
        EXPECT_EQ( row[0], 0x000000u );
        const bool hasGrey = std::any_of( row.begin(), row.end(), []( const uint32_t pixel ) {
            return ( pixel & 0xFFu ) != 0 && ( pixel & 0xFFu ) != 0xFFu;
        } );
        EXPECT_EQ( hasGrey, testCase.isFiltered );
        if ( !testCase.isFiltered && testCase.window.width == 800 ) {
            for ( size_t x = 0; x < row.size(); ++x ) {
                EXPECT_EQ( row[x], x % 2 == 0 ? 0x000000u : 0xFFFFFFu ) << "column " << x;
            }
        }
    }
}

TEST_F( WindowTest, TitleSurvivesNewWindows )
{
    BaseRenderEngine& engine = display().engine();
    // Before any window: dropped.
    engine.setTitle( "dropped" );
    display().setResolution( { 800, 600 } );
    ASSERT_NE( findWindow(), nullptr );
    EXPECT_STREQ( SDL_GetWindowTitle( findWindow() ), "" );

    engine.setTitle( "tarnwick engine, version: 0.0.1" );
    display().setResolution( { 1024, 768 } );
    SDL_Window* window = findWindow();
    ASSERT_NE( window, nullptr );
    EXPECT_EQ( windowSize( window ), Size( 1024, 768 ) );
    EXPECT_STREQ( SDL_GetWindowTitle( window ), "tarnwick engine, version: 0.0.1" );

    display().setResolution( { 800, 600 } );
    EXPECT_STREQ( SDL_GetWindowTitle( findWindow() ), "tarnwick engine, version: 0.0.1" );
}

TEST_F( WindowTest, LeavingFullScreenRestoresTheWindowedSize )
{
    display().setResolution( { 800, 600 } );
    SDL_Window* window = findWindow();
    ASSERT_NE( window, nullptr );
    SDL_SetWindowSize( window, 900, 700 );
    ASSERT_TRUE( waitForWindowEvents( [window]() { return windowSize( window ) == Size( 900, 700 ); } ) );

    BaseRenderEngine& engine = display().engine();
    engine.toggleFullScreen();
    pumpEvents();
    EXPECT_TRUE( engine.isFullScreen() );
    EXPECT_NE( SDL_GetWindowFlags( window ) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0U );

    engine.toggleFullScreen();
    EXPECT_FALSE( engine.isFullScreen() );
    // A slow X server gives the window its old size back some time after the engine asked for it; the engine's area
    // is right at every read once the window's events have come.
    std::optional<Rect> serverArea;
    const bool isRestored = waitForWindowEvents( [&]() {
        serverArea = readServerWindowArea( window );
        return serverArea && serverArea->width == 900 && serverArea->height == 700 &&
               engine.getActiveWindowROI() == *serverArea;
    } );
    EXPECT_TRUE( isRestored ) << "the window " << describe( serverArea ) << ", the engine's area "
                              << describe( engine.getActiveWindowROI() );
    EXPECT_EQ( windowSize( window ), Size( 900, 700 ) );
}

TEST_F( WindowTest, TheWindowAreaFollowsMovesAndResizesFromOutside )
{
    // The player drags or resizes the window, or the window manager places it: the engine asks for none of it. The
    // window manager puts its frame where it is asked to, so the window's own area is checked against the server.
    struct Case
    {
        const char* what;
        Point position;
        Size size;
    };
    const Case cases[] = {
        { "moved", { 40, 30 }, { 800, 600 } },
        { "moved and made larger", { 60, 50 }, { 1000, 640 } },
        { "moved and made smaller than the frame", { 300, 200 }, { 400, 300 } },
    };

    display().setResolution( { 800, 600 } );
    SDL_Window* window = findWindow();
    ASSERT_NE( window, nullptr );
    const BaseRenderEngine& engine = display().engine();
    std::optional<Rect> serverArea = readServerWindowArea( window );
    ASSERT_TRUE( serverArea.has_value() );
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.what );
        const Point previous{ serverArea->x, serverArea->y };
        SDL_SetWindowPosition( window, test.position.x, test.position.y );
        SDL_SetWindowSize( window, test.size.width, test.size.height );
        const bool hasFollowed = waitForWindowEvents( [&]() {
            serverArea = readServerWindowArea( window );
            return serverArea && Point( serverArea->x, serverArea->y ) != previous &&
                   serverArea->width == test.size.width && serverArea->height == test.size.height &&
                   engine.getActiveWindowROI() == *serverArea;
        } );
        EXPECT_TRUE( hasFollowed ) << "the window " << describe( serverArea ) << ", the engine's area "
                                   << describe( engine.getActiveWindowROI() );
        ASSERT_TRUE( serverArea.has_value() );
    }

    // Without a window the engine keeps the last window's area.
    display().engine().clear();
    EXPECT_EQ( engine.getActiveWindowROI(), *serverArea );
}

TEST_F( WindowTest, FullScreenChosenWithoutAWindowOpensTheNextWindowInFullScreen )
{
    BaseRenderEngine& engine = display().engine();
    engine.toggleFullScreen();
    display().setResolution( { 800, 600 } );
    SDL_Window* window = findWindow();
    ASSERT_NE( window, nullptr );
    EXPECT_TRUE( engine.isFullScreen() );
    EXPECT_NE( SDL_GetWindowFlags( window ) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0U );

    // The full-screen state survives a change of resolution.
    display().setResolution( { 1024, 768 } );
    ASSERT_NE( findWindow(), nullptr );
    EXPECT_TRUE( engine.isFullScreen() );
}

TEST_F( WindowTest, SoftwareCursorIsShownAndWipedWhenItMoves )
{
    display().setResolution( { 800, 600 } );
    SDL_Window* window = findWindow();
    ASSERT_NE( window, nullptr );

    constexpr uint32_t background = 0xFF404040u;
    display().fill( background );
    display().render( { 0, 0, 800, 600 } );

    Image cursorImage( 4, 4 );
    cursorImage.fill( 0xFF0000FFu );
    Cursor& cursor = display().cursor();
    cursor.enableSoftwareEmulation( true );
    cursor.update( cursorImage, 0, 0 );
    cursor.setPosition( 100, 100 );
    cursor.show( true );

    display().render( { 100, 100, 1, 1 } );
    EXPECT_WINDOW_PIXEL( window, 100, 100, 0x0000FFu );
    EXPECT_WINDOW_PIXEL( window, 103, 103, 0x0000FFu );
    EXPECT_WINDOW_PIXEL( window, 104, 103, 0x404040u );
    // Not left in the frame buffer.
    EXPECT_EQ( display().pixels()[100 * 800 + 100], background );

    // Moved: the new position is painted and the old one refreshed from the frame buffer.
    cursor.setPosition( 300, 200 );
    display().render( { 300, 200, 1, 1 } );
    EXPECT_WINDOW_PIXEL( window, 300, 200, 0x0000FFu );
    EXPECT_WINDOW_PIXEL( window, 100, 100, 0x404040u );
    EXPECT_WINDOW_PIXEL( window, 103, 103, 0x404040u );
}
TEST_F( WindowTest, CursorImageBecomesTheSystemCursorWithoutEmulation )
{
    display().setResolution( { 800, 600 } );
    Cursor& cursor = display().cursor();
    Image image( 7, 3 );
    image.fill( 0xFF00FF00u );
    const Sprite emulatedBefore = cursor.image();

    cursor.show( true );
    SDL_Cursor* before = SDL_GetCursor();
    cursor.update( image, 1, 2 );
    SDL_Cursor* systemCursor = SDL_GetCursor();
    EXPECT_NE( systemCursor, nullptr );
    EXPECT_NE( systemCursor, before );
    EXPECT_EQ( SDL_ShowCursor( SDL_QUERY ), SDL_ENABLE );
    // The emulated image is not touched.
    EXPECT_EQ( cursor.image().width(), emulatedBefore.width() );
    EXPECT_EQ( cursor.image().x(), emulatedBefore.x() );

    // A new image replaces the system cursor.
    cursor.update( image, 0, 0 );
    EXPECT_NE( SDL_GetCursor(), systemCursor );

    // Emulation drops the system cursor and hides it.
    cursor.enableSoftwareEmulation( true );
    EXPECT_EQ( SDL_ShowCursor( SDL_QUERY ), SDL_DISABLE );
    EXPECT_TRUE( cursor.isVisible() );
}
TEST_F( WindowTest, WindowPositionIsKeptOnlyInsideADisplay )
{
    struct Case
    {
        const char* rule;
        std::optional<Point> requested; // none: the position the previous window had
        ResolutionInfo resolution;
        Point expected;
    };
    // The screen is 1280 x 1024; a centred window of 800 x 600 is at (240, 212), of 1024 x 768 at (128, 128).
    const Case cases[] = {
        { "centred at first", std::nullopt, { 800, 600 }, { 240, 212 } },
        { "a position inside the display", Point{ 50, 60 }, { 1024, 768 }, { 50, 60 } },
        { "the previous window's position is kept", std::nullopt, { 800, 600 }, { 50, 60 } },
        { "a window reaching past the right edge is centred", Point{ 600, 10 }, { 1024, 768 }, { 128, 128 } },
        { "touching the bottom edge is not strictly inside", Point{ 0, 424 }, { 800, 600 }, { 240, 212 } },
        { "-1, -1 means centred", Point{ -1, -1 }, { 1024, 768 }, { 128, 128 } },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        if ( test.requested ) {
            // Without a window: a window's own position is what clear keeps for the next one.
            display().engine().clear();
            display().engine().setWindowPos( *test.requested );
        }
        display().setResolution( test.resolution );
        SDL_Window* window = findWindow();
        ASSERT_NE( window, nullptr );
        Point position;
        SDL_GetWindowPosition( window, &position.x, &position.y );
        EXPECT_EQ( position, test.expected );
        EXPECT_EQ( display().engine().getWindowPos(), test.expected );
    }
}
} // namespace
