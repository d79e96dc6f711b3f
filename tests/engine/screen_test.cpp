// The display under SDL's dummy video driver, which has no accelerated renderer: no window survives allocate,
// so what the display hands to its engine is watched through a recording engine.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/render_engine.h"
#include "engine/render_surface.h"
#include "engine/screen.h"
#include "support/pixel_at.h"
#include "support/recording_render_engine.h"
#include "support/sdl_test_environment.h"

namespace
{
// Set up during static initialisation, before main starts the tests. The log it returns grows over
// the whole run, so tests that need only new text remember the old log and cut off its length.
SdlTestEnvironment* const environment = addSdlTestEnvironment();

// The display is one object shared by all tests, so its resolution, pixels and cursor carry over
// from one to the next. SetUp puts in a recording engine and turns cursor emulation off; a test
// that depends on the frame buffer sets that up itself.
class DisplayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        _engine = installQuietRecordingEngine();
        display().cursor().enableSoftwareEmulation( false );
    }

    static Display& display() { return Display::instance(); }

    // A frame buffer of 800 x 600 with no previous render area.
    void freshFrame()
    {
        // Asking for the current resolution changes nothing, so a detour through 640 x 480 makes
        // the next call a real change even when the frame is already 800 x 600.
        display().setResolution( { 640, 480 } );
        display().setResolution( { 800, 600 } );
        // Comes last, so that what the two changes recorded does not mix with the renders under
        // test.
        _engine->forget();
    }

    // Points at the engine installed by SetUp, and is of use only while the display still has that
    // engine.
    RecordingRenderEngine* _engine{ nullptr };
};

TEST_F( DisplayTest, RenderAreaIsClippedToTheFrameBuffer )
{
    struct Case
    {
        const char* rule;
        Rect roi;
        std::optional<Rect> rendered;
    };
    // Cutting an edge must shorten the side as well as move the corner: x -10 with width 30
    // becomes x 0 with width 20, and y -3 with height 10 becomes y 0 with height 7. An area with
    // nothing left, or with a side of 0 or less, must not reach the engine.
    const Case cases[] = {
        { "inside", { 10, 20, 30, 40 }, Rect{ 10, 20, 30, 40 } },
        { "zero width", { 10, 10, 0, 5 }, std::nullopt },
        { "negative height", { 10, 10, 5, -1 }, std::nullopt },
        { "starts at the right edge", { 800, 0, 10, 10 }, std::nullopt },
        { "starts at the bottom edge", { 0, 600, 10, 10 }, std::nullopt },
        { "negative x cuts the whole width", { -10, 0, 10, 10 }, std::nullopt },
        { "negative y cuts the whole height", { 0, -10, 10, 10 }, std::nullopt },
        { "negative x", { -10, 5, 30, 10 }, Rect{ 0, 5, 20, 10 } },
        { "negative y", { 5, -3, 10, 10 }, Rect{ 5, 0, 10, 7 } },
        { "right overhang", { 790, 0, 20, 10 }, Rect{ 790, 0, 10, 10 } },
        { "bottom overhang", { 0, 595, 10, 10 }, Rect{ 0, 595, 10, 5 } },
        { "over every edge", { -5, -5, 900, 700 }, Rect{ 0, 0, 800, 600 } },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        // Needed in each row, because a previous area would be joined to the new one and hide the
        // clipping.
        freshFrame();
        display().render( test.roi );

        if ( test.rendered ) {
            ASSERT_EQ( _engine->rendered.size(), 1U );
            EXPECT_EQ( _engine->rendered[0], *test.rendered );
            EXPECT_EQ( display().previousRenderArea(), *test.rendered );
        } else {
            EXPECT_TRUE( _engine->rendered.empty() );
            EXPECT_EQ( display().previousRenderArea(), Rect() );
        }
    }
}

