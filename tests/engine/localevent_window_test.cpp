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
#include "engine/screen.h"
#include "support/sdl_events.h"
#include "support/sdl_test_environment.h"
#include "support/window_capture.h"
#include "support/window_leak_check.h"

namespace
{
using EventProcessing::EventEngine;

SdlTestEnvironment* const environment =
    addSdlTestEnvironment( { SdlTestEnvironment::Video::XVFB,
                             SDL_INIT_VIDEO,
                             [] { EventEngine::instance().setEventProcessingStates(); },
                             {} } );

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

    pushEventOfType( SDL_RENDER_DEVICE_RESET );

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
