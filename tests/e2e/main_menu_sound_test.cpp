// The real program in a real window (Xvfb, xdotool) with its sound written by SDL's "disk" audio driver: the menu
// music after its fade-in, one click sound per button click, and a silent menu where the sound system cannot start.
// Every step polls until its state appears or a generous limit passes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "datakit/sound_art.h"
#include "engine/audio.h"
#include "support/audio_capture.h"
#include "support/menu_expectations.h"
#include "support/process.h"
#include "support/sample_data.h"
#include "support/temp_directory.h"
#include "support/x_tools.h"
#include "support/xvfb_server.h"

namespace
{
using namespace std::chrono_literals;

constexpr int32_t SIZE_INDEX = 0; // 800 x 600
constexpr auto TOOL_LIMIT = 60s;
constexpr auto SOUND_LIMIT = 90s;
constexpr auto EXIT_LIMIT = 60s;
constexpr int QUIET = 200;
// A device buffer, and one more for the thread that writes it.
constexpr size_t DEVICE_LAG_FRAMES = 2 * 2048;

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

std::unique_ptr<XvfbServer> startServer()
{
    for ( int attempt = 0; attempt < 3; ++attempt ) {
        auto server = std::make_unique<XvfbServer>();
        if ( server->start( 1280, 1024 ) ) {
            return server;
        }
    }
    return nullptr;
}

// The program on the sample data in a menu of 800 x 600, with the audio driver and settings given.
class SoundingMenu
{
public:
    SoundingMenu( const XvfbServer& server, const std::string& audioDriver, const std::string& settings )
        : _display( server.display() ), _capture( _output.file( "capture.raw" ) )
    {
        const std::string configDirectory = _home.file( ".tarnwick" );
        std::filesystem::create_directories( configDirectory );
        writeTextFile( configDirectory + "/tarnwick.cfg", "resolution = 800x600:800x600\n" + settings );
        _variables = { { "HOME", _home.path() },
                       { "TARNWICK_DATA", environment->dataDirectory },
                       { "DISPLAY", _display },
                       { "SDL_AUDIODRIVER", audioDriver },
                       { "SDL_DISKAUDIOFILE", _capture.path() },
                       { "LSAN_OPTIONS", "detect_leaks=0" } };
    }

    testing::AssertionResult start()
    {
        if ( !_process.start( TARNWICK_BINARY, {}, _variables, { "SDL_VIDEODRIVER", "APPDATA" }, _output.path() ) ) {
            return testing::AssertionFailure() << "cannot start " << TARNWICK_BINARY;
        }
        const ToolResult search =
            runTool( _display, "xdotool", { "search", "--sync", "--name", "tarnwick engine, version: " }, TOOL_LIMIT );
        std::istringstream windows( search.output );
        if ( search.status != 0 || !( windows >> _window ) ) {
            return testing::AssertionFailure() << "no window appeared; " << describe();
        }
        return testing::AssertionSuccess();
    }

    testing::AssertionResult xdotool( const std::vector<std::string>& arguments ) const
    {
        const ToolResult result = runTool( _display, "xdotool", arguments, TOOL_LIMIT );
        if ( result.status != 0 ) {
            return testing::AssertionFailure() << "xdotool " << arguments[0] << ": " << result.errorOutput;
        }
        return testing::AssertionSuccess();
    }

    testing::AssertionResult moveTo( const Point& point ) const
    {
        return xdotool( { "mousemove", "--sync", "--window", std::to_string( _window ), std::to_string( point.x ),
                          std::to_string( point.y ) } );
    }

    // The window shows the first frame of the menu outside the captions and the cursor.
    bool showsMenu( const Point& pointer ) const
    {
        const Image expected = expectedMenuFrame( SIZE_INDEX, allNormal() );
        std::vector<Rect> ignored{ { pointer.x, pointer.y, 64, 64 } };
        for ( const datakit::MenuButtonLayers& layers : datakit::MENU_BUTTON_LAYERS ) {
            ignored.push_back( menuLayerArea( SIZE_INDEX, layers.captionArea ) );
        }
        return waitUntil(
            [&]() {
                const std::optional<Screenshot> shot = takeWindowScreenshot( _display, _window, TOOL_LIMIT );
                if ( !shot || shot->width != expected.width() || shot->height != expected.height() ) {
                    return false;
                }
                for ( int32_t y = 0; y < shot->height; ++y ) {
                    for ( int32_t x = 0; x < shot->width; ++x ) {
                        const bool isIgnored = std::any_of( ignored.begin(), ignored.end(), [x, y]( const Rect& area ) {
                            return area.contains( { x, y } );
                        } );
                        if ( !isIgnored && ( ( shot->at( x, y ) ^ pixelAt( expected, x, y ) ) & 0xFFFFFFu ) != 0 ) {
                            return false;
                        }
                    }
                }
                return true;
            },
            SOUND_LIMIT );
    }