TEST_F( DisplayTest, EachRenderAlsoCoversThePreviousArea )
{
    freshFrame();

    display().render( { 10, 10, 5, 5 } );
    display().render( { 100, 50, 10, 10 } );
    // A rejected area renders nothing and keeps the previous one.
    display().render( { 900, 0, 5, 5 } );
    display().render( { 0, 0, 1, 1 } );

    // The second area is the union of the first two requests: from 10, 10 to 110, 60, which is 100
    // x 50. The fourth joins the second request, not the rejected third, to its own and reaches
    // from 0, 0 to 110, 60.
    const std::vector<Rect> expected = { { 10, 10, 5, 5 }, { 10, 10, 100, 50 }, { 0, 0, 110, 60 } };
    EXPECT_EQ( _engine->rendered, expected );
    // What is remembered is the request itself, not the larger union that was rendered.
    EXPECT_EQ( display().previousRenderArea(), ( Rect{ 0, 0, 1, 1 } ) );
}

TEST_F( DisplayTest, HooksRunAroundEachRender )
{
    freshFrame();

    int preCalls = 0;
    int postCalls = 0;
    bool renderWholeFrame = true;
    // The return value decides the area: true makes the engine render the whole frame, false
    // leaves the usual union.
    display().setPreRenderHook( [&]() {
        ++preCalls;
        return renderWholeFrame;
    } );
    display().setPostRenderHook( [&]() {
        // Runs after the engine rendered.
        EXPECT_EQ( _engine->rendered.size(), static_cast<size_t>( preCalls ) );
        ++postCalls;
    } );

    display().render( { 10, 10, 5, 5 } );
    display().render( { 1000, 10, 5, 5 } );
    renderWholeFrame = false;
    display().render( { 20, 20, 5, 5 } );

    // The first render covers the whole frame, yet the next one starts from 10, 10, so the area
    // asked for is remembered and not the whole frame. The request at x 1000 lies outside and runs
    // neither hook, which is why both counts stay at 2.
    const std::vector<Rect> expected = { { 0, 0, 800, 600 }, { 10, 10, 15, 15 } };
    EXPECT_EQ( _engine->rendered, expected );
    EXPECT_EQ( preCalls, 2 );
    EXPECT_EQ( postCalls, 2 );

    // Empty functions remove the hooks. The display outlives this test, so it must not keep
    // lambdas that refer to these local variables.
    display().setPreRenderHook( {} );
    display().setPostRenderHook( {} );
    display().render( { 30, 30, 5, 5 } );
    EXPECT_EQ( _engine->rendered.back(), ( Rect{ 20, 20, 15, 15 } ) );
    EXPECT_EQ( postCalls, 2 );
}

