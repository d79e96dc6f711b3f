// The global hotkeys and the information overlay in the real program: xdotool presses the keys in a window on a
// private X server, and the settings file and the window's picture show the outcome. Every step polls with a
// generous limit.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/geometry.h"
#include "support/process.h"
#include "support/sample_data.h"
#include "support/temp_directory.h"
#include "support/x_tools.h"
#include "support/xvfb_server.h"

namespace
{
using namespace std::chrono_literals;

// The screen differs from the window's 800 x 600, so that full screen changes the picture.
constexpr int32_t SCREEN_WIDTH = 1024;
constexpr int32_t SCREEN_HEIGHT = 768;

constexpr auto TOOL_LIMIT = 60s;
constexpr auto STATE_LIMIT = 90s;
constexpr auto EXIT_LIMIT = 60s;

const char* const WINDOW_TITLE = "tarnwick engine, version: ";

std::unique_ptr<XvfbServer> startServer()
{
    for ( int attempt = 0; attempt < 3; ++attempt ) {
        auto server = std::make_unique<XvfbServer>();
        if ( server->start( SCREEN_WIDTH, SCREEN_HEIGHT ) ) {
            return server;
        }
    }
    return nullptr;
}

// One run of the program on the sample data in an 800 x 600 window.
class ProgramWindow
{
public:
    explicit ProgramWindow( const XvfbServer& server ) : _display( server.display() ) {}

    ~ProgramWindow()
    {
        if ( !_process.hasExited() ) {
            _process.sendSignal( SIGTERM );
            _process.waitForExit( EXIT_LIMIT );
        }
    }

    // Starts the program with the settings text and, when not empty, a hotkey file.
    testing::AssertionResult start( const std::string& settings, const std::string& hotkeys = "" )
    {
        std::string error;
        const std::string data = sampleDataDirectory( error );
        if ( data.empty() ) {
            return testing::AssertionFailure() << error;
        }
        std::filesystem::create_directories( _home.file( ".tarnwick" ) );
        writeTextFile( configFile( "tarnwick.cfg" ), settings );
        if ( !hotkeys.empty() ) {
            writeTextFile( configFile( "tarnwick.key" ), hotkeys );
        }

        const std::map<std::string, std::string> variables{ { "HOME", _home.path() },
                                                            { "TARNWICK_DATA", data },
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
            return testing::AssertionFailure() << "no window appeared; " << describe();
        }
        // The key callback is installed just before the hotkey file is written back in its own form.
        if ( !waitUntil(
                 [this]() {
                     return readTextFile( configFile( "tarnwick.key" ) ).rfind( "# tarnwick hotkey file", 0 ) == 0;
                 },
                 STATE_LIMIT ) ) {
            return testing::AssertionFailure() << "no hotkey file was written; " << describe();
        }
        return testing::AssertionSuccess();
    }

    // Presses the keys (xdotool's names, "ctrl+F4") with the window focused.
    testing::AssertionResult press( const std::string& keys )
    {
        const ToolResult focus =
            runTool( _display, "xdotool", { "windowfocus", "--sync", std::to_string( _window ) }, TOOL_LIMIT );
        const ToolResult key = runTool( _display, "xdotool", { "key", "--clearmodifiers", keys }, TOOL_LIMIT );
        if ( focus.status != 0 || key.status != 0 ) {
            return testing::AssertionFailure() << "xdotool: " << focus.errorOutput << key.errorOutput;
        }
        return testing::AssertionSuccess();
    }

    // Waits until the settings file holds the line.
    testing::AssertionResult waitForSetting( const std::string& line )
    {
        if ( waitUntil(
                 [&]() {
                     return ( "\n" + readTextFile( configFile( "tarnwick.cfg" ) ) ).find( "\n" + line + "\n" ) !=
                            std::string::npos;
                 },
                 STATE_LIMIT ) ) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "tarnwick.cfg does not say \"" << line
                                           << "\": " << readTextFile( configFile( "tarnwick.cfg" ) ) << describe();
    }