    const AudioCapture& capture() const { return _capture; }

    testing::AssertionResult closeAndExpectStatusZero()
    {
        if ( !requestWindowClose( _display, _window ) ) {
            return testing::AssertionFailure() << "cannot close the window";
        }
        const std::optional<int> status = _process.waitForExit( EXIT_LIMIT );
        if ( status != 0 ) {
            return testing::AssertionFailure()
                   << "exit status " << ( status ? std::to_string( *status ) : "none" ) << "; " << describe();
        }
        return testing::AssertionSuccess();
    }

    std::string log() const { return readTextFile( _home.file( ".tarnwick/tarnwick.log" ) ); }
    std::string describe() const { return "program output: " + _process.standardError() + " log: " + log(); }

private:
    std::string _display;
    TempDirectory _home;
    TempDirectory _output;
    AudioCapture _capture;
    std::map<std::string, std::string> _variables;
    ChildProcess _process;
    uint64_t _window{ 0 };
};

// Where no button is.
Point awayFromButtons()
{
    return { 8, datakit::MENU_RESOLUTIONS[SIZE_INDEX].height - 40 };
}

// The loudest sample of the click at a sound volume: 8-bit samples widen to 16 bits and scale with the volume.
int expectedClickPeak( int soundVolumeSetting )
{
    int peak = 0;
    for ( const uint8_t sample : datakit::makeButtonClick().samples ) {
        peak = std::max( peak, std::abs( static_cast<int>( sample ) - 128 ) * 256 );
    }
    return peak * Audio::volumeFromPercentage( soundVolumeSetting * 10 ) / 128;
}

class MainMenuSoundTest : public testing::Test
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

TEST_F( MainMenuSoundTest, MenuMusicIsHeardAfterItsFadeIn )
{
    SoundingMenu menu( *_server, "disk", "music volume = 10\nsound volume = 10\n" );
    ASSERT_TRUE( menu.start() );

    // The music starts as the menu opens: find where it begins and listen to the two seconds after its fade-in.
    const AudioCapture& capture = menu.capture();
    std::optional<size_t> begin;
    ASSERT_TRUE( waitUntil(
        [&]() {
            const std::vector<int16_t> samples = capture.left( 0, capture.frames() );
            const std::vector<Burst> bursts = findBursts( samples, QUIET, framesOf( 0.5 ) );
            if ( !bursts.empty() ) {
                begin = bursts.front().start;
            }
            return begin && capture.frames() > *begin + framesOf( 3.0 );
        },
        SOUND_LIMIT ) )
        << "no music; " << menu.describe();

    const std::vector<int16_t> fadeIn = capture.left( *begin, *begin + framesOf( 0.1 ) );
    const std::vector<int16_t> music = capture.left( *begin + framesOf( 1.0 ), *begin + framesOf( 3.0 ) );
    const std::vector<SoundWindow> windows = analyseWindows( music, framesOf( 0.25 ) );
    ASSERT_EQ( windows.size(), 8U );
    for ( const SoundWindow& window : windows ) {
        SCOPED_TRACE( window.start );
        EXPECT_GT( window.peak, 2000 ) << "the music is not heard throughout";
    }
    int fadeInPeak = 0;
    for ( const int16_t sample : fadeIn ) {
        fadeInPeak = std::max( fadeInPeak, std::abs( static_cast<int>( sample ) ) );
    }
    int loudest = 0;
    for ( const SoundWindow& window : windows ) {
        loudest = std::max( loudest, window.peak );
    }
    EXPECT_LT( fadeInPeak, loudest / 3 ) << "the music did not fade in";

    EXPECT_TRUE( menu.closeAndExpectStatusZero() );
}

TEST_F( MainMenuSoundTest, EveryClickOnAButtonSoundsTheClickOnce )
{
    constexpr int soundVolume = 5;
    // Without music the clicks stand alone in the capture.
    SoundingMenu menu( *_server, "disk", "music volume = 0\nsound volume = " + std::to_string( soundVolume ) + "\n" );
    ASSERT_TRUE( menu.start() );
    ASSERT_TRUE( menu.moveTo( awayFromButtons() ) );
    ASSERT_TRUE( menu.showsMenu( awayFromButtons() ) ) << menu.describe();

    const AudioCapture& capture = menu.capture();
    const int clickPeak = expectedClickPeak( soundVolume );
    const size_t clickFrames = framesOf( 0.09 );
    constexpr int clicks = datakit::MENU_BUTTON_COUNT;
    std::vector<double> latencies;
    std::vector<Burst> bursts;

    for ( int click = 0; click < clicks; ++click ) {
        SCOPED_TRACE( click );
        const int32_t button = click % datakit::MENU_BUTTON_COUNT;
        ASSERT_TRUE( menu.moveTo( buttonCentre( SIZE_INDEX, button ) ) );
        ASSERT_TRUE( menu.xdotool( { "mousedown", "1" } ) );
        ASSERT_TRUE( menu.xdotool( { "mouseup", "1" } ) );
        const auto releaseTime = std::chrono::steady_clock::now();
        const size_t released = capture.frames();

        // The moment the device has the click's first samples: the disk driver writes them as a sound card would
        // play them.
        std::optional<std::chrono::steady_clock::time_point> heard;
        size_t checked = released > DEVICE_LAG_FRAMES ? released - DEVICE_LAG_FRAMES : 0;
        const auto heardLimit = releaseTime + SOUND_LIMIT;
        while ( !heard && std::chrono::steady_clock::now() < heardLimit ) {
            const size_t written = capture.frames();
            for ( const int16_t sample : capture.left( checked, written ) ) {
                if ( std::abs( static_cast<int>( sample ) ) >= QUIET / 2 ) {
                    heard = std::chrono::steady_clock::now();
                    break;
                }
            }
            checked = written;
            std::this_thread::sleep_for( 1ms );
        }
        ASSERT_TRUE( heard ) << "no click sound; " << menu.describe();
        latencies.push_back( std::chrono::duration<double, std::milli>( *heard - releaseTime ).count() );

        // Each click is one burst of about the click's length, as loud as one click.
        ASSERT_TRUE( waitUntil(
            [&]() {
                bursts = findBursts( capture.left( 0, capture.frames() ), QUIET / 2, framesOf( 0.05 ) );
                return static_cast<int>( bursts.size() ) > click &&
                       capture.frames() > bursts.back().end + framesOf( 0.3 );
            },
            SOUND_LIMIT ) )
            << "no click sound; " << menu.describe();
        ASSERT_EQ( static_cast<int>( bursts.size() ), click + 1 ) << menu.describe();
        const Burst& burst = bursts.back();
        EXPECT_NEAR( burst.peak, clickPeak, clickPeak * 0.3 );
        EXPECT_LE( burst.end - burst.start, clickFrames + framesOf( 0.02 ) );
        EXPECT_GE( burst.end - burst.start, clickFrames / 3 );
        EXPECT_GE( burst.start + DEVICE_LAG_FRAMES, released );

        // Pressing elsewhere and letting go over nothing is no click.
        ASSERT_TRUE( menu.moveTo( awayFromButtons() ) );
    }

    for ( const double latency : latencies ) {
        std::printf( "button release to the first click sample written by the device: %.1f ms\n", latency );
    }
    EXPECT_TRUE( menu.closeAndExpectStatusZero() );
}

TEST_F( MainMenuSoundTest, AudioDriverThatCannotStartLeavesASilentMenuThatClosesWithStatusZero )
{
    SoundingMenu menu( *_server, "no-such-audio-driver", "" );
    ASSERT_TRUE( menu.start() );
    ASSERT_TRUE( menu.moveTo( awayFromButtons() ) );
    EXPECT_TRUE( menu.showsMenu( awayFromButtons() ) ) << menu.describe();

    // A click changes only the looks.
    ASSERT_TRUE( menu.moveTo( buttonCentre( SIZE_INDEX, 0 ) ) );
    ASSERT_TRUE( menu.xdotool( { "click", "1" } ) );

    EXPECT_TRUE( menu.closeAndExpectStatusZero() );
    const std::string log = menu.log();
    EXPECT_NE( log.find( "[ERROR]\t`anonymous-namespace'::initCoreInternally:  " ), std::string::npos ) << log;
    EXPECT_NE( log.find( "[ERROR]\tAudio::Init:  The audio subsystem was not initialized." ), std::string::npos )
        << log;
    EXPECT_EQ( log.find( "Core module initialization failed." ), std::string::npos ) << log;
    EXPECT_EQ( menu.capture().frames(), 0U );
}