TEST_F( DisplayTest, SoftwareCursorIsPaintedOnlyDuringTheRender )
{
    freshFrame();
    constexpr uint32_t background = 0xFF00FF00u;
    display().fill( background );

    // 3 x 2: opaque red, half-transparent red, transparent; then an opaque blue row.
    Image cursorImage( 3, 2 );
    // A pixel holds alpha in the top byte, then blue, green and red in the lowest, so 0xFF0000FF
    // is opaque red.
    const uint32_t cursorPixels[] = { 0xFF0000FFu, 0x800000FFu, 0x00FFFFFFu, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u };
    std::copy( std::begin( cursorPixels ), std::end( cursorPixels ), cursorImage.pixels() );

    Cursor& cursor = display().cursor();
    cursor.enableSoftwareEmulation( true );
    cursor.update( cursorImage, 0, 0 );
    // At 797, 10 the three columns end exactly at the right edge, 799, and the two rows are 10 and
    // 11.
    cursor.setPosition( 797, 10 );
    cursor.show( true );
    ASSERT_TRUE( cursor.isVisible() );

    // Takes a copy of the frame buffer while the hook runs, since the cursor is gone from it by
    // the time render returns.
    std::optional<Image> frameInPostHook;
    display().setPostRenderHook( [&]() { frameInPostHook = display(); } );

    display().render( { 0, 0, 1, 1 } );

    // The area grows by the cursor's rectangle.
    ASSERT_EQ( _engine->rendered.size(), 1U );
    // The union of the 1 x 1 request and the cursor at 797, 10 of size 3 x 2 ends at 800, 12.
    EXPECT_EQ( _engine->rendered[0], ( Rect{ 0, 0, 800, 12 } ) );
    EXPECT_EQ( display().previousRenderArea(), ( Rect{ 0, 0, 800, 12 } ) );

    for ( const Image* frame : { &_engine->frames[0], &*frameInPostHook } ) {
        EXPECT_EQ( pixelAt( *frame, 797, 10 ), 0xFF0000FFu );
        // Alpha 0x80 is 128 of 255, so the red becomes 128 (0x80) and the green behind it keeps
        // 127 of 255 (0x7F).
        EXPECT_EQ( pixelAt( *frame, 798, 10 ), 0xFF007F80u );
        EXPECT_EQ( pixelAt( *frame, 799, 10 ), background );
        EXPECT_EQ( pixelAt( *frame, 797, 11 ), 0xFFFF0000u );
        EXPECT_EQ( pixelAt( *frame, 799, 11 ), 0xFFFF0000u );
        EXPECT_EQ( pixelAt( *frame, 796, 10 ), background );
        EXPECT_EQ( pixelAt( *frame, 797, 12 ), background );
    }

    // Afterwards the frame buffer holds what was drawn before.
    for ( int32_t y = 9; y < 13; ++y ) {
        // The range is wider than the cursor by two columns on the left and one row above and
        // below, so pixels wrongly written around it would show too.
        for ( int32_t x = 795; x < 800; ++x ) {
            ASSERT_EQ( pixelAt( display(), x, y ), background ) << x << ", " << y;
        }
    }

    // A hidden cursor is neither painted nor widens the area; the next render still wipes the old one.
    cursor.show( false );
    display().render( { 0, 0, 1, 1 } );
    // The previous area included the cursor, so this render covers its old place with the restored
    // pixels, and only afterwards does the remembered area shrink to the request.
    EXPECT_EQ( _engine->rendered[1], ( Rect{ 0, 0, 800, 12 } ) );
    EXPECT_EQ( display().previousRenderArea(), ( Rect{ 0, 0, 1, 1 } ) );
    EXPECT_EQ( pixelAt( _engine->frames[1], 797, 10 ), background );
}

TEST_F( DisplayTest, SoftwareCursorPartlyOffTheFrame )
{
    freshFrame();
    display().fill( 0xFF000000u );

    Image cursorImage( 4, 4 );
    cursorImage.fill( 0xFFFFFFFFu );

    Cursor& cursor = display().cursor();
    cursor.enableSoftwareEmulation( true );
    // The image covers x -2 to 1 and y -3 to 0, so only two columns of its last row lie on the
    // frame.
    cursor.update( cursorImage, -2, -3 );
    cursor.show( true );

    display().render( { 100, 100, 2, 2 } );
    ASSERT_EQ( _engine->rendered.size(), 1U );
    // The visible 2 x 1 part at 0, 0 joined with the request gives 102 x 102; the area does not
    // start at the negative position.
    EXPECT_EQ( _engine->rendered[0], ( Rect{ 0, 0, 102, 102 } ) );
    const Image& frame = _engine->frames[0];
    EXPECT_EQ( frame.pixels()[0], 0xFFFFFFFFu );
    EXPECT_EQ( frame.pixels()[1], 0xFFFFFFFFu );
    EXPECT_EQ( frame.pixels()[2], 0xFF000000u );
    // Index 800 is the first pixel of the second row, which the cursor does not reach.
    EXPECT_EQ( frame.pixels()[800], 0xFF000000u );
    EXPECT_EQ( display().pixels()[0], 0xFF000000u );

    // Wholly outside: not painted, the area stays as asked.
    cursor.setPosition( 900, 900 );
    display().render( { 100, 100, 2, 2 } );
    EXPECT_EQ( display().previousRenderArea(), ( Rect{ 100, 100, 2, 2 } ) );
}

