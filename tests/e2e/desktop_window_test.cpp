// The real program on a desktop: Xvfb with openbox as the window manager, xdotool as the user's hand. Full screen
// must really cover the screen and F4 must bring the window back to its size and place; a close request through the
// window manager and the signals SIGTERM and SIGINT end the program as its window's close does; and faults while it
// runs (its archive damaged or deleted, its settings folder unwritable, a full disk, the X server gone) leave the
// stated outcome. Every step polls with a generous limit, so a slow machine only makes the tests slower.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/audio_capture.h"
#include "support/file_bytes.h"
#include "support/frame_comparison.h"
#include "support/menu_expectations.h"
#include "support/process.h"
#include "support/program_run.h"
#include "support/program_window.h"
#include "support/sample_data.h"
#include "support/temp_directory.h"
#include "support/x_tools.h"
#include "support/xvfb_server.h"
#include "tarnwick/game/game_assets.h"

namespace
{
using namespace std::chrono_literals;

constexpr int32_t SIZE_INDEX = 0; // the 800 x 600 menu
constexpr auto STATE_LIMIT = 90s;

// The asset catalogue of this process on the sample data, for the expected pictures.
[[maybe_unused]] testing::Environment* const sampleData =
    testing::AddGlobalTestEnvironment( new SampleDataEnvironment );

Point awayFromButtons()
{
    return { 8, datakit::MENU_RESOLUTIONS[SIZE_INDEX].height - 40 };
}

// Where SDL's logical size puts the frame in a window: scaled by the smaller ratio and centred.
struct Placement
{
    double scale{ 1 };
    double x{ 0 };
    double y{ 0 };
};

Placement placeFrame( int32_t windowWidth, int32_t windowHeight, int32_t frameWidth, int32_t frameHeight )
{
    const double scale =
        std::min( static_cast<double>( windowWidth ) / frameWidth, static_cast<double>( windowHeight ) / frameHeight );
    return { scale, ( windowWidth - frameWidth * scale ) / 2, ( windowHeight - frameHeight * scale ) / 2 };
}

// Whether the window shows the frame, scaled as SDL scales it: each sampled window pixel must lie, channel by
// channel, within the colours of the frame pixels around the point it shows (nearest and linear filtering both give
// a colour in that range). Window pixels that show the ignored area (the software cursor) are left out. Unscaled,
// every pixel is compared exactly.
testing::AssertionResult showsFrame( const Image& shot, const Image& frame, const Rect& ignored )
{
    if ( shot.width() == frame.width() && shot.height() == frame.height() ) {
        return sameFrame( shot, frame, { COLOUR_BITS, { ignored } } );
    }
    const Placement placement = placeFrame( shot.width(), shot.height(), frame.width(), frame.height() );
    constexpr int32_t STEP = 3;
    constexpr int32_t TOLERANCE = 2;
    size_t compared = 0;
    for ( int32_t shotY = 0; shotY < shot.height(); shotY += STEP ) {
        for ( int32_t shotX = 0; shotX < shot.width(); shotX += STEP ) {
            const double frameX = ( shotX + 0.5 - placement.x ) / placement.scale - 0.5;
            const double frameY = ( shotY + 0.5 - placement.y ) / placement.scale - 0.5;
            const int32_t left = static_cast<int32_t>( std::floor( frameX ) ) - 1;
            const int32_t top = static_cast<int32_t>( std::floor( frameY ) ) - 1;
            if ( left < 0 || top < 0 || left + 3 >= frame.width() || top + 3 >= frame.height() ) {
                continue;
            }
            if ( left + 3 >= ignored.x && left < ignored.x + ignored.width && top + 3 >= ignored.y &&
                 top < ignored.y + ignored.height ) {
                continue;
            }
            const uint32_t shown = pixelAt( shot, shotX, shotY );
            for ( int32_t shift = 0; shift < 24; shift += 8 ) {
                int32_t low = 255;
                int32_t high = 0;
                for ( int32_t y = top; y <= top + 3; ++y ) {
                    for ( int32_t x = left; x <= left + 3; ++x ) {
                        const int32_t channel = static_cast<int32_t>( ( pixelAt( frame, x, y ) >> shift ) & 0xFF );
                        low = std::min( low, channel );
                        high = std::max( high, channel );
                    }
                }
                const int32_t value = static_cast<int32_t>( ( shown >> shift ) & 0xFF );
                if ( value < low - TOLERANCE || value > high + TOLERANCE ) {
                    return testing::AssertionFailure()
                           << "the window shows " << value << " in bits " << shift << " at " << shotX << ", " << shotY
                           << " of " << shot.width() << " x " << shot.height() << ", where the frame has " << low
                           << " to " << high << " around " << frameX << ", " << frameY;
                }
            }
            ++compared;
        }
    }
    if ( compared < 1000 ) {
        return testing::AssertionFailure() << "only " << compared << " pixels could be compared";
    }
    return testing::AssertionSuccess();
}

// The program on the sample data (or a copy of it) under the window manager, with its sound written to a file.
class DesktopWindow : public ProgramWindow
{
public:
    explicit DesktopWindow( const XvfbServer& server )
        : ProgramWindow( server ), _capture( _output.file( "sound.raw" ) )
    {}

