// The real program in a real window: Xvfb as the X server, xdotool as the user's hand and ImageMagick's import as
// the eye. Every look is checked against the pictures of the kit's sample data, composed over the menu background.
// Nothing waits a fixed time: each step polls (screenshots, exit status) until its state appears or a generous
// limit passes, so a slow machine only makes the suite slower.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/menu_expectations.h"
#include "support/process.h"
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

constexpr auto TOOL_LIMIT = 60s;
constexpr auto LOOK_LIMIT = 90s;
constexpr auto EXIT_LIMIT = 60s;

const char* const WINDOW_TITLE = "tarnwick engine, version: ";

// The sample data, and the asset catalogue of this process opened on it for the expected pictures.
class SampleDataEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        std::string error;
        dataDirectory = sampleDataDirectory( error );
        ASSERT_FALSE( dataDirectory.empty() ) << error;
        setenv( "HOME", _home.path().c_str(), 1 );
        setenv( "TARNWICK_DATA", dataDirectory.c_str(), 1 );
        ASSERT_TRUE( tarnwick::openArchives() );
    }

    std::string dataDirectory;

private:
    TempDirectory _home;
};

SampleDataEnvironment* const environment =
    static_cast<SampleDataEnvironment*>( testing::AddGlobalTestEnvironment( new SampleDataEnvironment ) );

std::string sizeName( int32_t sizeIndex )
{
    const datakit::MenuResolution& size = datakit::MENU_RESOLUTIONS[sizeIndex];
    return std::to_string( size.width ) + "x" + std::to_string( size.height );
}

// Pixels that the check leaves out: the software cursor, painted at the pointer.
class IgnoredAreas
{
public:
    IgnoredAreas( int32_t /* sizeIndex */, const Point& pointer )
    {
        const Sprite& cursor = tarnwick::getSprite( tarnwick::ImageId::SAMPLE_CURSOR, 0 );
        _areas.push_back( { pointer.x, pointer.y, cursor.width(), cursor.height() } );
    }

    bool contains( int32_t x, int32_t y ) const
    {
        for ( const Rect& area : _areas ) {
            if ( area.contains( { x, y } ) ) {
                return true;
            }
        }
        return false;
    }

private:
    std::vector<Rect> _areas;
};

struct Comparison
{
    size_t differences{ 0 };
    std::string firstDifference;
};

// Colours only: the window has no alpha.
Comparison compare( const Screenshot& shot, const Image& expected, const IgnoredAreas& ignored )
{
    Comparison result;
    if ( shot.width != expected.width() || shot.height != expected.height() ) {
        result.differences = 1;
        result.firstDifference = "window of " + std::to_string( shot.width ) + "x" + std::to_string( shot.height );
        return result;
    }
    for ( int32_t y = 0; y < shot.height; ++y ) {
        for ( int32_t x = 0; x < shot.width; ++x ) {
            const uint32_t seen = shot.at( x, y ) & 0xFFFFFFu;
            const uint32_t wanted = pixelAt( expected, x, y ) & 0xFFFFFFu;
            if ( seen == wanted || ignored.contains( x, y ) ) {
                continue;
            }
            if ( result.differences++ == 0 ) {
                std::ostringstream text;
                text << "pixel " << x << ", " << y << " is " << std::hex << seen << " instead of " << wanted;
                result.firstDifference = text.str();
            }
        }
    }
    return result;
}

// Pixels in which two expected pictures differ outside the ignored areas.
size_t countDifferences( const Image& first, const Image& second, const IgnoredAreas& ignored )
{
    size_t count = 0;
    for ( int32_t y = 0; y < first.height(); ++y ) {
        for ( int32_t x = 0; x < first.width(); ++x ) {
            if ( ( ( pixelAt( first, x, y ) ^ pixelAt( second, x, y ) ) & 0xFFFFFFu ) != 0 &&
                 !ignored.contains( x, y ) ) {
                ++count;
            }
        }
    }
    return count;
}

