// The soak run: the real program on the sample data in a window under Xvfb and openbox, driven for a number of
// minutes by a seeded random hand (moves, presses, drags and clicks on and off the buttons, F4 and F10, focus taken
// away and given back, the window moved). Every half minute, between two actions, it records the program's resident
// memory (settled and its peak), threads, open descriptors and ERROR lines; every click is matched with the click sound
// that SDL's disk audio driver writes, counted in sound frames so that a slow machine only makes the run slower. At the
// end the window must show the menu as it was drawn first.
//
// Usage: soak_driver MINUTES [--seed N] [--program PATH]
// Exit status 0 when every bound holds, 1 when one does not, 2 when the run could not be made.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "support/audio_capture.h"
#include "support/file_bytes.h"
#include "support/frame_comparison.h"
#include "support/menu_expectations.h"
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
using Clock = std::chrono::steady_clock;

constexpr int32_t SIZE_INDEX = 0; // the 800 x 600 menu
constexpr int32_t SCREEN_WIDTH = 1024;
constexpr int32_t SCREEN_HEIGHT = 768;
constexpr auto SAMPLE_PERIOD = 30s;
constexpr auto WARM_UP = 60s;
constexpr auto STATE_LIMIT = 90s;
// After the warm-up, settled resident memory may exceed the most the program held during the warm-up by this much;
// threads and descriptors may not grow at all.
constexpr int64_t MEMORY_GROWTH_LIMIT_KB = 2048;

struct Sample
{
    double minutes{ 0 };
    // What the program holds resident between two actions, the least of a few readings. It takes one of a few
    // values over and over: the C library gives the top of its heap back when the large buffers there are freed
    // (after a full-screen round trip, say) and takes it again with the next ones. A leak raises it without bound.
    int64_t residentKb{ 0 };
    // The most the program has held resident so far. A transient buffer that happens to meet another (the X
    // server's shared image of the full-screen window while the heap is at its top) raises this mark for good, so
    // it only bounds the settled figure from the warm-up.
    int64_t peakResidentKb{ 0 };
    int64_t threads{ 0 };
    int64_t descriptors{ 0 };
    int64_t errorLines{ 0 };
    int64_t clicks{ 0 };
    int64_t clicksHeard{ 0 };
    int64_t actions{ 0 };
};

// A value of /proc/PID/status, in its own unit; -1 when it cannot be read.
int64_t readStatusValue( pid_t pid, const std::string& name )
{
    std::ifstream status( "/proc/" + std::to_string( pid ) + "/status" );
    std::string line;
    while ( std::getline( status, line ) ) {
        if ( line.rfind( name + ":", 0 ) == 0 ) {
            return std::strtoll( line.c_str() + name.size() + 1, nullptr, 10 );
        }
    }
    return -1;
}

int64_t countDescriptors( pid_t pid )
{
    DIR* directory = opendir( ( "/proc/" + std::to_string( pid ) + "/fd" ).c_str() );
    if ( directory == nullptr ) {
        return -1;
    }
    int64_t count = 0;
    while ( const dirent* entry = readdir( directory ) ) {
        if ( entry->d_name[0] != '.' ) {
            ++count;
        }
    }
    closedir( directory );
    return count;
}

int64_t countErrorLines( const std::string& log )
{
    int64_t count = 0;
    for ( size_t at = log.find( "[ERROR]" ); at != std::string::npos; at = log.find( "[ERROR]", at + 1 ) ) {
        ++count;
    }
    return count;
}

class SoakRun
{
public:
    SoakRun( const XvfbServer& server, const std::string& program, uint32_t seed )
        : _window( server ), _capture( _output.file( "sound.raw" ) ), _random( seed ), _other( server.display() )
    {
        if ( !program.empty() ) {
            _window.setProgram( program );
        }
        _window.writeConfigFile( "tarnwick.cfg", "resolution = 800x600:800x600\nfullscreen = off\nmusic volume = 0\n"
                                                 "sound volume = 5\nsystem info = off\n" );
    }