    testing::AssertionResult start( const std::string& settings, const std::map<std::string, std::string>& extra = {} )
    {
        writeConfigFile( "tarnwick.cfg", settings );
        std::map<std::string, std::string> variables{ { "SDL_AUDIODRIVER", "disk" },
                                                      { "SDL_DISKAUDIOFILE", _capture.path() } };
        variables.insert( extra.begin(), extra.end() );
        const testing::AssertionResult started = ProgramWindow::start( variables );
        if ( !started ) {
            return started;
        }
        // The hotkey file is written back just after the key callback is installed: from then on keys count.
        if ( !waitUntil(
                 [this]() {
                     return readTextFile( configFile( "tarnwick.key" ) ).rfind( "# tarnwick hotkey file", 0 ) == 0;
                 },
                 STATE_LIMIT ) ) {
            return testing::AssertionFailure() << "no hotkey file was written; " << describe();
        }
        findWindowAgain();
        return testing::AssertionSuccess();
    }

    std::optional<WindowGeometry> geometry() const { return readWindowGeometry( display(), window() ); }

    testing::AssertionResult waitForGeometry( const WindowGeometry& wanted ) const
    {
        std::optional<WindowGeometry> current;
        if ( waitUntil(
                 [&]() {
                     current = geometry();
                     return current && *current == wanted;
                 },
                 STATE_LIMIT ) ) {
            return testing::AssertionSuccess();
        }
        testing::AssertionResult failure = testing::AssertionFailure();
        failure << "the window is not at " << wanted.x << ", " << wanted.y << " of " << wanted.width << " x "
                << wanted.height;
        if ( current ) {
            failure << " but at " << current->x << ", " << current->y << " of " << current->width << " x "
                    << current->height;
        }
        return failure << "; " << describe();
    }

    testing::AssertionResult press( const std::string& keys ) const
    {
        const testing::AssertionResult focus = xdotool( { "windowactivate", "--sync", std::to_string( window() ) } );
        if ( !focus ) {
            return focus;
        }
        return xdotool( { "key", "--clearmodifiers", keys } );
    }

    // Puts the pointer over a frame pixel, wherever the frame is shown in the window now.
    testing::AssertionResult pointAt( const Point& framePoint ) const
    {
        const std::optional<WindowGeometry> now = geometry();
        if ( !now ) {
            return testing::AssertionFailure() << "the window cannot be read";
        }
        const datakit::MenuResolution& size = datakit::MENU_RESOLUTIONS[SIZE_INDEX];
        const Placement placement = placeFrame( now->width, now->height, size.width, size.height );
        const int32_t x = static_cast<int32_t>( placement.x + framePoint.x * placement.scale );
        const int32_t y = static_cast<int32_t>( placement.y + framePoint.y * placement.scale );
        return xdotool( { "mousemove", "--sync", "--window", std::to_string( window() ), std::to_string( x ),
                          std::to_string( y ) } );
    }