std::string describeLooks( const MenuLooks& looks )
{
    std::string text;
    for ( size_t button = 0; button < looks.size(); ++button ) {
        const char* names[] = { "normal", "highlighted", "pressed" };
        text += std::string( datakit::MENU_BUTTON_LAYERS[button].caption ) + ": " +
                names[static_cast<int>( looks[button] )] + ( button + 1 < looks.size() ? ", " : "" );
    }
    return text;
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

// One run of the program on the sample data, in a window of the menu size, driven through the X server.
class MenuWindow
{
public:
    explicit MenuWindow( const XvfbServer& server ) : _display( server.display() ) {}

    // Starts the program with the menu of that size and puts the pointer at a place in its window. A configured
    // resolution, when given, is written to the configuration file instead of the menu size.
    testing::AssertionResult start( int32_t sizeIndex, const Point& pointer, const std::string& configuredSize = "" )
    {
        _sizeIndex = sizeIndex;
        const std::string size = configuredSize.empty() ? sizeName( sizeIndex ) : configuredSize;
        const std::string configDirectory = _home.file( ".tarnwick" );
        std::error_code error;
        if ( !std::filesystem::create_directories( configDirectory, error ) ) {
            return testing::AssertionFailure() << "cannot create " << configDirectory << ": " << error.message();
        }
        writeTextFile( configDirectory + "/tarnwick.cfg", "resolution = " + size + ":" + size + "\n" );

        // In a sanitizer build the leak check stays off in the program: the X, D-Bus and GL libraries of a real
        // window keep allocations until exit, and the report would turn the exit status into 1. Elsewhere the
        // variable means nothing.
        const std::map<std::string, std::string> variables{ { "HOME", _home.path() },
                                                            { "TARNWICK_DATA", environment->dataDirectory },
                                                            { "DISPLAY", _display },
                                                            { "SDL_AUDIODRIVER", "dummy" },
                                                            { "LSAN_OPTIONS", "detect_leaks=0" } };
        if ( !_process.start( TARNWICK_BINARY, {}, variables, { "SDL_VIDEODRIVER", "APPDATA" }, _output.path() ) ) {
            return testing::AssertionFailure() << "cannot start " << TARNWICK_BINARY;
        }

        const ToolResult search =
            runTool( _display, "xdotool", { "search", "--sync", "--name", WINDOW_TITLE }, TOOL_LIMIT );
        std::istringstream windows( search.output );
        if ( search.status != 0 || !( windows >> _window ) ) {
            return testing::AssertionFailure()
                   << "no window titled \"" << WINDOW_TITLE << "\" appeared; " << describeProgram();
        }
        // The X server puts the pointer in the middle of the screen, which may be anywhere on the menu.
        return movePointer( pointer );
    }

    // Moves the pointer to a place in the window and checks that it got there: a window that the X server has
    // not placed yet gets the move again.
    testing::AssertionResult movePointer( const Point& position )
    {
        std::string problem;
        const bool isThere = waitUntil(
            [&]() {
                const ToolResult move = runTool( _display, "xdotool",
                                                 { "mousemove", "--window", std::to_string( _window ),
                                                   std::to_string( position.x ), std::to_string( position.y ) },
                                                 TOOL_LIMIT );
                const ToolResult geometry = runTool(
                    _display, "xdotool", { "getwindowgeometry", "--shell", std::to_string( _window ) }, TOOL_LIMIT );
                const ToolResult location =
                    runTool( _display, "xdotool", { "getmouselocation", "--shell" }, TOOL_LIMIT );
                if ( move.status != 0 || geometry.status != 0 || location.status != 0 ) {
                    problem = "xdotool failed: " + move.errorOutput + geometry.errorOutput + location.errorOutput;
                    return false;
                }
                const std::map<std::string, int64_t> window = readShellValues( geometry.output );
                const std::map<std::string, int64_t> pointer = readShellValues( location.output );
                const int64_t wantedX = value( window, "X" ) + position.x;
                const int64_t wantedY = value( window, "Y" ) + position.y;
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

    testing::AssertionResult pressLeft() { return useButton( "mousedown" ); }
    testing::AssertionResult releaseLeft() { return useButton( "mouseup" ); }

    // Takes screenshots until the window shows the looks with their captions (outside the cursor).
    testing::AssertionResult waitForLooks( const MenuLooks& looks )
    {
        const Image expected = expectedMenuFrame( _sizeIndex, looks );
        const IgnoredAreas ignored( _sizeIndex, _pointer );
        Comparison last{ 1, "no screenshot could be taken" };
        const bool isShown = waitUntil(
            [&]() {
                const std::optional<Screenshot> shot = takeWindowScreenshot( _display, _window, TOOL_LIMIT );
                if ( shot ) {
                    last = compare( *shot, expected, ignored );
                }
                return shot && last.differences == 0;
            },
            LOOK_LIMIT );
        if ( isShown ) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure()
               << "the window does not show " << describeLooks( looks ) << ": " << last.differences
               << " pixels differ, first " << last.firstDifference << "; " << describeProgram();
    }

    // The window's title as the X server holds it.
    std::string title() const
    {
        const ToolResult result =
            runTool( _display, "xdotool", { "getwindowname", std::to_string( _window ) }, TOOL_LIMIT );
        std::string text = result.status == 0 ? result.output : "xdotool getwindowname: " + result.errorOutput;
        while ( !text.empty() && text.back() == '\n' ) {
            text.pop_back();
        }
        return text;
    }

    bool terminate() const { return _process.sendSignal( SIGTERM ); }
    bool close() const { return requestWindowClose( _display, _window ); }

    std::optional<int> waitForExit() { return _process.waitForExit( EXIT_LIMIT ); }
    bool hasExited() const { return _process.hasExited(); }

    std::string describeProgram() const
    {
        return "program output: " + _process.standardError() +
               " log: " + readTextFile( _home.file( ".tarnwick/tarnwick.log" ) );
    }

    int32_t sizeIndex() const { return _sizeIndex; }

private:
    testing::AssertionResult useButton( const char* command )
    {
        const ToolResult result = runTool( _display, "xdotool", { command, "1" }, TOOL_LIMIT );
        if ( result.status != 0 ) {
            return testing::AssertionFailure() << "xdotool " << command << ": " << result.errorOutput;
        }
        return testing::AssertionSuccess();
    }

    std::string _display;
    TempDirectory _home;
    TempDirectory _output;
    ChildProcess _process;
    uint64_t _window{ 0 };
    int32_t _sizeIndex{ 0 };
    Point _pointer{ 0, 0 };
};

// Where no button is: the bottom-left corner of the frame.
Point awayFromButtons( int32_t sizeIndex )
{
    const Point point{ 8, datakit::MENU_RESOLUTIONS[sizeIndex].height - 40 };
    for ( int32_t button = 0; button < datakit::MENU_BUTTON_COUNT; ++button ) {
        EXPECT_FALSE( buttonReach( sizeIndex, button ).contains( point ) );
    }
    return point;
}

// A server that does not come up on a busy machine gets a second and a third chance.
std::unique_ptr<XvfbServer> startServer( int32_t width, int32_t height )
{
    for ( int attempt = 0; attempt < 3; ++attempt ) {
        auto server = std::make_unique<XvfbServer>();
        if ( server->start( width, height ) ) {
            return server;
        }
    }
    return nullptr;
}

class MainMenuWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        _server = startServer( SCREEN_WIDTH, SCREEN_HEIGHT );
        ASSERT_NE( _server, nullptr ) << "Xvfb did not start";
    }

    // The looks must differ where the test looks, or a frozen window would pass.
    static void expectDistinct( int32_t sizeIndex, const MenuLooks& first, const MenuLooks& second,
                                const Point& pointer )
    {
        EXPECT_GT( countDifferences( expectedMenuFrame( sizeIndex, first ), expectedMenuFrame( sizeIndex, second ),
                                     IgnoredAreas( sizeIndex, pointer ) ),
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
                                 tarnwick::getSprite( menuBackgroundId( sizeIndex ), 0 ),
                                 IgnoredAreas( sizeIndex, away ) ),
               100U );
    // The captions show, or a window without them would pass.
    EXPECT_GT( countDifferences( expectedMenuFrame( sizeIndex, allNormal() ),
                                 expectedLooksFrame( sizeIndex, allNormal() ), IgnoredAreas( sizeIndex, away ) ),
               500U );

    MenuWindow window( *_server );
    ASSERT_TRUE( window.start( sizeIndex, away ) );
    EXPECT_TRUE( window.waitForLooks( allNormal() ) );

    ASSERT_TRUE( window.terminate() );
    EXPECT_EQ( window.waitForExit(), 0 ) << window.describeProgram();
}

INSTANTIATE_TEST_SUITE_P( MenuSizes, FirstFrameTest, testing::Range( 0, datakit::MENU_RESOLUTION_COUNT ),
                          []( const testing::TestParamInfo<int32_t>& info ) {
                              return "Size" + sizeName( info.param );
                          } );

TEST_F( MainMenuWindowTest, HoverOnAndOffThenWindowCloseEndsWithStatusZero )
{
    constexpr int32_t sizeIndex = 0;
    constexpr int32_t button = 2; // "New Game"
    const Point centre = buttonCentre( sizeIndex, button );
    const Point away = awayFromButtons( sizeIndex );
    const MenuLooks highlighted = withLook( button, ButtonLook::HIGHLIGHTED );
    expectDistinct( sizeIndex, allNormal(), highlighted, centre );
    expectDistinct( sizeIndex, allNormal(), highlighted, away );

    MenuWindow window( *_server );
    ASSERT_TRUE( window.start( sizeIndex, away ) );
    EXPECT_EQ( window.title(), "tarnwick engine, version: 0.0.1" );
    ASSERT_TRUE( window.waitForLooks( allNormal() ) );

    ASSERT_TRUE( window.movePointer( centre ) );
    EXPECT_TRUE( window.waitForLooks( highlighted ) );
    ASSERT_TRUE( window.movePointer( away ) );
    EXPECT_TRUE( window.waitForLooks( allNormal() ) );

    ASSERT_TRUE( window.close() );
    EXPECT_EQ( window.waitForExit(), 0 ) << window.describeProgram();
}

TEST_F( MainMenuWindowTest, PressDragOffDragBackAndRelease )
{
    constexpr int32_t sizeIndex = 1;
    constexpr int32_t button = 3; // "Options"
    const Point centre = buttonCentre( sizeIndex, button );
    const Point away = awayFromButtons( sizeIndex );
    const MenuLooks highlighted = withLook( button, ButtonLook::HIGHLIGHTED );
    const MenuLooks pressed = withLook( button, ButtonLook::PRESSED );
    expectDistinct( sizeIndex, highlighted, pressed, centre );
    expectDistinct( sizeIndex, pressed, allNormal(), away );
    expectDistinct( sizeIndex, allNormal(), pressed, centre );

    MenuWindow window( *_server );
    ASSERT_TRUE( window.start( sizeIndex, away ) );
    ASSERT_TRUE( window.waitForLooks( allNormal() ) );

    ASSERT_TRUE( window.movePointer( centre ) );
    ASSERT_TRUE( window.waitForLooks( highlighted ) );
    ASSERT_TRUE( window.pressLeft() );
    EXPECT_TRUE( window.waitForLooks( pressed ) );
    // Held and dragged off: the normal look; dragged back: pressed again.
    ASSERT_TRUE( window.movePointer( away ) );
    EXPECT_TRUE( window.waitForLooks( allNormal() ) );
    ASSERT_TRUE( window.movePointer( centre ) );
    EXPECT_TRUE( window.waitForLooks( pressed ) );
    ASSERT_TRUE( window.releaseLeft() );
    EXPECT_TRUE( window.waitForLooks( highlighted ) );

    ASSERT_TRUE( window.terminate() );
    EXPECT_EQ( window.waitForExit(), 0 ) << window.describeProgram();
}

TEST_F( MainMenuWindowTest, PressOutsideReleasedOverAButtonOnlyHighlightsIt )
{
    constexpr int32_t sizeIndex = 2;
    constexpr int32_t button = 4; // "Quit"
    const Point centre = buttonCentre( sizeIndex, button );
    const Point away = awayFromButtons( sizeIndex );
    const MenuLooks highlighted = withLook( button, ButtonLook::HIGHLIGHTED );
    expectDistinct( sizeIndex, highlighted, withLook( button, ButtonLook::PRESSED ), centre );

    MenuWindow window( *_server );
    ASSERT_TRUE( window.start( sizeIndex, away ) );
    ASSERT_TRUE( window.waitForLooks( allNormal() ) );

    ASSERT_TRUE( window.pressLeft() );
    ASSERT_TRUE( window.movePointer( centre ) );
    EXPECT_TRUE( window.waitForLooks( highlighted ) );
    ASSERT_TRUE( window.releaseLeft() );
    EXPECT_TRUE( window.waitForLooks( highlighted ) );
    ASSERT_TRUE( window.movePointer( away ) );
    EXPECT_TRUE( window.waitForLooks( allNormal() ) );

    ASSERT_TRUE( window.close() );
    EXPECT_EQ( window.waitForExit(), 0 ) << window.describeProgram();
}

TEST( MainMenuResolutionTest, ResolutionWithoutMenuPicturesFallsBackToTheNearestMenuSize )
{
    // The screen's one mode is 1280 x 720, which is offered as it is, but the menu has no picture of that size:
    // the program takes 800 x 600, the only menu size offered on such a screen, and shows the menu.
    const std::unique_ptr<XvfbServer> server = startServer( 1280, 720 );
    ASSERT_NE( server, nullptr ) << "Xvfb did not start";

    constexpr int32_t sizeIndex = 0;
    ASSERT_EQ( sizeName( sizeIndex ), "800x600" );
    MenuWindow window( *server );
    ASSERT_TRUE( window.start( sizeIndex, awayFromButtons( sizeIndex ), "1280x720" ) );
    EXPECT_TRUE( window.waitForLooks( allNormal() ) );
    EXPECT_EQ( window.describeProgram().find( "Consistency check failed" ), std::string::npos )
        << window.describeProgram();

    ASSERT_TRUE( window.terminate() );
    EXPECT_EQ( window.waitForExit(), 0 ) << window.describeProgram();
}
