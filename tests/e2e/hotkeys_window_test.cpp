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
#include "support/frame_comparison.h"
#include "support/process.h"
#include "support/program_window.h"
#include "support/temp_directory.h"
#include "support/xvfb_server.h"

namespace
{
using namespace std::chrono_literals;

// The screen differs from the window's 800 x 600, so that full screen changes the picture.
constexpr int32_t SCREEN_WIDTH = 1024;
constexpr int32_t SCREEN_HEIGHT = 768;

constexpr auto STATE_LIMIT = 90s;

// The program on the sample data in an 800 x 600 window, with its hotkeys pressed through the X server.
class HotkeyWindow : public ProgramWindow
{
public:
    using ProgramWindow::ProgramWindow;

    // Starts the program with the settings text and, when not empty, a hotkey file.
    testing::AssertionResult start( const std::string& settings, const std::string& hotkeys = "" )
    {
        writeConfigFile( "tarnwick.cfg", settings );
        if ( !hotkeys.empty() ) {
            writeConfigFile( "tarnwick.key", hotkeys );
        }
        const testing::AssertionResult started = ProgramWindow::start();
        if ( !started ) {
            return started;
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
    testing::AssertionResult press( const std::string& keys ) const
    {
        const testing::AssertionResult focus = xdotool( { "windowfocus", "--sync", std::to_string( window() ) } );
        if ( !focus ) {
            return focus;
        }
        return xdotool( { "key", "--clearmodifiers", keys } );
    }

    // Waits until the settings file holds the line.
    testing::AssertionResult waitForSetting( const std::string& line ) const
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

    // The menu once it is drawn: a picture of more than one colour that two screenshots in a row agree on.
    std::optional<Image> settledScreenshot() const
    {
        std::optional<Image> previous;
        std::optional<Image> settled;
        waitUntil(
            [&]() {
                std::optional<Image> shot = screenshot();
                if ( !shot || shot->empty() ) {
                    return false;
                }
                const uint32_t first = shot->pixels()[0];
                const bool isDrawn =
                    !compareFrames( *shot, filledImage( shot->width(), shot->height(), first ), { COLOUR_BITS, {} } )
                         .isNone();
                if ( isDrawn && previous && sameFrame( *previous, *shot ) ) {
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
    // from it: in size, as when the window manager makes the window cover the screen, or in most pixels.
    testing::AssertionResult waitForPicture( const Image& picture, bool same ) const
    {
        FrameDifference difference;
        const size_t pixelCount = static_cast<size_t>( picture.width() ) * picture.height();
        if ( waitUntil(
                 [&]() {
                     const std::optional<Image> shot = screenshot();
                     if ( !shot ) {
                         return false;
                     }
                     difference = compareFrames( *shot, picture, { COLOUR_BITS, {} } );
                     if ( !difference.isSameSize ) {
                         return !same;
                     }
                     return same ? difference.count == 0 : difference.count > pixelCount / 2;
                 },
                 STATE_LIMIT ) ) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << ( same ? "the window does not show the windowed picture: "
                                                     : "the window still shows the windowed picture: " )
                                           << difference.count << " of " << pixelCount << " pixels differ ("
                                           << difference.first << "); " << describe();
    }
};

const std::string SETTINGS = "resolution = 800x600:800x600\nfullscreen = off\n";

class HotKeysWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string failure;
        _server = startXvfbServer( SCREEN_WIDTH, SCREEN_HEIGHT, &failure );
        ASSERT_NE( _server, nullptr ) << "Xvfb did not start: " << failure;
    }

    std::unique_ptr<XvfbServer> _server;
};
} // namespace

TEST_F( HotKeysWindowTest, F4TogglesFullScreenAndSavesItButNotWithCtrl )
{
    HotkeyWindow window( *_server );
    ASSERT_TRUE( window.start( SETTINGS ) );
    const std::optional<Image> windowed = window.settledScreenshot();
    ASSERT_TRUE( windowed );
    ASSERT_EQ( windowed->width(), 800 );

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

    EXPECT_TRUE( window.endsWithStatusZero( ProgramWindow::Ending::SIGNAL ) );
}

TEST_F( HotKeysWindowTest, RebindingInTheHotkeyFileTakesEffect )
{
    HotkeyWindow window( *_server );
    ASSERT_TRUE( window.start( SETTINGS, "# mine\nToggle Fullscreen = f6\n" ) );
    const std::string keys = readTextFile( window.configFile( "tarnwick.key" ) );
    EXPECT_NE( keys.find( "\ntoggle fullscreen = F6\n" ), std::string::npos ) << keys;
    EXPECT_EQ( keys.find( "# mine" ), std::string::npos ) << keys;
    const std::optional<Image> windowed = window.settledScreenshot();
    ASSERT_TRUE( windowed );

    ASSERT_TRUE( window.press( "F4" ) );
    ASSERT_TRUE( window.press( "F10" ) );
    EXPECT_TRUE( window.waitForSetting( "text support mode = on" ) );
    EXPECT_TRUE( window.waitForSetting( "fullscreen = off" ) );
    EXPECT_TRUE( window.waitForPicture( *windowed, true ) );

    ASSERT_TRUE( window.press( "F6" ) );
    EXPECT_TRUE( window.waitForSetting( "fullscreen = on" ) );
    EXPECT_TRUE( window.waitForPicture( *windowed, false ) );

    EXPECT_TRUE( window.endsWithStatusZero( ProgramWindow::Ending::SIGNAL ) );
}

TEST_F( HotKeysWindowTest, SystemInfoShowsInTheCornerOnly )
{
    std::optional<Image> plain;
    {
        HotkeyWindow window( *_server );
        ASSERT_TRUE( window.start( SETTINGS + "system info = off\n" ) );
        plain = window.settledScreenshot();
        ASSERT_TRUE( plain );
        EXPECT_TRUE( window.endsWithStatusZero( ProgramWindow::Ending::SIGNAL ) );
    }

    HotkeyWindow window( *_server );
    ASSERT_TRUE( window.start( SETTINGS + "system info = on\n" ) );
    const std::optional<Image> withInfo = window.settledScreenshot();
    ASSERT_TRUE( withInfo );

    // The clock and the rate stand 26 pixels from the left edge, on the row 30 pixels above the bottom.
    const Rect corner{ 26, 600 - 40, 380, 40 };
    const FrameDifference everywhere = compareFrames( *withInfo, *plain, { COLOUR_BITS, {} } );
    const FrameDifference outsideCorner = compareFrames( *withInfo, *plain, { COLOUR_BITS, { corner } } );
    ASSERT_TRUE( everywhere.isSameSize ) << everywhere.first;
    const size_t inCorner = everywhere.count - outsideCorner.count;
    const size_t elsewhere = outsideCorner.count;
    EXPECT_GT( inCorner, 100u );
    EXPECT_EQ( elsewhere, 0u );

    EXPECT_TRUE( window.endsWithStatusZero( ProgramWindow::Ending::SIGNAL ) );
}