    bool start()
    {
        const testing::AssertionResult started =
            _window.start( { { "SDL_AUDIODRIVER", "disk" },
                             { "SDL_DISKAUDIOFILE", _capture.path() },
                             // Large blocks are mapped and given back one by one, so that resident memory follows
                             // what the program holds rather than how much heap top the C library keeps.
                             { "GLIBC_TUNABLES", "glibc.malloc.mmap_threshold=131072" } } );
        if ( !started ) {
            _problems.push_back( std::string( "the program did not start: " ) + started.message() );
            return false;
        }
        _window.findWindowAgain();
        if ( !moveTo( awayFromButtons() ) || !showsMenu() ) {
            _problems.push_back( "the menu was not shown after start-up; " + _window.describe() );
            return false;
        }
        _windowed = readWindowGeometry( _window.display(), _window.window() );
        return true;
    }

    bool run( std::chrono::minutes length )
    {
        const Clock::time_point begin = Clock::now();
        Clock::time_point nextSample = begin + SAMPLE_PERIOD;
        const Clock::time_point end = begin + length;
        std::printf( "%8s %10s %12s %8s %12s %7s %7s %7s %8s\n", "minutes", "rss_kB", "peak_rss_kB", "threads",
                     "descriptors", "errors", "clicks", "heard", "actions" );
        std::fflush( stdout );
        // Every kind of action once at the start, so that what each needs once (a full-screen frame, say) is in
        // place within the warm-up.
        int32_t warmUpAction = 0;
        while ( Clock::now() < end ) {
            if ( !_window.isRunning() ) {
                _problems.push_back( "the program ended during the run; " + _window.describe() );
                return false;
            }
            const Action action = warmUpAction < static_cast<int32_t>( Action::COUNT )
                                      ? static_cast<Action>( warmUpAction++ )
                                      : randomAction();
            act( action );
            _previousAction = action;
            ++_actions;
            if ( Clock::now() >= nextSample ) {
                sample( begin );
                nextSample += SAMPLE_PERIOD;
            }
        }
        if ( _samples.empty() ||
             Clock::now() - begin > std::chrono::duration<double, std::ratio<60>>( _samples.back().minutes ) + 5s ) {
            sample( begin );
        }
        return true;
    }

    // The menu as it was first drawn, all buttons normal, with the pointer away from them.
    void checkFinalFrame()
    {
        // Every sound made has ended and been read before the count.
        _capture.waitForFrames( _capture.frames() + framesOf( 0.5 ) + DEVICE_LAG_FRAMES, STATE_LIMIT );
        listen();
        if ( !moveTo( awayFromButtons() ) || !showsMenu() ) {
            _problems.push_back( "the final frame differs from the menu" );
        }
    }

    void end()
    {
        const testing::AssertionResult ended =
            _window.endsWithStatusZero( ProgramWindow::Ending::WINDOW_MANAGER_CLOSE );
        if ( !ended ) {
            _problems.push_back( std::string( "the program did not end well: " ) + ended.message() );
        }
    }