    // The window shows the menu with all buttons normal, the pointer (and so the cursor) resting at `pointer`.
    testing::AssertionResult showsMenu( const Point& pointer = awayFromButtons() ) const
    {
        const Image expected = expectedMenuFrame( SIZE_INDEX, allNormal() );
        const Sprite& cursor = tarnwick::getSprite( tarnwick::ImageId::SAMPLE_CURSOR, 0 );
        const Rect ignored{ pointer.x - 2, pointer.y - 2, cursor.width() + 4, cursor.height() + 4 };
        testing::AssertionResult shown = testing::AssertionFailure() << "no screenshot";
        // Right after a switch to or from full screen, the window manager may still be settling the window when
        // the pointer is moved; the cursor then stays where SDL placed that motion until the pointer moves again. So
        // while the frame does not match, the pointer is moved off and back now and then.
        constexpr int REPOINT_EVERY = 10;
        int mismatches = 0;
        if ( waitUntil(
                 [&]() {
                     const std::optional<Image> shot = screenshot();
                     if ( !shot ) {
                         return false;
                     }
                     shown = showsFrame( *shot, expected, ignored );
                     if ( !shown && ++mismatches % REPOINT_EVERY == 0 ) {
                         static_cast<void>( pointAt( { pointer.x + 4, pointer.y } ) );
                         static_cast<void>( pointAt( pointer ) );
                     }
                     return static_cast<bool>( shown );
                 },
                 STATE_LIMIT ) ) {
            return shown;
        }
        return shown << "; " << describe();
    }

    // Clicks the button and tells whether its click sounded: the capture is listened to from just before the
    // release until the click would have ended and a pause followed.
    std::optional<bool> clickSounds( int32_t button )
    {
        const Point centre = buttonCentre( SIZE_INDEX, button );
        if ( !xdotool( { "mousemove", "--sync", "--window", std::to_string( window() ), std::to_string( centre.x ),
                         std::to_string( centre.y ) } ) ||
             !xdotool( { "mousedown", "1" } ) ) {
            return std::nullopt;
        }
        const size_t before = _capture.frames();
        if ( !xdotool( { "mouseup", "1" } ) ) {
            return std::nullopt;
        }
        const size_t settled = _capture.frames() + DEVICE_LAG_FRAMES + framesOf( 0.1 ) + framesOf( 0.3 );
        if ( !_capture.waitForFrames( settled, STATE_LIMIT ) ) {
            return std::nullopt;
        }
        const size_t from = before > DEVICE_LAG_FRAMES ? before - DEVICE_LAG_FRAMES : 0;
        return !findBursts( _capture.left( from, _capture.frames() ), QUIET / 2, framesOf( 0.05 ) ).empty();
    }

    std::string settings() const { return readTextFile( configFile( "tarnwick.cfg" ) ); }

private:
    TempDirectory _output;
    AudioCapture _capture;
};

bool hasLine( const std::string& text, const std::string& line )
{
    return ( "\n" + text ).find( "\n" + line + "\n" ) != std::string::npos;
}

size_t countErrorLines( const std::string& log )
{
    size_t count = 0;
    for ( size_t at = log.find( "[ERROR]" ); at != std::string::npos; at = log.find( "[ERROR]", at + 1 ) ) {
        ++count;
    }
    return count;
}

class DesktopWindowTest : public testing::Test
{
protected:
    void startServer( int32_t width, int32_t height )
    {
        std::string failure;
        _server = startXvfbServer( width, height, &failure );
        ASSERT_NE( _server, nullptr ) << "Xvfb with openbox did not start: " << failure;
    }

