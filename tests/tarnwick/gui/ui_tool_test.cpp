// The system-information overlay inside the display's renders, its frame rate, and movable sprites.
#include <chrono>
#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/geometry.h"
#include "engine/image.h"
#include "engine/screen.h"
#include "support/frame_comparison.h"
#include "support/pixel_at.h"
#include "support/recording_render_engine.h"
#include "support/sample_data.h"
#include "tarnwick/gui/ui_text.h"
#include "tarnwick/gui/ui_tool.h"

namespace
{
using tarnwick::SystemInfoRenderer;

SampleDataEnvironment* const environment =
    static_cast<SampleDataEnvironment*>( testing::AddGlobalTestEnvironment( new SampleDataEnvironment ) );

constexpr int32_t WIDTH = 800;
constexpr int32_t HEIGHT = 600;

// A frame buffer on a recording back end, filled with a pattern that every pixel can be checked against.
class DisplayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        _engine = installRecordingEngine();
        Display& display = Display::instance();
        display.setResolution( { WIDTH, HEIGHT, WIDTH, HEIGHT } );
        ASSERT_EQ( display.width(), WIDTH );
        display.cursor().show( false );
        copy( patternImage(), display );
    }

    void TearDown() override
    {
        tarnwick::removeSystemInfoHooks( Display::instance() );
        tarnwick::systemInfoHooks() = {};
    }

    static uint32_t pattern( int32_t x, int32_t y ) { return 0xFF000000u | static_cast<uint32_t>( x * 7 + y * 1031 ); }

    // The bounding box of the pixels that differ from the pattern; empty when none does.
    static Rect changedArea( const Image& image ) { return compareFrames( image, patternImage() ).area; }

    static Image patternImage()
    {
        Image image( WIDTH, HEIGHT );
        for ( int32_t y = 0; y < HEIGHT; ++y ) {
            for ( int32_t x = 0; x < WIDTH; ++x ) {
                image.pixels()[y * WIDTH + x] = pattern( x, y );
            }
        }
        return image;
    }

    RecordingRenderEngine* _engine{ nullptr };
};
} // namespace

TEST( SystemInfo, FrameRateText )
{
    struct Case
    {
        const char* name;
        std::vector<double> durations;
        std::string expected;
        size_t kept;
    };
    const Case cases[] = {
        { "steady 60 frames per second", std::vector<double>( 200, 1.0 / 60 ), "60", 61 },
        { "steady 5 frames per second", std::vector<double>( 20, 0.2 ), "5.0", 6 },
        { "steady 144 frames per second", std::vector<double>( 400, 1.0 / 144 ), "144", 145 },
        { "one frame of two seconds", { 0.01, 0.01, 2.0 }, "0.5", 1 },
        { "the first frame", { 0.25 }, "4.0", 1 },
        { "frames without duration", { 0.0, 0.0 }, "0.0", 2 },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.name );
        std::deque<double> durations;
        std::string text;
        for ( const double duration : testCase.durations ) {
            text = SystemInfoRenderer::getFrameRateText( durations, duration );
        }
        EXPECT_EQ( text, testCase.expected );
        // Sums of equal steps can land on either side of one second: one frame more or less is kept.
        EXPECT_NEAR( static_cast<double>( durations.size() ), static_cast<double>( testCase.kept ), 1.0 );
    }
}

TEST_F( DisplayTest, OverlayIsInTheRenderedFrameOnlyInTheCorner )
{
    Display& display = Display::instance();
    SystemInfoRenderer renderer( display );
    tarnwick::SystemInfoHooks& hooks = tarnwick::systemInfoHooks();
    hooks.preRender = [&renderer]() { renderer.redraw(); };
    hooks.postRender = [&renderer]() { renderer.textRestorer().restore(); };
    tarnwick::installSystemInfoHooks( display );

    // Off: the frame as it is, but always whole.
    hooks.isEnabled = false;
    display.render( { 10, 10, 5, 5 } );
    ASSERT_EQ( _engine->frames.size(), 1u );
    EXPECT_EQ( _engine->rendered.back(), Rect( 0, 0, WIDTH, HEIGHT ) );
    EXPECT_EQ( changedArea( _engine->frames.back() ), Rect() );

    // On: the clock and the rate in the bottom-left corner of the rendered frame, and nowhere else.
    hooks.isEnabled = true;
    for ( int frame = 0; frame < 3; ++frame ) {
        display.render( { 10, 10, 5, 5 } );
        EXPECT_EQ( _engine->rendered.back(), Rect( 0, 0, WIDTH, HEIGHT ) );
        const Rect changed = changedArea( _engine->frames.back() );
        EXPECT_GE( changed.x, 26 );
        EXPECT_LT( changed.x, 40 );
        EXPECT_GE( changed.y, HEIGHT - 30 );
        EXPECT_LE( changed.y + changed.height, HEIGHT );
        // "HH:MM:SS, FPS: n" is more than a hundred pixels wide in the normal font.
        EXPECT_GT( changed.width, 100 );
        EXPECT_LT( changed.x + changed.width, WIDTH / 2 );
        // Never left in the frame buffer between renders.
        EXPECT_EQ( changedArea( display ), Rect() );
        EXPECT_TRUE( renderer.textRestorer().isRestored() );
    }
}