    // Applies the bounds to the samples taken after the warm-up; prints and returns whether they all hold.
    bool judge()
    {
        // The first sample after the warm-up is the baseline: its peak is the most the program held while it did
        // every kind of action at least once.
        const Sample* baseline = nullptr;
        for ( const Sample& sample : _samples ) {
            if ( sample.minutes * 60 >= std::chrono::duration<double>( WARM_UP ).count() - 1 ) {
                if ( baseline == nullptr ) {
                    baseline = &sample;
                    continue;
                }
                if ( sample.residentKb - baseline->peakResidentKb > MEMORY_GROWTH_LIMIT_KB ) {
                    addProblem( "resident memory rose to " + std::to_string( sample.residentKb ) +
                                    " kB, more than 2 MB above the " + std::to_string( baseline->peakResidentKb ) +
                                    " kB held at most during the warm-up",
                                sample );
                }
                if ( sample.threads > baseline->threads ) {
                    addProblem( "threads grew from " + std::to_string( baseline->threads ) + " to " +
                                    std::to_string( sample.threads ),
                                sample );
                }
                if ( sample.descriptors > baseline->descriptors ) {
                    addProblem( "descriptors grew from " + std::to_string( baseline->descriptors ) + " to " +
                                    std::to_string( sample.descriptors ),
                                sample );
                }
            }
        }
        if ( baseline == nullptr ) {
            _problems.push_back( "the run was too short to pass its warm-up" );
        }
        const int64_t errors = countErrorLines( _window.log() );
        if ( errors > 0 ) {
            _problems.push_back( std::to_string( errors ) + " ERROR lines in the log: " + _window.log() );
        }
        if ( _clicksHeard != _clicks ) {
            _problems.push_back( std::to_string( _clicks ) + " clicks made, " + std::to_string( _clicksHeard ) +
                                 " click sounds heard" );
            _problems.insert( _problems.end(), _lostClicks.begin(), _lostClicks.end() );
        }
        const int64_t unwantedSounds = _bursts - _clicksHeard;
        if ( unwantedSounds > 0 ) {
            _problems.push_back( std::to_string( unwantedSounds ) + " sounds more than clicks" );
        }
        if ( _untakenSwitches > 0 || _wrongGeometry > 0 ) {
            _problems.push_back( std::to_string( _untakenSwitches ) + " F4 presses not taken, " +
                                 std::to_string( _wrongGeometry ) + " switches to a wrong window geometry" );
        }
        std::printf( "clicks %lld, heard %lld; presses without a click %lld; sounds beyond the clicks %lld; "
                     "full-screen switches "
                     "%lld, wrong geometry %lld\n",
                     static_cast<long long>( _clicks ), static_cast<long long>( _clicksHeard ),
                     static_cast<long long>( _nonClicks ), static_cast<long long>( unwantedSounds ),
                     static_cast<long long>( _fullScreenSwitches ), static_cast<long long>( _wrongGeometry ) );
        for ( const std::string& problem : _problems ) {
            std::printf( "FAILED: %s\n", problem.c_str() );
        }
        if ( _problems.empty() ) {
            std::printf( "PASSED: every bound holds\n" );
        }
        std::fflush( stdout );
        return _problems.empty();
    }

    void addRunProblem( const std::string& problem ) { _problems.push_back( problem ); }

private:
    static Point awayFromButtons() { return { 8, datakit::MENU_RESOLUTIONS[SIZE_INDEX].height - 40 }; }

    void addProblem( const std::string& text, const Sample& sample )
    {
        char when[32];
        std::snprintf( when, sizeof( when ), " (minute %.1f)", sample.minutes );
        _problems.push_back( text + when );
    }

    int32_t randomInt( int32_t low, int32_t high )
    {
        return std::uniform_int_distribution<int32_t>( low, high )( _random );
    }

    Point randomPoint()
    {
        const datakit::MenuResolution& size = datakit::MENU_RESOLUTIONS[SIZE_INDEX];
        return { randomInt( 0, size.width - 1 ), randomInt( 0, size.height - 1 ) };
    }

    Point randomPointOffButtons()
    {
        for ( ;; ) {
            const Point point = randomPoint();
            bool isOnButton = false;
            for ( int32_t button = 0; button < datakit::MENU_BUTTON_COUNT; ++button ) {
                const Rect reach = buttonReach( SIZE_INDEX, button );
                isOnButton = isOnButton || ( point.x >= reach.x && point.x < reach.x + reach.width &&
                                             point.y >= reach.y && point.y < reach.y + reach.height );
            }
            if ( !isOnButton ) {
                return point;
            }
        }
    }

    bool moveTo( const Point& point )
    {
        return _window.xdotool( { "mousemove", "--sync", "--window", std::to_string( _window.window() ),
                                  std::to_string( point.x ), std::to_string( point.y ) } );
    }

    bool focusGame() { return _window.xdotool( { "windowactivate", "--sync", std::to_string( _window.window() ) } ); }

    // Reads the sound written since the last look and counts its bursts: loud samples with no longer silence
    // between them than a click has inside it.
    void listen()
    {
        const size_t written = _capture.frames();
        const std::vector<int16_t> samples = _capture.left( _listenedTo, written );
        for ( size_t index = 0; index < samples.size(); ++index ) {
            if ( std::abs( static_cast<int>( samples[index] ) ) < QUIET / 2 ) {
                continue;
            }
            const size_t frame = _listenedTo + index;
            if ( !_lastLoudFrame || frame - *_lastLoudFrame > framesOf( 0.05 ) ) {
                ++_bursts;
            }
            _lastLoudFrame = frame;
        }
        _listenedTo += samples.size();
    }

