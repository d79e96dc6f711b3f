// The real program in a real window: Xvfb as the X server, xdotool as the user's hand, ImageMagick's import as the
// eye and SDL's disk audio driver as the ear. Every look is checked against the pictures of the kit's sample data,
// composed over the menu background. Nothing waits a fixed time: each step polls (screenshots, the sound written,
// exit status) until its state appears or a generous limit passes, so a slow machine only makes the suite slower.
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/audio_capture.h"
#include "support/frame_comparison.h"
#include "support/menu_expectations.h"
#include "support/menu_scenarios.h"
#include "support/process.h"
#include "support/program_window.h"
#include "support/sample_data.h"
#include "support/temp_directory.h"
#include "support/x_tools.h"
#include "support/xvfb_server.h"
#include "tarnwick/game/game_assets.h"

namespace
{
using namespace std::chrono_literals;

// Large enough for the 1280 x 1024 window with room around it, so that the pointer can rest outside the window.
constexpr int32_t SCREEN_WIDTH = 1600;
constexpr int32_t SCREEN_HEIGHT = 1200;

constexpr auto LOOK_LIMIT = 90s;
constexpr auto SOUND_LIMIT = 90s;

// The asset catalogue of this process on the sample data, for the expected pictures.
[[maybe_unused]] testing::Environment* const sampleData =
    testing::AddGlobalTestEnvironment( new SampleDataEnvironment );

std::string sizeName( int32_t sizeIndex )
{
    const datakit::MenuResolution& size = datakit::MENU_RESOLUTIONS[sizeIndex];
    return std::to_string( size.width ) + "x" + std::to_string( size.height );
}

// What a look check leaves out, the colours only (the window has no alpha) and not the software cursor painted at
// the pointer.
FrameCheck lookCheck( const Point& pointer )
{
    const Sprite& cursor = tarnwick::getSprite( tarnwick::ImageId::SAMPLE_CURSOR, 0 );
    return { COLOUR_BITS, { { pointer.x, pointer.y, cursor.width(), cursor.height() } } };
}

// Pixels in which two expected pictures differ where a look check looks.
size_t countDifferences( const Image& first, const Image& second, const Point& pointer )
{
    return compareFrames( first, second, lookCheck( pointer ) ).count;
}

// The NAME=value lines that xdotool prints with --shell.
std::map<std::string, int64_t> readShellValues( const std::string& text )
{
    std::map<std::string, int64_t> values;
    std::istringstream lines( text );
    std::string line;
    while ( std::getline( lines, line ) ) {
        const size_t separator = line.find( '=' );
        if ( separator != std::string::npos ) {
            values[line.substr( 0, separator )] = std::strtoll( line.c_str() + separator + 1, nullptr, 10 );
        }
    }
    return values;
}

int64_t value( const std::map<std::string, int64_t>& values, const std::string& name )
{
    const auto found = values.find( name );
    return found == values.end() ? INT64_MIN : found->second;
}

// One run of the program on the sample data, in a window of the menu size, driven through the X server. Its sound
// goes to a file, without music, so that each click stands alone in it.
class MenuWindow : public ProgramWindow
{
public:
    explicit MenuWindow( const XvfbServer& server ) : ProgramWindow( server ), _capture( _output.file( "sound.raw" ) )
    {}

    // Starts the program with the menu of that size and puts the pointer at a place in its window. A configured
    // resolution, when given, is written to the configuration file instead of the menu size.
    testing::AssertionResult start( int32_t sizeIndex, const Point& pointer, const std::string& configuredSize = "" )
    {
        _sizeIndex = sizeIndex;
        const std::string size = configuredSize.empty() ? sizeName( sizeIndex ) : configuredSize;
        writeConfigFile( "tarnwick.cfg", "resolution = " + size + ":" + size + "\nmusic volume = 0\n" );
        return launch( pointer );
    }

    // Starts the program with a file where its settings folder belongs: the defaults, the 800 x 600 menu.
    testing::AssertionResult startWithBlockedSettingsFolder( const Point& pointer )
    {
        _sizeIndex = 0;
        writeTextFile( settingsFolder(), "a file where the settings folder belongs" );
        return launch( pointer );
    }