    // What the window shows now; nothing when it cannot be read.
    std::optional<Screenshot> screenshot() const { return takeWindowScreenshot( _display, _window, TOOL_LIMIT ); }

    // The menu once it is drawn: a picture of more than one colour that two screenshots in a row agree on.
    std::optional<Screenshot> settledScreenshot() const
    {
        std::optional<Screenshot> previous;
        std::optional<Screenshot> settled;
        waitUntil(
            [&]() {
                std::optional<Screenshot> shot = screenshot();
                if ( !shot || shot->pixels.empty() ) {
                    return false;
                }
                const uint32_t first = shot->pixels.front() & 0xFFFFFFu;
                const bool isDrawn = std::any_of( shot->pixels.begin(), shot->pixels.end(), [first]( uint32_t pixel ) {
                    return ( pixel & 0xFFFFFFu ) != first;
                } );
                if ( isDrawn && previous && previous->pixels == shot->pixels ) {
                    settled = std::move( shot );
                    return true;
                }
                previous = std::move( shot );
                return false;
            },
            STATE_LIMIT );
        return settled;
    }

    // Waits until the window shows the picture (the same pixels) or, with `same` false, a picture that differs
    // from it in most pixels. Without a window manager the X window keeps its size in full screen, but the
    // program then draws its frame for the whole screen, so that the window shows it enlarged.
    testing::AssertionResult waitForPicture( const Screenshot& picture, bool same )
    {
        size_t differences = 0;
        const size_t pixelCount = picture.pixels.size();
        if ( waitUntil(
                 [&]() {
                     const std::optional<Screenshot> shot = screenshot();
                     if ( !shot || shot->width != picture.width || shot->height != picture.height ) {
                         return false;
                     }
                     differences = 0;
                     for ( size_t i = 0; i < pixelCount; ++i ) {
                         differences += ( ( shot->pixels[i] ^ picture.pixels[i] ) & 0xFFFFFFu ) != 0 ? 1 : 0;
                     }
                     return same ? differences == 0 : differences > pixelCount / 2;
                 },
                 STATE_LIMIT ) ) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << ( same ? "the window does not show the windowed picture: "
                                                     : "the window still shows the windowed picture: " )
                                           << differences << " of " << pixelCount << " pixels differ;" << describe();
    }

    testing::AssertionResult endsWithStatusZero()
    {
        if ( !_process.sendSignal( SIGTERM ) ) {
            return testing::AssertionFailure() << "no SIGTERM";
        }
        const std::optional<int> status = _process.waitForExit( EXIT_LIMIT );
        if ( status != 0 ) {
            return testing::AssertionFailure()
                   << "exit status " << ( status ? std::to_string( *status ) : "none" ) << "; " << describe();
        }
        return testing::AssertionSuccess();
    }

    std::string configFile( const std::string& name ) const { return _home.file( ".tarnwick/" + name ); }

    std::string describe() const
    {
        return " program output: " + _process.standardError() + " log: " + readTextFile( configFile( "tarnwick.log" ) );
    }

private:
    std::string _display;
    TempDirectory _home;
    TempDirectory _output;
    ChildProcess _process;
    uint64_t _window{ 0 };
};

const std::string SETTINGS = "resolution = 800x600:800x600\nfullscreen = off\n";

class HotKeysWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        _server = startServer();
        ASSERT_NE( _server, nullptr ) << "Xvfb did not start";
    }

    std::unique_ptr<XvfbServer> _server;
};
} // namespace