    // The bursts heard, once the last of them has ended: a pause as long as the gap a burst may hold has followed.
    bool isQuietNow() const { return !_lastLoudFrame || _listenedTo > *_lastLoudFrame + framesOf( 0.3 ); }

    // Presses at one point and lets go at another; `isClick` says whether the menu must sound its click. A click
    // is heard once a new burst of sound has been written and has ended, however long the program takes to react;
    // a press that is no click is not waited for, and a sound it made shows as one burst more than clicks at the end.
    void press( const Point& from, const Point& to, bool isClick )
    {
        if ( !moveTo( from ) || !_window.xdotool( { "mousedown", "1" } ) ) {
            return;
        }
        if ( !( from == to ) && !moveTo( to ) ) {
            _window.xdotool( { "mouseup", "1" } );
            return;
        }
        listen();
        const int64_t burstsBefore = _bursts;
        if ( !_window.xdotool( { "mouseup", "1" } ) ) {
            return;
        }
        if ( !isClick ) {
            ++_nonClicks;
            return;
        }
        ++_clicks;
        const bool isHeard = waitUntil(
            [&]() {
                if ( !_window.isRunning() ) {
                    return true;
                }
                listen();
                return _bursts > burstsBefore && isQuietNow();
            },
            STATE_LIMIT );
        if ( isHeard && _bursts > burstsBefore ) {
            ++_clicksHeard;
            return;
        }
        describeLostClick( to );
    }

    // What may explain a click that was not heard: the action before it, where the keyboard focus and the window
    // were, and the program's log.
    void describeLostClick( const Point& point )
    {
        const ToolResult focus = runTool( _window.display(), "xdotool", { "getwindowfocus" }, STATE_LIMIT );
        const std::optional<WindowGeometry> geometry = readWindowGeometry( _window.display(), _window.window() );
        std::string text = "click " + std::to_string( _clicks ) + " at " + std::to_string( point.x ) + ", " +
                           std::to_string( point.y ) + " (action " + std::to_string( _actions ) +
                           ", after action kind " + std::to_string( static_cast<int>( _previousAction ) ) +
                           ") was not heard; the focus is on " + focus.output + " and the game's window is " +
                           std::to_string( _window.window() );
        if ( geometry ) {
            text += " at " + std::to_string( geometry->x ) + ", " + std::to_string( geometry->y ) + " sized " +
                    std::to_string( geometry->width ) + " x " + std::to_string( geometry->height );
        }
        _lostClicks.push_back( text + "; " + _window.describe() );
    }

    // SDL passes a change of focus on a moment after the X server reports it; until then the game stays muted.
    // Waiting for a quarter second of sound to be written lets that moment pass on any machine.
    void waitAfterFocusChange()
    {
        _capture.waitForFrames( _capture.frames() + framesOf( 0.25 ) + DEVICE_LAG_FRAMES, STATE_LIMIT );
    }

    bool hasGeometry( const WindowGeometry& wanted )
    {
        return waitUntil(
            [&]() {
                const std::optional<WindowGeometry> geometry =
                    readWindowGeometry( _window.display(), _window.window() );
                return geometry && *geometry == wanted;
            },
            STATE_LIMIT );
    }

    void pressKey( const std::string& key ) { _window.xdotool( { "key", "--clearmodifiers", key } ); }

    // True once the program has saved the full-screen setting it switched to: it has taken the key.
    bool savesFullScreen( bool isOn )
    {
        const std::string line = std::string( "fullscreen = " ) + ( isOn ? "on" : "off" );
        return waitUntil(
            [&]() { return readTextFile( _window.configFile( "tarnwick.cfg" ) ).find( line ) != std::string::npos; },
            STATE_LIMIT );
    }

    // One F4 to the focused game; false when the program did not take it or the window did not follow.
    bool switchFullScreen( bool isOn, const WindowGeometry& wanted )
    {
        if ( !focusGame() ) {
            return false;
        }
        pressKey( "F4" );
        ++_fullScreenSwitches;
        const bool isTaken = savesFullScreen( isOn );
        const bool isPlaced = isTaken && hasGeometry( wanted );
        if ( !isTaken ) {
            ++_untakenSwitches;
        } else if ( !isPlaced ) {
            ++_wrongGeometry;
        }
        // The window manager and SDL pass the change on (focus, grab) a moment later; a key or click sent before
        // then can miss the window.
        waitAfterFocusChange();
        return isPlaced;
    }