TEST_F( DisplayTest, UnchangedResolutionKeepsWindowAndPixels )
{
    display().setResolution( { 800, 600, 1024, 768 } );
    display().fill( 0x12345678u );
    // The counters are read after the first call, because that call may itself allocate, depending
    // on the resolution an earlier test left.
    const int allocations = _engine->allocations;
    const int clears = _engine->clears;

    display().setResolution( { 800, 600, 1024, 768 } );
    EXPECT_EQ( _engine->allocations, allocations );
    EXPECT_EQ( _engine->clears, clears );
    EXPECT_EQ( display().pixels()[0], 0x12345678u );
    EXPECT_EQ( display().pixels()[800 * 600 - 1], 0x12345678u );

    // Another screen size is another resolution: a new window and a cleared frame.
    display().setResolution( { 800, 600 } );
    EXPECT_EQ( _engine->allocations, allocations + 1 );
    EXPECT_EQ( display().pixels()[0], 0U );
    EXPECT_EQ( display().screenSize(), Size( 800, 600 ) );
}

TEST_F( DisplayTest, FrameBufferCannotBeResizedAsAnImage )
{
    display().setResolution( { 1024, 768 } );
    display().resize( 10, 10 );
    EXPECT_EQ( display().width(), 1024 );
    EXPECT_EQ( display().height(), 768 );
    // The log holds the text of the failed condition, so rewording that condition in the display
    // means changing this string as well.
    EXPECT_NE( environment->logText().find( "width_ == width() && height_ == height()" ), std::string::npos );

    // Assigning an image of another size cannot resize it either.
    const Image other( 5, 5 );
    // Through this reference the compiler picks the assignment declared for Image, so the size has
    // to be protected on that path too.
    Image& asImage = display();
    asImage = other;
    EXPECT_EQ( display().width(), 1024 );
}

// The callback takes no arguments and cannot reach the fixture, so it counts in this variable,
// which CursorTest resets before each test.
int emulationChanges = 0;

void countEmulationChange()
{
    ++emulationChanges;
}

class CursorTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        // Goes first, because it may itself switch emulation off. The callback is registered only
        // after that, so the count starts at 0.
        DisplayTest::SetUp();
        emulationChanges = 0;
        display().cursor().setEmulationChangedCallback( countEmulationChange );
    }

    // The cursor belongs to the shared display and outlives the test, so the callback is taken
    // away before other tests switch emulation.
    void TearDown() override { display().cursor().setEmulationChangedCallback( nullptr ); }

    // SDL_QUERY reads the state without changing it.
    static bool isSystemCursorShown() { return SDL_ShowCursor( SDL_QUERY ) == SDL_ENABLE; }
};

TEST_F( CursorTest, EmulationSwitchCallsBackOnlyOnChange )
{
    // SetUp left emulation off, so the first call is a real change and the repeated one must stay
    // silent.
    Cursor& cursor = display().cursor();
    cursor.enableSoftwareEmulation( true );
    cursor.enableSoftwareEmulation( true );
    EXPECT_EQ( emulationChanges, 1 );
    EXPECT_TRUE( cursor.isSoftwareEmulation() );

    cursor.enableSoftwareEmulation( false );
    cursor.enableSoftwareEmulation( false );
    EXPECT_EQ( emulationChanges, 2 );
    EXPECT_FALSE( cursor.isSoftwareEmulation() );
}

TEST_F( CursorTest, VisibilityWithAndWithoutEmulation )
{
    Cursor& cursor = display().cursor();

    // System cursor: shown and hidden through SDL, and SDL has the last word.
    cursor.show( true );
    EXPECT_TRUE( isSystemCursorShown() );
    EXPECT_TRUE( cursor.isVisible() );
    // Goes past the cursor object on purpose: without emulation isVisible has to report what SDL
    // says, not the last call to show.
    SDL_ShowCursor( SDL_DISABLE );
    EXPECT_FALSE( cursor.isVisible() );

    cursor.show( true );
    // Emulation hides the system cursor; the cursor itself stays meant to be shown.
    cursor.enableSoftwareEmulation( true );
    EXPECT_FALSE( isSystemCursorShown() );
    EXPECT_TRUE( cursor.isVisible() );

    // With emulation, hiding leaves the system cursor alone.
    SDL_ShowCursor( SDL_ENABLE );
    cursor.show( false );
    EXPECT_FALSE( cursor.isVisible() );
    EXPECT_TRUE( isSystemCursorShown() );

    // Back to the system cursor, which follows the wish to show it.
    cursor.show( true );
    // Hides the system cursor behind the object's back, so that the check below proves that
    // leaving emulation shows it again.
    SDL_ShowCursor( SDL_DISABLE );
    cursor.enableSoftwareEmulation( false );
    EXPECT_TRUE( isSystemCursorShown() );
    EXPECT_TRUE( cursor.isVisible() );
}