    // Moves the pointer to a place in the window and checks that it got there: a window that the X server has
    // not placed yet gets the move again.
    testing::AssertionResult movePointer( const Point& position )
    {
        std::string problem;
        const bool isThere = waitUntil(
            [&]() {
                const testing::AssertionResult move =
                    xdotool( { "mousemove", "--window", std::to_string( window() ), std::to_string( position.x ),
                               std::to_string( position.y ) } );
                // The window's own place, not xdotool's getwindowgeometry: under a window manager that frames
                // windows, that adds the frame's offset a second time.
                const std::optional<WindowGeometry> placed = readWindowGeometry( display(), window() );
                const ToolResult location =
                    runTool( display(), "xdotool", { "getmouselocation", "--shell" }, TOOL_LIMIT );
                if ( !move || !placed || location.status != 0 ) {
                    problem = std::string( "xdotool failed or the window cannot be read: " ) + move.message() +
                              location.errorOutput;
                    // A window that was replaced in the meantime is gone for good.
                    findWindowAgain();
                    return false;
                }
                const std::map<std::string, int64_t> pointer = readShellValues( location.output );
                const int64_t wantedX = placed->x + position.x;
                const int64_t wantedY = placed->y + position.y;
                if ( value( pointer, "X" ) == wantedX && value( pointer, "Y" ) == wantedY ) {
                    return true;
                }
                problem = "the pointer is at " + location.output + " instead of " + std::to_string( wantedX ) + ", " +
                          std::to_string( wantedY );
                return false;
            },
            TOOL_LIMIT );
        if ( !isThere ) {
            return testing::AssertionFailure() << problem;
        }
        _pointer = position;
        return testing::AssertionSuccess();
    }

    testing::AssertionResult pressLeft() const { return xdotool( { "mousedown", "1" } ); }
    testing::AssertionResult releaseLeft() const { return xdotool( { "mouseup", "1" } ); }

    const Point& pointer() const { return _pointer; }

    // Takes screenshots until the window shows the looks with their captions (outside the cursor).
    testing::AssertionResult waitForLooks( const MenuLooks& looks ) const
    {
        const Image expected = expectedMenuFrame( _sizeIndex, looks );
        const FrameCheck check = lookCheck( _pointer );
        FrameDifference last;
        last.count = 1;
        last.first = "no screenshot could be taken";
        const bool isShown = waitUntil(
            [&]() {
                const std::optional<Image> shot = screenshot();
                if ( shot ) {
                    last = compareFrames( *shot, expected, check );
                }
                return shot && last.isNone();
            },
            LOOK_LIMIT );
        if ( isShown ) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure()
               << "the window does not show " << describeLooks( looks ) << ": " << last.count
               << " pixels differ, first " << last.first << "; " << describe();
    }

    // The clicks heard so far, once the sound of anything done until now is written.
    std::optional<size_t> clicksHeard() const
    {
        const std::optional<std::vector<Burst>> bursts = clickBurstsAfter( _capture, _capture.frames(), SOUND_LIMIT );
        return bursts ? std::optional<size_t>( bursts->size() ) : std::nullopt;
    }

    // The window's title as the X server holds it.
    std::string title() const
    {
        const ToolResult result =
            runTool( display(), "xdotool", { "getwindowname", std::to_string( window() ) }, TOOL_LIMIT );
        std::string text = result.status == 0 ? result.output : "xdotool getwindowname: " + result.errorOutput;
        while ( !text.empty() && text.back() == '\n' ) {
            text.pop_back();
        }
        return text;
    }

private:
    testing::AssertionResult launch( const Point& pointer )
    {
        const testing::AssertionResult started =
            ProgramWindow::start( { { "SDL_AUDIODRIVER", "disk" }, { "SDL_DISKAUDIOFILE", _capture.path() } } );
        if ( !started ) {
            return started;
        }
        // The X server puts the pointer in the middle of the screen, which may be anywhere on the menu.
        return movePointer( pointer );
    }

    TempDirectory _output;
    AudioCapture _capture;
    int32_t _sizeIndex{ 0 };
    Point _pointer{ 0, 0 };
};

class MainMenuWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string failure;
        _server = startXvfbServer( SCREEN_WIDTH, SCREEN_HEIGHT, &failure );
        ASSERT_NE( _server, nullptr ) << "Xvfb did not start: " << failure;
    }

    // The looks must differ where the test looks, or a frozen window would pass.
    static void expectDistinct( int32_t sizeIndex, const MenuLooks& first, const MenuLooks& second,
                                const Point& pointer )
    {
        EXPECT_GT(
            countDifferences( expectedMenuFrame( sizeIndex, first ), expectedMenuFrame( sizeIndex, second ), pointer ),
            100U )
            << describeLooks( first ) << " against " << describeLooks( second );
    }

    std::unique_ptr<XvfbServer> _server;
};
} // namespace

class FirstFrameTest : public MainMenuWindowTest, public testing::WithParamInterface<int32_t>
{};

TEST_P( FirstFrameTest, ShowsEveryButtonsNormalLookThenSigtermEndsWithStatusZero )
{
    const int32_t sizeIndex = GetParam();
    const Point away = awayFromButtons( sizeIndex );
    EXPECT_GT( countDifferences( expectedMenuFrame( sizeIndex, allNormal() ),
                                 tarnwick::getSprite( menuBackgroundId( sizeIndex ), 0 ), away ),
               100U );
    // The captions show, or a window without them would pass.
    EXPECT_GT( countDifferences( expectedMenuFrame( sizeIndex, allNormal() ),
                                 expectedLooksFrame( sizeIndex, allNormal() ), away ),
               500U );

    MenuWindow window( *_server );
    ASSERT_TRUE( window.start( sizeIndex, away ) );
    EXPECT_EQ( window.title(), "tarnwick engine, version: " TARNWICK_EXPECTED_VERSION );
    EXPECT_TRUE( window.waitForLooks( allNormal() ) );

    EXPECT_TRUE( window.endsWithStatusZero( ProgramWindow::Ending::SIGNAL ) );
}