    std::unique_ptr<XvfbServer> _server;
};

struct FullScreenCase
{
    const char* name;
    const char* settings;
    int32_t screenWidth;
    int32_t screenHeight;
};

const FullScreenCase FULL_SCREEN_CASES[] = {
    { "linear scaling", "resolution = 800x600:800x600\nscreen scaling type = linear\n", 1024, 768 },
    { "nearest scaling", "resolution = 800x600:800x600\nscreen scaling type = nearest\n", 1024, 768 },
    { "a window that scales the game up", "resolution = 800x600:1024x768\nscreen scaling type = linear\n", 1280, 1024 },
};
} // namespace

TEST_F( DesktopWindowTest, FullScreenCoversTheScreenAndF4BringsTheWindowBackThenTheWindowManagerClosesIt )
{
    for ( const FullScreenCase& test : FULL_SCREEN_CASES ) {
        SCOPED_TRACE( test.name );
        ASSERT_NO_FATAL_FAILURE( startServer( test.screenWidth, test.screenHeight ) );
        DesktopWindow window( *_server );
        ASSERT_TRUE( window.start( std::string( test.settings ) + "fullscreen = off\nmusic volume = 0\n"
                                                                  "sound volume = 3\n" ) );
        ASSERT_TRUE( window.pointAt( awayFromButtons() ) );
        EXPECT_TRUE( window.showsMenu() );
        const std::optional<WindowGeometry> windowed = window.geometry();
        ASSERT_TRUE( windowed );
        EXPECT_LT( windowed->width, test.screenWidth );

        ASSERT_TRUE( window.press( "F4" ) );
        EXPECT_TRUE( window.waitForGeometry( { 0, 0, test.screenWidth, test.screenHeight } ) );
        ASSERT_TRUE( window.pointAt( awayFromButtons() ) );
        EXPECT_TRUE( window.showsMenu() );
        EXPECT_TRUE( waitUntil( [&]() { return hasLine( window.settings(), "fullscreen = on" ); }, STATE_LIMIT ) );

        ASSERT_TRUE( window.press( "F4" ) );
        EXPECT_TRUE( window.waitForGeometry( *windowed ) );
        ASSERT_TRUE( window.pointAt( awayFromButtons() ) );
        EXPECT_TRUE( window.showsMenu() );
        EXPECT_TRUE( waitUntil( [&]() { return hasLine( window.settings(), "fullscreen = off" ); }, STATE_LIMIT ) );

        EXPECT_TRUE( window.endsWithStatusZero( ProgramWindow::Ending::WINDOW_MANAGER_CLOSE ) );
        const std::string kept = window.settings();
        EXPECT_TRUE( hasLine( kept, "fullscreen = off" ) ) << kept;
        EXPECT_TRUE( hasLine( kept, "sound volume = 3" ) ) << kept;
        EXPECT_EQ( countErrorLines( window.log() ), 0U ) << window.log();
        _server.reset();
    }
}

TEST_F( DesktopWindowTest, SignalsEndTheProgramAsItsWindowsCloseDoes )
{
    ASSERT_NO_FATAL_FAILURE( startServer( 1024, 768 ) );
    for ( const int signalNumber : { SIGTERM, SIGINT } ) {
        SCOPED_TRACE( signalNumber );
        DesktopWindow window( *_server );
        ASSERT_TRUE( window.start( "resolution = 800x600:800x600\nfullscreen = off\nmusic volume = 4\n" ) );
        ASSERT_TRUE( window.press( "F4" ) );
        ASSERT_TRUE( waitUntil( [&]() { return hasLine( window.settings(), "fullscreen = on" ); }, STATE_LIMIT ) );
        const std::string before = window.settings();

        ASSERT_TRUE( waitUntil( [&]() { return window.catchesSignal( signalNumber ); }, STATE_LIMIT ) );
        ASSERT_TRUE( window.sendSignal( signalNumber ) );
        const std::optional<int> status = window.waitForExit();
        EXPECT_EQ( status, 0 ) << window.describe();
        EXPECT_EQ( window.settings(), before );
        EXPECT_EQ( countErrorLines( window.log() ), 0U ) << window.log();
    }
}