namespace
{
std::string clockText( const std::time_t time )
{
    tm local{};
    localtime_r( &time, &local );
    char text[16] = {};
    std::strftime( text, sizeof( text ), "%H:%M:%S", &local );
    return text;
}

} // namespace

TEST_F( DisplayTest, OverlayShowsTheClockAndTheRateOfTheFrame )
{
    using Clock = std::chrono::steady_clock;
    Display& display = Display::instance();
    tarnwick::SystemInfoHooks& hooks = tarnwick::systemInfoHooks();
    hooks.isEnabled = true;
    tarnwick::installSystemInfoHooks( display );

    // Frames timed by clocks stepped by hand.
    struct Case
    {
        const char* rule;
        std::chrono::milliseconds frame;
        std::time_t calendar;
        const char* rate;
    };
    const Case cases[] = {
        { "the first frame lasts from the making to the first drawing: 1 / 0.3 s", std::chrono::milliseconds( 300 ),
          1700000000, "3.3" },
        { "the frames that just pass one second: 2 / 1.1 s", std::chrono::milliseconds( 800 ), 1700000001, "1.8" },
    };
    Clock::time_point frameTime = Clock::now();
    std::time_t calendarTime = 0;
    SystemInfoRenderer renderer( display,
                                 { [&frameTime] { return frameTime; }, [&calendarTime] { return calendarTime; } } );
    hooks.preRender = [&renderer]() { renderer.redraw(); };
    hooks.postRender = [&renderer]() { renderer.textRestorer().restore(); };

    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.rule );
        frameTime += testCase.frame;
        calendarTime = testCase.calendar;
        const size_t framesBefore = _engine->frames.size();
        display.render( { 10, 10, 5, 5 } );
        ASSERT_EQ( _engine->frames.size(), framesBefore + 1 );

        // The text drawn on one line 26 pixels from the left edge, 30 pixels above the bottom edge.
        const std::string text = clockText( testCase.calendar ) + ", FPS: " + testCase.rate;
        Image expected = patternImage();
        tarnwick::Text( text, tarnwick::FontType( tarnwick::FontSize::NORMAL, 0 ) )
            .drawInRoi( 26, HEIGHT - 30, expected, { 0, 0, WIDTH, HEIGHT } );
        EXPECT_TRUE( compareFrames( _engine->frames.back(), expected ).isNone() ) << "the frame does not show " << text;
        EXPECT_GT( changedArea( _engine->frames.back() ).width, 0 );
    }
}

TEST_F( DisplayTest, OverlayDrawnBetweenRendersReachesTheScreenWithTheNextRender )
{
    Display& display = Display::instance();
    SystemInfoRenderer renderer( display );
    display.render( { 10, 10, 5, 5 } );
    ASSERT_EQ( display.previousRenderArea(), Rect( 10, 10, 5, 5 ) );

    // Drawn straight into the frame buffer, outside a render.
    renderer.redraw();
    const Rect overlay = changedArea( display );
    ASSERT_NE( overlay, Rect() );
    const Rect next = display.previousRenderArea();
    EXPECT_EQ( getBoundingRect( next, overlay ), next ) << "the next render leaves the overlay out";
    EXPECT_EQ( getBoundingRect( next, Rect( 10, 10, 5, 5 ) ), next ) << "the previous render's area was dropped";
    EXPECT_LE( next.y + next.height, HEIGHT );

    // A render of one pixel elsewhere shows it.
    display.render( { 400, 100, 1, 1 } );
    const Rect rendered = _engine->rendered.back();
    EXPECT_EQ( getBoundingRect( rendered, overlay ), rendered );
    EXPECT_EQ( changedArea( _engine->frames.back() ), overlay );
    renderer.textRestorer().restore();
}

