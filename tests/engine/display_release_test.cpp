// The display before it has a frame buffer and after it is released. A released display has no cursor for the rest
// of the program, so these tests have a program of their own; each holds in either order.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/render_engine.h"
#include "engine/screen.h"
#include "support/sdl_test_environment.h"

namespace
{
SdlTestEnvironment* const environment = addSdlTestEnvironment();

TEST( DisplayBeforeResolutionTest, RenderDoesNothing )
{
    Display& display = Display::instance();
    ASSERT_TRUE( display.empty() );

    const std::string logBefore = environment->logText();
    display.setPostRenderHook( [] { ADD_FAILURE() << "nothing to render"; } );
    display.render( { 0, 0, 10, 10 } );
    display.setPostRenderHook( {} );
    EXPECT_EQ( display.previousRenderArea(), Rect() );
    EXPECT_EQ( environment->logText(), logBefore );
}

TEST( DisplayReleaseTest, ReleaseLeavesNoFrameBufferAndNoCursor )
{
    Display& display = Display::instance();
    display.setEngine( std::make_unique<RenderEngine>() );
    display.setResolution( { 800, 600 } );
    display.render( { 0, 0, 10, 10 } );
    display.release();

    EXPECT_TRUE( display.empty() );
    EXPECT_EQ( display.width(), 0 );
    EXPECT_EQ( display.height(), 0 );
    EXPECT_EQ( display.previousRenderArea(), Rect() );

    const std::string logBefore = environment->logText();
    display.cursor().show( true );
    EXPECT_NE( environment->logText().substr( logBefore.size() ).find( "display._cursor" ), std::string::npos );
}
} // namespace