TEST_F( HotKeysWindowTest, F4TogglesFullScreenAndSavesItButNotWithCtrl )
{
    ProgramWindow window( *_server );
    ASSERT_TRUE( window.start( SETTINGS ) );
    const std::optional<Screenshot> windowed = window.settledScreenshot();
    ASSERT_TRUE( windowed );
    ASSERT_EQ( windowed->width, 800 );

    ASSERT_TRUE( window.press( "F4" ) );
    EXPECT_TRUE( window.waitForSetting( "fullscreen = on" ) );
    EXPECT_TRUE( window.waitForPicture( *windowed, false ) );

    ASSERT_TRUE( window.press( "F4" ) );
    EXPECT_TRUE( window.waitForSetting( "fullscreen = off" ) );
    EXPECT_TRUE( window.waitForPicture( *windowed, true ) );

    // Keys are handled in order: once F10 has switched the text support mode on, Ctrl+F4 has been handled too.
    ASSERT_TRUE( window.press( "ctrl+F4" ) );
    ASSERT_TRUE( window.press( "F10" ) );
    EXPECT_TRUE( window.waitForSetting( "text support mode = on" ) );
    EXPECT_TRUE( window.waitForSetting( "fullscreen = off" ) );
    EXPECT_TRUE( window.waitForPicture( *windowed, true ) );

    // Shift does not stop the key.
    ASSERT_TRUE( window.press( "shift+F4" ) );
    EXPECT_TRUE( window.waitForSetting( "fullscreen = on" ) );
    EXPECT_TRUE( window.waitForPicture( *windowed, false ) );

    EXPECT_TRUE( window.endsWithStatusZero() );
}

TEST_F( HotKeysWindowTest, RebindingInTheHotkeyFileTakesEffect )
{
    ProgramWindow window( *_server );
    ASSERT_TRUE( window.start( SETTINGS, "# mine\nToggle Fullscreen = f6\n" ) );
    const std::string keys = readTextFile( window.configFile( "tarnwick.key" ) );
    EXPECT_NE( keys.find( "\ntoggle fullscreen = F6\n" ), std::string::npos ) << keys;
    EXPECT_EQ( keys.find( "# mine" ), std::string::npos ) << keys;
    const std::optional<Screenshot> windowed = window.settledScreenshot();
    ASSERT_TRUE( windowed );

    ASSERT_TRUE( window.press( "F4" ) );
    ASSERT_TRUE( window.press( "F10" ) );
    EXPECT_TRUE( window.waitForSetting( "text support mode = on" ) );
    EXPECT_TRUE( window.waitForSetting( "fullscreen = off" ) );
    EXPECT_TRUE( window.waitForPicture( *windowed, true ) );

    ASSERT_TRUE( window.press( "F6" ) );
    EXPECT_TRUE( window.waitForSetting( "fullscreen = on" ) );
    EXPECT_TRUE( window.waitForPicture( *windowed, false ) );

    EXPECT_TRUE( window.endsWithStatusZero() );
}

TEST_F( HotKeysWindowTest, SystemInfoShowsInTheCornerOnly )
{
    std::optional<Screenshot> plain;
    {
        ProgramWindow window( *_server );
        ASSERT_TRUE( window.start( SETTINGS + "system info = off\n" ) );
        plain = window.settledScreenshot();
        ASSERT_TRUE( plain );
        EXPECT_TRUE( window.endsWithStatusZero() );
    }

    ProgramWindow window( *_server );
    ASSERT_TRUE( window.start( SETTINGS + "system info = on\n" ) );
    const std::optional<Screenshot> withInfo = window.settledScreenshot();
    ASSERT_TRUE( withInfo );
    ASSERT_EQ( withInfo->pixels.size(), plain->pixels.size() );

    // The clock and the rate stand 26 pixels from the left edge, on the row 30 pixels above the bottom.
    const Rect corner{ 26, 600 - 40, 380, 40 };
    size_t inCorner = 0;
    size_t elsewhere = 0;
    for ( int32_t y = 0; y < withInfo->height; ++y ) {
        for ( int32_t x = 0; x < withInfo->width; ++x ) {
            if ( ( ( withInfo->at( x, y ) ^ plain->at( x, y ) ) & 0xFFFFFFu ) != 0 ) {
                ++( corner.contains( { x, y } ) ? inCorner : elsewhere );
            }
        }
    }
    EXPECT_GT( inCorner, 100u );
    EXPECT_EQ( elsewhere, 0u );

    EXPECT_TRUE( window.endsWithStatusZero() );
}