TEST_F( DesktopWindowTest, LossOfTheXServerEndsTheProgramAtOnceWithAnError )
{
    ASSERT_NO_FATAL_FAILURE( startServer( 1024, 768 ) );
    DesktopWindow window( *_server );
    ASSERT_TRUE( window.start( "resolution = 800x600:800x600\nfullscreen = off\n" ) );
    ASSERT_TRUE( window.pointAt( awayFromButtons() ) );
    ASSERT_TRUE( window.showsMenu() );

    const auto lost = std::chrono::steady_clock::now();
    _server->kill();
    // Ending takes well under a second; the limit only tells a hang or a spin from a slow machine.
    const bool hasEnded = waitUntil( [&]() { return !window.isRunning(); }, 20s );
    const double seconds = std::chrono::duration<double>( std::chrono::steady_clock::now() - lost ).count();
    ASSERT_TRUE( hasEnded ) << "the program still runs " << seconds << " s after the X server went away";
    std::printf( "the program ended %.3f s after the X server went away\n", seconds );
    const std::optional<int> status = window.waitForExit();
    ASSERT_TRUE( status ) << "the program died from a signal; " << window.describe();
    EXPECT_NE( *status, 0 );
    EXPECT_NE( window.log().find( "[ERROR]\tSDL_main:  The program was ended by a library while it ran" ),
               std::string::npos )
        << window.log();
}

namespace
{
enum class SaveFault
{
    READ_ONLY_FOLDER,
    FILE_SIZE_LIMIT
};

struct SaveFaultCase
{
    const char* name;
    SaveFault fault;
};

const SaveFaultCase SAVE_FAULT_CASES[] = {
    { "read-only settings folder", SaveFault::READ_ONLY_FOLDER },
    { "disk full: a file-size limit below the settings file's size", SaveFault::FILE_SIZE_LIMIT },
};
} // namespace

TEST_F( DesktopWindowTest, SettingsThatCannotBeSavedKeepTheOldFilesAndTheGameGoesOn )
{
    ASSERT_NO_FATAL_FAILURE( startServer( 1024, 768 ) );
    for ( const SaveFaultCase& test : SAVE_FAULT_CASES ) {
        SCOPED_TRACE( test.name );
        DesktopWindow window( *_server );
        ASSERT_TRUE( window.start( "resolution = 800x600:800x600\nfullscreen = off\nsound volume = 2\n" ) );
        const std::string settings = window.settings();
        const std::string hotkeys = readTextFile( window.configFile( "tarnwick.key" ) );
        ASSERT_FALSE( settings.empty() );
        ASSERT_FALSE( hotkeys.empty() );
        const std::optional<WindowGeometry> windowed = window.geometry();
        ASSERT_TRUE( windowed );

        if ( test.fault == SaveFault::READ_ONLY_FOLDER ) {
            // Permission bits do not bind root: a directory (not empty, so that it cannot be removed) where the
            // save writes its new file refuses it alike.
            if ( geteuid() == 0 ) {
                std::filesystem::create_directory( window.configFile( "tarnwick.cfg.tmp" ) );
                writeTextFile( window.configFile( "tarnwick.cfg.tmp/keep" ), "" );
            }
            ASSERT_EQ( chmod( window.settingsFolder().c_str(), 0555 ), 0 );
        } else {
            const ProgramResult limited =
                runProgram( "prlimit", { "--pid", std::to_string( window.pid() ), "--fsize=512:512" }, {}, 60s );
            ASSERT_EQ( limited.status, 0 ) << limited.errorOutput;
        }

        ASSERT_TRUE( window.press( "F4" ) );
        // The change holds for this run: the window covers the screen.
        EXPECT_TRUE( window.waitForGeometry( { 0, 0, 1024, 768 } ) );
        EXPECT_TRUE( waitUntil(
            [&]() { return window.standardError().find( "The settings could not be saved to " ) != std::string::npos; },
            STATE_LIMIT ) )
            << window.describe();
        if ( test.fault == SaveFault::READ_ONLY_FOLDER ) {
            // With a file-size limit the log cannot grow either.
            EXPECT_NE( window.log().find( "[ERROR]\tGame::globalKeyDownEvent:  Unable to save the settings file " ),
                       std::string::npos )
                << window.log();
        }
        EXPECT_EQ( window.settings(), settings );
        EXPECT_EQ( readTextFile( window.configFile( "tarnwick.key" ) ), hotkeys );

        // The game goes on: F4 brings the window back.
        ASSERT_TRUE( window.press( "F4" ) );
        EXPECT_TRUE( window.waitForGeometry( *windowed ) );
        EXPECT_TRUE( window.endsWithStatusZero( ProgramWindow::Ending::WINDOW_MANAGER_CLOSE ) );
        EXPECT_EQ( window.settings(), settings );
        EXPECT_EQ( readTextFile( window.configFile( "tarnwick.key" ) ), hotkeys );
        chmod( window.settingsFolder().c_str(), 0755 );
    }
}