TEST_F( CursorTest, UpdateWithEmulationKeepsTheImage )
{
    Cursor& cursor = display().cursor();
    Image image( 5, 4 );
    image.fill( 0xFF00FF00u );

    cursor.enableSoftwareEmulation( true );
    cursor.update( image, -1, -2 );
    ASSERT_EQ( cursor.image().width(), 5 );
    ASSERT_EQ( cursor.image().height(), 4 );
    EXPECT_EQ( cursor.image().x(), -1 );
    EXPECT_EQ( cursor.image().y(), -2 );
    // Index 19 is the last pixel of 5 x 4, so the whole image was copied and not just its start.
    EXPECT_EQ( cursor.image().pixels()[19], 0xFF00FF00u );

    // An empty image is refused.
    const std::string logBefore = environment->logText();
    // The refusal must leave the earlier 5 x 4 image in place, so a caller's mistake does not take
    // the cursor away.
    cursor.update( Image(), 0, 0 );
    EXPECT_EQ( cursor.image().width(), 5 );
    EXPECT_NE( environment->logText().substr( logBefore.size() ).find( "!image.empty()" ), std::string::npos );
}

// Runs the display with a RenderEngine in place of the recording one. These tests reach it through
// the display, because _engine still points to the engine that was replaced.
class DummyRenderEngineTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        display().setEngine( std::make_unique<RenderEngine>() );
    }
};

TEST_F( DummyRenderEngineTest, AllocateFailsWithoutAcceleratedRendererButTheFrameBufferWorks )
{
    // An unchanged resolution allocates nothing: start from another one.
    display().setResolution( { 1024, 768 } );
    // The frame buffer takes the new size even though no window could be made for it.
    ASSERT_EQ( display().width(), 1024 );
    // Taken after the first change, which may log a failure of its own, so that the message found
    // below belongs to 800 x 600.
    const std::string logBefore = environment->logText();
    display().setResolution( { 800, 600 } );

    const std::string log = environment->logText().substr( logBefore.size() );
    EXPECT_NE( log.find( "RenderEngine::allocate:  Failed to create a window renderer of 800 x 600 size. The error: " ),
               std::string::npos )
        << log;

    ASSERT_EQ( display().width(), 800 );
    ASSERT_EQ( display().height(), 600 );
    EXPECT_EQ( display().pixels()[0], 0U );
    fill( display(), 10, 10, 5, 5, 0xFF123456u );
    // Row 10, column 10 of an 800 wide frame is index 10 * 800 + 10 = 8010, the top left corner of
    // the filled square.
    EXPECT_EQ( display().pixels()[10 * 800 + 10], 0xFF123456u );

    // Rendering reaches the engine, which has nothing to render into and says nothing.
    const std::string logAfterAllocate = environment->logText();
    display().render( { 0, 0, 800, 600 } );
    EXPECT_EQ( display().previousRenderArea(), ( Rect{ 0, 0, 800, 600 } ) );
    EXPECT_EQ( environment->logText(), logAfterAllocate );
}

TEST_F( DummyRenderEngineTest, FullScreenWithoutAWindowOnlyFlipsTheFlag )
{
    // The reference stays good over the change of resolution below, which keeps the engine and
    // replaces only its window.
    BaseRenderEngine& engine = display().engine();
    EXPECT_FALSE( engine.isFullScreen() );
    engine.toggleFullScreen();
    EXPECT_TRUE( engine.isFullScreen() );

    // A failed allocate keeps the mode for the next window.
    display().setResolution( { 1024, 768 } );
    EXPECT_TRUE( engine.isFullScreen() );

    engine.toggleFullScreen();
    EXPECT_FALSE( engine.isFullScreen() );
}

