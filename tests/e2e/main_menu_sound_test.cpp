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
#include "support/audio_capture.h"
#include "support/frame_comparison.h"
#include "support/menu_expectations.h"
#include "support/process.h"
#include "support/program_window.h"
#include "support/sample_data.h"
#include "support/temp_directory.h"
#include "support/xvfb_server.h"

namespace
{
using namespace std::chrono_literals;

constexpr int32_t SIZE_INDEX = 0; // 800 x 600
constexpr auto SOUND_LIMIT = 90s;

// The asset catalogue of this process on the sample data, for the expected pictures.
[[maybe_unused]] testing::Environment* const sampleData =
    testing::AddGlobalTestEnvironment( new SampleDataEnvironment );

// The program on the sample data in a menu of 800 x 600, with the audio driver and settings given.
class SoundingMenu : public ProgramWindow
{
public:
    SoundingMenu( const XvfbServer& server, const std::string& audioDriver, const std::string& settings )
        : ProgramWindow( server ), _audioDriver( audioDriver ), _capture( _output.file( "capture.raw" ) )
    {
        writeConfigFile( "tarnwick.cfg", "resolution = 800x600:800x600\n" + settings );
    }

    testing::AssertionResult start()
    {
        return ProgramWindow::start(
            { { "SDL_AUDIODRIVER", _audioDriver }, { "SDL_DISKAUDIOFILE", _capture.path() } } );
    }

    testing::AssertionResult moveTo( const Point& point ) const
    {
        return xdotool( { "mousemove", "--sync", "--window", std::to_string( window() ), std::to_string( point.x ),
                          std::to_string( point.y ) } );
    }

    // The window shows the first frame of the menu outside the captions and the cursor.
    bool showsMenu( const Point& pointer ) const
    {
        const Image expected = expectedMenuFrame( SIZE_INDEX, allNormal() );
        FrameCheck check{ COLOUR_BITS, { { pointer.x, pointer.y, 64, 64 } } };
        for ( const datakit::MenuButtonLayers& layers : datakit::MENU_BUTTON_LAYERS ) {
            check.ignored.push_back( menuLayerArea( SIZE_INDEX, layers.captionArea ) );
        }
        return waitUntil(
            [&]() {
                const std::optional<Image> shot = screenshot();
                return shot && compareFrames( *shot, expected, check ).isNone();
            },
            SOUND_LIMIT );
    }

    const AudioCapture& capture() const { return _capture; }

    testing::AssertionResult closeAndExpectStatusZero() { return endsWithStatusZero( Ending::CLOSE ); }

private:
    std::string _audioDriver;
    TempDirectory _output;
    AudioCapture _capture;
};

// Where no button is.
Point awayFromButtons()
{
    return { 8, datakit::MENU_RESOLUTIONS[SIZE_INDEX].height - 40 };
}

// The mixer's volume (of the library's 128) for each sound-volume setting from 0 to 10: the steps of the engine's
// loudness curve, where equal steps of the setting are equal ratios of the volume and full volume is 120.
constexpr int MIXER_VOLUME_OF_SETTING[] = { 0, 3, 7, 12, 19, 27, 38, 52, 70, 92, 120 };

// The loudest sample of the click at a sound volume: 8-bit samples widen to 16 bits and scale with the volume.
int expectedClickPeak( int soundVolumeSetting )
{
    int peak = 0;
    for ( const uint8_t sample : datakit::makeButtonClick().samples ) {
        peak = std::max( peak, std::abs( static_cast<int>( sample ) - 128 ) * 256 );
    }
    return peak * MIXER_VOLUME_OF_SETTING[soundVolumeSetting] / 128;
}

class MainMenuSoundTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string failure;
        _server = startXvfbServer( 1280, 1024, &failure );
        ASSERT_NE( _server, nullptr ) << "Xvfb did not start: " << failure;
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
