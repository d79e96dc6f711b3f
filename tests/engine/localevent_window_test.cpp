// The event engine's answer to a lost render device, with the SDL render engine in a real window on an Xvfb
// server of the test's own.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/image.h"
#include "engine/localevent.h"
#include "engine/logging.h"
#include "engine/screen.h"
#include "support/process.h"
#include "support/temp_directory.h"
#include "support/window_capture.h"
#include "support/xvfb_server.h"

namespace
{
using EventProcessing::EventEngine;

class XvfbEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE( _server.start( 1280, 1024 ) ) << _server.log();
        setenv( "DISPLAY", _server.display().c_str(), 1 );
        setenv( "SDL_VIDEODRIVER", "x11", 1 );
        setenv( "HOME", _home.path().c_str(), 1 );
        openLogFile();
        ASSERT_EQ( SDL_Init( SDL_INIT_VIDEO ), 0 ) << SDL_GetError();
        EventEngine::instance().setEventProcessingStates();
    }

    void TearDown() override
    {
        Display::instance().release();
        SDL_Quit();
    }

    std::string logText() const { return readTextFile( _home.file( ".tarnwick/tarnwick.log" ) ); }

private:
    XvfbServer _server;
    TempDirectory _home;
};

XvfbEnvironment* environment =
    static_cast<XvfbEnvironment*>( testing::AddGlobalTestEnvironment( new XvfbEnvironment ) );

// The one window the display has made, if any.
SDL_Window* findWindow()
{
    for ( uint32_t id = 1; id < 1000; ++id ) {
        if ( SDL_Window* window = SDL_GetWindowFromID( id ); window != nullptr ) {
            return window;
        }
    }
    return nullptr;
}

// The X server receives frames on a connection of the GL driver's own, so a frame may show a little later.
uint32_t readWindowPixel( SDL_Window* window, int32_t x, int32_t y, uint32_t expected )
{
    uint32_t pixel = 0xDEADBEEFu;
    waitUntil(
        [&] {
            const std::vector<uint32_t> pixels = captureWindow( window, { x, y, 1, 1 } );
            pixel = pixels.empty() ? 0xDEADBEEFu : pixels[0];
            return pixel == expected;
        },
        std::chrono::seconds( 5 ) );
    return pixel;
}

TEST( RenderDeviceResetWindowTest, WindowComesBackShowingTheSameFrame )
{
    Display& display = Display::instance();
    display.setResolution( ResolutionInfo( 800, 600 ) );
    display.engine().setTitle( "reset test" );
    SDL_Window* window = findWindow();
    ASSERT_NE( window, nullptr ) << environment->logText();
    const uint32_t oldWindowId = SDL_GetWindowID( window );

    // Drawn but not rendered: only the full redraw after the reset shows it.
    display.fill( 0xFF112233u );
    fill( display, 10, 20, 30, 40, 0xFF0000FFu );
    const Image drawn( display );

    SDL_Event event;
    SDL_zero( event );
    event.type = SDL_RENDER_DEVICE_RESET;
    ASSERT_EQ( SDL_PushEvent( &event ), 1 ) << SDL_GetError();

    // The window's own events (shown, exposed, focus) come first and may end passes of their own.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds( 5 );
    SDL_Window* newWindow = nullptr;
    while ( std::chrono::steady_clock::now() < deadline ) {
        ASSERT_TRUE( EventEngine::instance().handleEvents() );
        newWindow = findWindow();
        if ( newWindow != nullptr && SDL_GetWindowID( newWindow ) != oldWindowId ) {
            break;
        }
    }
    ASSERT_NE( newWindow, nullptr );
    EXPECT_NE( SDL_GetWindowID( newWindow ), oldWindowId );

    int width = 0;
    int height = 0;
    SDL_GetWindowSize( newWindow, &width, &height );
    EXPECT_EQ( width, 800 );
    EXPECT_EQ( height, 600 );
    EXPECT_STREQ( SDL_GetWindowTitle( newWindow ), "reset test" );

    ASSERT_EQ( display.width(), 800 );
    ASSERT_EQ( display.height(), 600 );
    EXPECT_TRUE( std::equal( drawn.pixels(), drawn.pixels() + 800 * 600, display.pixels() ) );
    EXPECT_EQ( readWindowPixel( newWindow, 0, 0, 0x112233u ), 0x112233u );
    EXPECT_EQ( readWindowPixel( newWindow, 10, 20, 0x0000FFu ), 0x0000FFu );
    EXPECT_EQ( readWindowPixel( newWindow, 39, 59, 0x0000FFu ), 0x0000FFu );

    EXPECT_EQ( environment->logText().find( "[ERROR]" ), std::string::npos ) << environment->logText();
}
} // namespace