    // F4 twice: full screen covers the whole screen, and the window comes back to its size and place.
    void switchFullScreenTwice()
    {
        const std::optional<WindowGeometry> before = readWindowGeometry( _window.display(), _window.window() );
        if ( !before ) {
            return;
        }
        if ( switchFullScreen( true, { 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT } ) ) {
            switchFullScreen( false, *before );
        }
    }

    enum class Action
    {
        MOVE,
        CLICK,
        PRESS_OFF_BUTTONS,
        DRAG_OFF_A_BUTTON,
        DRAG_ONTO_A_BUTTON,
        FULL_SCREEN,
        TEXT_SUPPORT_MODE,
        FOCUS_AWAY,
        MOVE_WINDOW,
        COUNT
    };

    // Moves and clicks most often, the rest now and then.
    Action randomAction()
    {
        static constexpr int32_t WEIGHTS[static_cast<size_t>( Action::COUNT )] = { 25, 25, 8, 8, 6, 6, 6, 8, 8 };
        int32_t choice = randomInt( 0, 99 );
        for ( size_t index = 0; index < static_cast<size_t>( Action::COUNT ); ++index ) {
            if ( choice < WEIGHTS[index] ) {
                return static_cast<Action>( index );
            }
            choice -= WEIGHTS[index];
        }
        return Action::MOVE;
    }

    int32_t randomButton() { return randomInt( 0, datakit::MENU_BUTTON_COUNT - 1 ); }

    void act( const Action action )
    {
        switch ( action ) {
        case Action::MOVE:
            moveTo( randomPoint() );
            break;
        case Action::CLICK: {
            const Point centre = buttonCentre( SIZE_INDEX, randomButton() );
            press( centre, centre, true );
            break;
        }
        case Action::PRESS_OFF_BUTTONS: {
            const Point point = randomPointOffButtons();
            press( point, point, false );
            break;
        }
        case Action::DRAG_OFF_A_BUTTON:
            press( buttonCentre( SIZE_INDEX, randomButton() ), randomPointOffButtons(), false );
            break;
        case Action::DRAG_ONTO_A_BUTTON:
            press( randomPointOffButtons(), buttonCentre( SIZE_INDEX, randomButton() ), false );
            break;
        case Action::FULL_SCREEN:
            switchFullScreenTwice();
            break;
        case Action::TEXT_SUPPORT_MODE:
            if ( focusGame() ) {
                pressKey( "F10" );
                pressKey( "F10" );
            }
            break;
        case Action::FOCUS_AWAY:
            _window.xdotool( { "windowactivate", "--sync", std::to_string( _other.id() ) } );
            moveTo( randomPoint() );
            focusGame();
            waitAfterFocusChange();
            break;
        case Action::MOVE_WINDOW:
        case Action::COUNT: {
            const datakit::MenuResolution& size = datakit::MENU_RESOLUTIONS[SIZE_INDEX];
            _window.xdotool( { "windowmove", "--sync", std::to_string( _window.window() ),
                               std::to_string( randomInt( 0, SCREEN_WIDTH - size.width - 10 ) ),
                               std::to_string( randomInt( 0, SCREEN_HEIGHT - size.height - 30 ) ) } );
            break;
        }
        }
    }

    void sample( Clock::time_point begin )
    {
        Sample sample;
        sample.minutes = std::chrono::duration<double>( Clock::now() - begin ).count() / 60;
        sample.peakResidentKb = readStatusValue( _window.pid(), "VmHWM" );
        // A file that a save holds open for a moment, or a buffer of the frame being drawn, is no leak: the least
        // of a few readings counts.
        sample.residentKb = INT64_MAX;
        sample.threads = INT64_MAX;
        sample.descriptors = INT64_MAX;
        for ( int reading = 0; reading < 3; ++reading ) {
            if ( reading > 0 ) {
                std::this_thread::sleep_for( 200ms );
            }
            sample.residentKb = std::min( sample.residentKb, readStatusValue( _window.pid(), "VmRSS" ) );
            sample.threads = std::min( sample.threads, readStatusValue( _window.pid(), "Threads" ) );
            sample.descriptors = std::min( sample.descriptors, countDescriptors( _window.pid() ) );
        }
        sample.errorLines = countErrorLines( _window.log() );
        sample.clicks = _clicks;
        sample.clicksHeard = _clicksHeard;
        sample.actions = _actions;
        _samples.push_back( sample );
        std::printf( "%8.1f %10lld %12lld %8lld %12lld %7lld %7lld %7lld %8lld\n", sample.minutes,
                     static_cast<long long>( sample.residentKb ), static_cast<long long>( sample.peakResidentKb ),
                     static_cast<long long>( sample.threads ), static_cast<long long>( sample.descriptors ),
                     static_cast<long long>( sample.errorLines ), static_cast<long long>( sample.clicks ),
                     static_cast<long long>( sample.clicksHeard ), static_cast<long long>( sample.actions ) );
        std::fflush( stdout );
    }