INSTANTIATE_TEST_SUITE_P( MenuSizes, FirstFrameTest, testing::Range( 0, datakit::MENU_RESOLUTION_COUNT ),
                          []( const testing::TestParamInfo<int32_t>& paramInfo ) {
                              return "Size" + sizeName( paramInfo.param );
                          } );

class MenuScenarioWindowTest : public MainMenuWindowTest, public testing::WithParamInterface<MenuScenario>
{};

// xdotool's hand on the steps of the scenario, each followed by the looks and the clicks that must come of it; at
// the end the window is closed as a window manager would.
TEST_P( MenuScenarioWindowTest, LooksAndClicksFollowEachStepThenWindowCloseEndsWithStatusZero )
{
    const MenuScenario& scenario = GetParam();
    const Point away = awayFromButtons( scenario.sizeIndex );

    MenuWindow window( *_server );
    ASSERT_TRUE( window.start( scenario.sizeIndex, away ) );
    ASSERT_TRUE( window.waitForLooks( allNormal() ) );

    size_t clicks = 0;
    for ( const MenuStep& step : scenario.steps ) {
        SCOPED_TRACE( describeStep( step ) );
        const MenuLooks looks = stepLooks( scenario, step );
        const Point point = actionPoint( scenario, step.action, window.pointer() );
        // Every other look of the button must differ where the test looks, or a wrong look would pass.
        for ( const ButtonLook other : { ButtonLook::NORMAL, ButtonLook::HIGHLIGHTED, ButtonLook::PRESSED } ) {
            if ( other != step.look ) {
                expectDistinct( scenario.sizeIndex, looks, withLook( scenario.button, other ), point );
            }
        }
        switch ( step.action ) {
        case MenuAction::PRESS_LEFT:
            ASSERT_TRUE( window.pressLeft() );
            break;
        case MenuAction::RELEASE_LEFT:
            ASSERT_TRUE( window.releaseLeft() );
            break;
        default:
            ASSERT_TRUE( window.movePointer( point ) );
            break;
        }
        EXPECT_TRUE( window.waitForLooks( looks ) );
        clicks += step.isClick ? 1 : 0;
        EXPECT_EQ( window.clicksHeard(), clicks ) << window.describe();
    }

    EXPECT_TRUE( window.endsWithStatusZero( ProgramWindow::Ending::CLOSE ) );
}

INSTANTIATE_TEST_SUITE_P( Scenarios, MenuScenarioWindowTest, testing::ValuesIn( menuScenarios() ),
                          []( const testing::TestParamInfo<MenuScenario>& paramInfo ) {
                              return paramInfo.param.name;
                          } );

TEST( MainMenuResolutionTest, ResolutionWithoutMenuPicturesFallsBackToTheNearestMenuSize )
{
    // The screen's one mode is 1280 x 720, which is offered as it is, but the menu has no picture of that size:
    // the program takes 800 x 600, the only menu size offered on such a screen, and shows the menu.
    std::string failure;
    const std::unique_ptr<XvfbServer> server = startXvfbServer( 1280, 720, &failure );
    ASSERT_NE( server, nullptr ) << "Xvfb did not start: " << failure;

    constexpr int32_t sizeIndex = 0;
    ASSERT_EQ( sizeName( sizeIndex ), "800x600" );
    MenuWindow window( *server );
    ASSERT_TRUE( window.start( sizeIndex, awayFromButtons( sizeIndex ), "1280x720" ) );
    EXPECT_TRUE( window.waitForLooks( allNormal() ) );
    EXPECT_EQ( window.describe().find( "Consistency check failed" ), std::string::npos ) << window.describe();

    EXPECT_TRUE( window.endsWithStatusZero( ProgramWindow::Ending::SIGNAL ) );
}

TEST_F( MainMenuWindowTest, BlockedSettingsFolderIsReportedAndTheMenuStillShows )
{
    MenuWindow window( *_server );
    ASSERT_TRUE( window.startWithBlockedSettingsFolder( awayFromButtons( 0 ) ) );
    EXPECT_TRUE( window.waitForLooks( allNormal() ) );
    EXPECT_NE( window.standardError().find( "The settings folder " + window.settingsFolder() +
                                            " cannot be created or written to: settings, hotkeys and the log will "
                                            "not be saved.\n" ),
               std::string::npos )
        << window.describe();

    EXPECT_TRUE( window.endsWithStatusZero( ProgramWindow::Ending::SIGNAL ) );
}