TEST_F( DisplayTest, TextAboveTheAreaMovesDownIntoIt )
{
    Display& display = Display::instance();
    tarnwick::TextRestorer restorer( display );
    restorer.setText(
        std::make_unique<tarnwick::Text>( "12:00:00, FPS: 60", tarnwick::FontType( tarnwick::FontSize::NORMAL, 0 ) ) );
    const Rect area{ 0, 300, WIDTH, 200 };

    // Inside the area: drawn where asked.
    restorer.draw( 400, area );
    const Rect inside = changedArea( display );
    ASSERT_NE( inside, Rect() );
    EXPECT_GE( inside.x, 26 );
    EXPECT_GE( inside.y, 400 );
    EXPECT_LT( inside.y, 420 );

    // Partly or wholly above the area: drawn from the area's top, the same glyphs as lower down. Each draw first
    // puts back what the previous text covered.
    for ( const int32_t y : { 295, 10 } ) {
        SCOPED_TRACE( y );
        restorer.draw( y, area );
        const Rect moved = changedArea( display );
        EXPECT_EQ( moved.x, inside.x );
        EXPECT_EQ( moved.width, inside.width );
        // The glyphs' top, not the pen's, meets the area's top edge.
        EXPECT_EQ( moved.y, area.y );
        EXPECT_EQ( moved.height, inside.height );
        EXPECT_EQ( restorer.backupArea().y, area.y );
    }

    restorer.restore();
    EXPECT_TRUE( restorer.isRestored() );
    EXPECT_EQ( changedArea( display ), Rect() );
    restorer.restore();
    EXPECT_EQ( changedArea( display ), Rect() );

    // Below the area: nothing is drawn.
    restorer.draw( 550, area );
    EXPECT_EQ( changedArea( display ), Rect() );
    restorer.restore();
}

TEST_F( DisplayTest, MovableSpriteLeavesNoTrace )
{
    Display& display = Display::instance();
    Sprite square( 20, 10, 100, 50 );
    square.fill( 0xFF0000FFu );

    {
        tarnwick::MovableSprite sprite( square );
        EXPECT_FALSE( sprite.isHidden() );
        // Shown from the start without having drawn: moving it puts back nothing it did not cover.
        sprite.hide();
        EXPECT_TRUE( sprite.isHidden() );
        EXPECT_EQ( changedArea( display ), Rect() );

        sprite.show();
        EXPECT_EQ( changedArea( display ), Rect( 100, 50, 20, 10 ) );
        sprite.setPosition( 300, 200 );
        EXPECT_EQ( changedArea( display ), Rect( 300, 200, 20, 10 ) );
        sprite.setPosition( 310, 205 );
        EXPECT_EQ( changedArea( display ), Rect( 310, 205, 20, 10 ) );
        EXPECT_EQ( pixelAt( display, 310, 205 ), 0xFF0000FFu );

        sprite.hide();
        EXPECT_EQ( changedArea( display ), Rect() );
        // Hidden, a move only stores the position.
        sprite.setPosition( 5, 5 );
        EXPECT_EQ( changedArea( display ), Rect() );
        sprite.show();
        EXPECT_EQ( changedArea( display ), Rect( 5, 5, 20, 10 ) );
    }
    // Gone: the pixels are back.
    EXPECT_EQ( changedArea( display ), Rect() );

    {
        tarnwick::MovableSprite empty;
        EXPECT_TRUE( empty.isHidden() );
        tarnwick::MovableSprite sized( 0, 0, 10, 10 );
        EXPECT_TRUE( sized.isHidden() );
        tarnwick::MovableSprite blank( 30, 30, 700, 500 );
        EXPECT_FALSE( blank.isHidden() );
        blank.fill( 0xFF00FF00u );
        blank.hide();
        blank.show();
        EXPECT_EQ( changedArea( display ), Rect( 700, 500, 30, 30 ) );
        blank.hide();
    }
    EXPECT_EQ( changedArea( display ), Rect() );
}