    bool showsMenu()
    {
        const Image expected = expectedMenuFrame( SIZE_INDEX, allNormal() );
        const Sprite& cursor = tarnwick::getSprite( tarnwick::ImageId::SAMPLE_CURSOR, 0 );
        const Point pointer = awayFromButtons();
        const FrameCheck check{ COLOUR_BITS, { { pointer.x, pointer.y, cursor.width(), cursor.height() } } };
        return waitUntil(
            [&]() {
                const std::optional<Image> shot = _window.screenshot();
                return shot && compareFrames( *shot, expected, check ).isNone();
            },
            STATE_LIMIT );
    }

    ProgramWindow _window;
    TempDirectory _output;
    AudioCapture _capture;
    std::mt19937 _random;
    PlainWindow _other;
    std::optional<WindowGeometry> _windowed;
    std::vector<Sample> _samples;
    std::vector<std::string> _problems;
    std::vector<std::string> _lostClicks;
    Action _previousAction{ Action::MOVE };
    size_t _listenedTo{ 0 };
    std::optional<size_t> _lastLoudFrame;
    int64_t _bursts{ 0 };
    int64_t _clicks{ 0 };
    int64_t _clicksHeard{ 0 };
    int64_t _nonClicks{ 0 };
    int64_t _actions{ 0 };
    int64_t _fullScreenSwitches{ 0 };
    int64_t _wrongGeometry{ 0 };
    int64_t _untakenSwitches{ 0 };
};
} // namespace

int main( int argc, char** argv )
{
    if ( argc < 2 ) {
        std::fprintf( stderr, "usage: %s MINUTES [--seed N] [--program PATH]\n", argv[0] );
        return 2;
    }
    const long minutes = std::strtol( argv[1], nullptr, 10 );
    uint32_t seed = 1;
    std::string program;
    for ( int i = 2; i + 1 < argc; i += 2 ) {
        const std::string option = argv[i];
        if ( option == "--seed" ) {
            seed = static_cast<uint32_t>( std::strtoul( argv[i + 1], nullptr, 10 ) );
        } else if ( option == "--program" ) {
            program = argv[i + 1];
        }
    }
    if ( minutes < 1 ) {
        std::fprintf( stderr, "the run takes at least one minute\n" );
        return 2;
    }

    // SIGTERM and SIGINT stop the driver; SDL would turn them into quit events that nothing here reads.
    SDL_SetHint( SDL_HINT_NO_SIGNAL_HANDLERS, "1" );
    // The expected pictures come from this process's own catalogue on the sample data.
    SampleDataEnvironment sampleData;
    sampleData.SetUp();
    if ( testing::Test::HasFailure() ) {
        return 2;
    }

    std::string failure;
    const std::unique_ptr<XvfbServer> server = startXvfbServer( SCREEN_WIDTH, SCREEN_HEIGHT, &failure );
    if ( !server ) {
        std::fprintf( stderr, "Xvfb with openbox did not start: %s\n", failure.c_str() );
        return 2;
    }

    std::printf( "soak run of %ld minutes, seed %u\n", minutes, seed );
    bool passed = false;
    {
        SoakRun run( *server, program, seed );
        if ( !run.start() ) {
            run.judge();
            return 2;
        }
        if ( run.run( std::chrono::minutes( minutes ) ) ) {
            run.checkFinalFrame();
            run.end();
        }
        passed = run.judge();
    }
    sampleData.TearDown();
    return passed ? 0 : 1;
}