TEST_F( DummyRenderEngineTest, SmallOperationsWithoutAWindow )
{
    BaseRenderEngine& engine = display().engine();
    EXPECT_EQ( engine.getWindowPos(), Point( -1, -1 ) );
    EXPECT_FALSE( engine.isMouseCursorActive() );
    EXPECT_FALSE( display().isMouseCursorActive() );

    // The dummy driver reports one 1024 x 768 display.
    const std::vector<ResolutionInfo> expected = { { 1024, 768 }, { 800, 600, 1024, 768 }, { 800, 600 } };
    EXPECT_EQ( engine.getAvailableResolutions(), expected );

    // The nearest offered resolution replaces the request.
    display().setResolution( { 1000, 700 } );
    // 1000 x 700 is 24 and 68 pixels away from 1024 x 768, but 200 and 100 away from 800 x 600.
    EXPECT_EQ( display().width(), 1024 );
    EXPECT_EQ( display().height(), 768 );
    EXPECT_EQ( display().screenSize(), Size( 1024, 768 ) );
}

TEST_F( DummyRenderEngineTest, IconSurfaceHoldsTheImage )
{
    Image icon( 2, 2 );
    // The third pixel has alpha 0 but full blue, so the surface must keep colours as they are and
    // not multiply them by alpha.
    const uint32_t pixels[] = { 0xFF0000FFu, 0x8000FF00u, 0x00FF0000u, 0xFFFFFFFFu };
    std::copy( std::begin( pixels ), std::end( pixels ), icon.pixels() );

    const SurfacePtr surface = BaseSDLRenderer::generateIconSurface( icon );
    ASSERT_TRUE( surface );
    for ( int i = 0; i < 4; ++i ) {
        // Rows are found through pitch, because SDL may pad a row beyond its two pixels. The
        // colours are then read through the surface's own format, so the order of its channels
        // does not matter.
        const auto* row = static_cast<const uint8_t*>( surface->pixels ) + ( i / 2 ) * surface->pitch;
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
        uint8_t alpha = 0;
        SDL_GetRGBA( reinterpret_cast<const uint32_t*>( row )[i % 2], surface->format, &red, &green, &blue, &alpha );
        EXPECT_EQ( red, pixels[i] & 0xFF );
        EXPECT_EQ( green, ( pixels[i] >> 8 ) & 0xFF );
        EXPECT_EQ( blue, ( pixels[i] >> 16 ) & 0xFF );
        EXPECT_EQ( alpha, pixels[i] >> 24 );
    }

    // An empty image gives a null surface, which callers have to test for.
    EXPECT_FALSE( BaseSDLRenderer::generateIconSurface( Image() ) );
}

TEST_F( DummyRenderEngineTest, CopyImageToSurfacePacksTheRows )
{
    Image image( 4, 3 );
    for ( uint32_t i = 0; i < 12; ++i ) {
        // Values start at 1, so a 0 in the surface means that nothing was written there.
        image.pixels()[i] = i + 1;
    }
    // Four pixels of 4 bytes fill a row of 16 bytes without padding, so the surface can be read
    // below as 12 values in a row.
    const SurfacePtr surface( SDL_CreateRGBSurface( 0, 4, 3, 32, 0xFF, 0xFF00, 0xFF0000, 0 ) );
    ASSERT_TRUE( surface );
    std::fill_n( static_cast<uint32_t*>( surface->pixels ), 12, 0U );

    // The area starts at column 1, row 1, which is index 5 and value 6; its second row starts at
    // index 9 with value 10. The position of the area decides what is read, not where it is
    // written.
    BaseSDLRenderer::copyImageToSurface( image, surface.get(), { 1, 1, 2, 2 } );
    const auto* packed = static_cast<const uint32_t*>( surface->pixels );
    // Row 0 of the area at the start of row 0, row 1 at the start of row 1.
    const std::vector<uint32_t> expected = { 6, 7, 0, 0, 10, 11, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ( std::vector<uint32_t>( packed, packed + 12 ), expected );

    BaseSDLRenderer::copyImageToSurface( image, surface.get(), { 0, 0, 4, 3 } );
    EXPECT_EQ( std::vector<uint32_t>( packed, packed + 12 ),
               std::vector<uint32_t>( image.pixels(), image.pixels() + 12 ) );
}

} // namespace
