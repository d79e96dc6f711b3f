/*
 * Drives the real program in an X window from start to exit. start builds the environment,
 * launches the program and keeps the id of the window it finds by title; screenshots and close
 * requests use that id, so they need a successful start first. Settings files go into the private
 * HOME, which the program receives as its HOME variable. Failures carry the program's error output
 * and log in their text.
 */
#include "support/program_window.h"

#include <csignal>
#include <filesystem>

#include "support/sample_data.h"
#include "support/x_tools.h"

namespace
{
const char* const WINDOW_TITLE = "tarnwick engine, version: ";
} // namespace

std::unique_ptr<XvfbServer> startXvfbServer( const int32_t width, const int32_t height, std::string* failure )
{
    // Each attempt uses a new server object, and a failed one is destroyed before the next begins.
    // The logs of failed attempts are appended to the failure text, which therefore can be
    // non-empty even when a later attempt succeeds.
    for ( int attempt = 0; attempt < 3; ++attempt ) {
        auto server = std::make_unique<XvfbServer>();
        if ( server->start( width, height ) ) {
            return server;
        }
        if ( failure != nullptr ) {
            *failure += server->log();
        }
    }
    return nullptr;
}

ProgramWindow::~ProgramWindow()
{
    // SIGTERM gives the program up to EXIT_LIMIT to shut down by itself. If it still runs after
    // that, the destructor of _process kills it; that member is declared after the two folders, so
    // it is destroyed before them.
    if ( _process.pid() > 0 && !_process.hasExited() ) {
        _process.sendSignal( SIGTERM );
        _process.waitForExit( EXIT_LIMIT );
    }
}

void ProgramWindow::writeConfigFile( const std::string& name, const std::string& text ) const
{
    std::error_code error;
    // The overload with an error code does not throw, and a folder that already exists is no
    // error.
    std::filesystem::create_directories( settingsFolder(), error );
    writeTextFile( configFile( name ), text );
}

testing::AssertionResult ProgramWindow::start( const std::map<std::string, std::string>& variables )
{
    std::string error;
    const std::string data = sampleDataDirectory( error );
    if ( data.empty() ) {
        return testing::AssertionFailure() << error;
    }

    // In a sanitizer build the leak check stays off in the program: the X, D-Bus and GL libraries of a real window
    // keep allocations until exit, and the report would turn the exit status into 1. Elsewhere the variable means
    // nothing.
    std::map<std::string, std::string> environment{ { "HOME", _home.path() },
                                                    { "TARNWICK_DATA", data },
                                                    { "DISPLAY", _display },
                                                    { "SDL_AUDIODRIVER", "dummy" },
                                                    { "LSAN_OPTIONS", "detect_leaks=0" } };
    // The caller's variables come last, so they can replace any of the defaults above, HOME and
    // DISPLAY included.
    for ( const auto& [name, value] : variables ) {
        environment[name] = value;
    }
    // The test process may itself run with SDL_VIDEODRIVER set to "dummy", as
    // SampleDataEnvironment sets it. Inherited, that would keep the program from opening an X
    // window. A value in `variables` still gets through, because ChildProcess::start removes names
    // before it adds.
    if ( !_process.start( _program, {}, environment, { "SDL_VIDEODRIVER", "APPDATA" }, _output.path() ) ) {
        return testing::AssertionFailure() << "cannot start " << _program;
    }

    std::string problem;
    // When no window appears the program is left running, and the destructor ends it.
    const std::optional<uint64_t> window = waitForWindow( _display, WINDOW_TITLE, TOOL_LIMIT, problem );
    if ( !window ) {
        return testing::AssertionFailure()
               << "no window titled \"" << WINDOW_TITLE << "\" appeared (" << problem << "); " << describe();
    }
    _window = *window;
    return testing::AssertionSuccess();
}

void ProgramWindow::findWindowAgain()
{
    std::string problem;
    const std::optional<uint64_t> window = waitForWindow( _display, WINDOW_TITLE, TOOL_LIMIT, problem );
    if ( window ) {
        _window = *window;
    }
}

testing::AssertionResult ProgramWindow::xdotool( const std::vector<std::string>& arguments ) const
{
    const ToolResult result = runTool( _display, "xdotool", arguments, TOOL_LIMIT );
    if ( result.status != 0 ) {
        return testing::AssertionFailure()
               << "xdotool " << ( arguments.empty() ? "" : arguments[0] ) << ": " << result.errorOutput;
    }
    return testing::AssertionSuccess();
}

std::optional<Image> ProgramWindow::screenshot() const
{
    return takeWindowScreenshot( _display, _window, TOOL_LIMIT );
}

bool ProgramWindow::isRunning()
{
    // hasExited only repeats what an earlier wait found out, so a wait of zero length first
    // collects an exit that has happened since.
    _process.waitForExit( std::chrono::milliseconds( 0 ) );
    return !_process.hasExited();
}

bool ProgramWindow::terminate() const
{
    return _process.sendSignal( SIGTERM );
}

bool ProgramWindow::close() const
{
    return requestWindowClose( _display, _window );
}

bool ProgramWindow::closeThroughWindowManager() const
{
    return requestWindowManagerClose( _display, _window );
}

// Works in two steps, each with its own failure text: the request must go out, then the program
// must exit with 0 within EXIT_LIMIT.
testing::AssertionResult ProgramWindow::endsWithStatusZero( const Ending ending )
{
    bool isAsked = false;
    switch ( ending ) {
    case Ending::SIGNAL:
        isAsked = terminate();
        break;
    case Ending::CLOSE:
        isAsked = close();
        break;
    case Ending::WINDOW_MANAGER_CLOSE:
        isAsked = closeThroughWindowManager();
        break;
    }
    // With Ending::SIGNAL this also fails when an earlier wait has already collected the exit,
    // because sendSignal refuses a process known to have ended.
    if ( !isAsked ) {
        return testing::AssertionFailure() << ( ending == Ending::SIGNAL ? "no SIGTERM" : "cannot close the window" );
    }
    const std::optional<int> status = waitForExit();
    // An empty optional is unequal to 0, so a timeout and death by a signal fail here too and are
    // reported as "none".
    if ( status != 0 ) {
        return testing::AssertionFailure()
               << "exit status " << ( status ? std::to_string( *status ) : "none" ) << "; " << describe();
    }
    return testing::AssertionSuccess();
}

std::string ProgramWindow::describe() const
{
    return "program output: " + _process.standardError() + " log: " + log();
}