namespace
{
enum class ArchiveFault
{
    TRUNCATED,
    OVERWRITTEN,
    DELETED
};

struct ArchiveFaultCase
{
    const char* name;
    ArchiveFault fault;
    // The open archive can still be read: a deleted file lives on while the program holds it open.
    bool isClickHeard;
};

const ArchiveFaultCase ARCHIVE_FAULT_CASES[] = {
    { "truncated after its header", ArchiveFault::TRUNCATED, false },
    { "overwritten in place by another file", ArchiveFault::OVERWRITTEN, false },
    { "deleted", ArchiveFault::DELETED, true },
};
} // namespace

TEST_F( DesktopWindowTest, ArchiveDamagedWhileTheMenuRunsFailsItsEntriesCleanly )
{
    std::string error;
    const std::string sample = sampleDataDirectory( error );
    ASSERT_FALSE( sample.empty() ) << error;
    ASSERT_NO_FATAL_FAILURE( startServer( 1024, 768 ) );

    for ( const ArchiveFaultCase& test : ARCHIVE_FAULT_CASES ) {
        SCOPED_TRACE( test.name );
        // A copy of the sample set of its own, since the fault damages it.
        TempDirectory data;
        std::filesystem::copy( sample, data.path(), std::filesystem::copy_options::recursive );
        const std::string archive = data.file( "data/valdmoor.q7r" );

        DesktopWindow window( *_server );
        ASSERT_TRUE( window.start( "resolution = 800x600:800x600\nfullscreen = off\nmusic volume = 0\n"
                                   "sound volume = 5\n",
                                   { { "TARNWICK_DATA", data.path() } } ) );
        ASSERT_TRUE( window.pointAt( awayFromButtons() ) );
        ASSERT_TRUE( window.showsMenu() );
        const size_t errorsBefore = countErrorLines( window.log() );

        // The click sound is the one entry the menu reads after it is drawn.
        switch ( test.fault ) {
        case ArchiveFault::TRUNCATED:
            std::filesystem::resize_file( archive, 16 );
            break;
        case ArchiveFault::OVERWRITTEN: {
            const std::string other = readTextFile( data.file( "data/music.q7r" ) );
            writeTextFile( archive, other + other );
            break;
        }
        case ArchiveFault::DELETED:
            std::filesystem::remove( archive );
            break;
        }

        for ( int32_t click = 0; click < 3; ++click ) {
            SCOPED_TRACE( click );
            const std::optional<bool> heard = window.clickSounds( click );
            ASSERT_TRUE( heard ) << window.describe();
            EXPECT_EQ( *heard, test.isClickHeard );
        }
        // The menu goes on as before.
        ASSERT_TRUE( window.pointAt( awayFromButtons() ) );
        EXPECT_TRUE( window.showsMenu() );
        EXPECT_EQ( countErrorLines( window.log() ), errorsBefore ) << window.log();
        EXPECT_TRUE( window.endsWithStatusZero( ProgramWindow::Ending::WINDOW_MANAGER_CLOSE ) );
    }
}
