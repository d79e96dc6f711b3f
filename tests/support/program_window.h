#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/image.h"
#include "support/process.h"
#include "support/temp_directory.h"
#include "support/xvfb_server.h"

// The real program on the sample set in a window of a private X server, for end-to-end tests: a HOME of its own,
// its output kept for failure messages, and its one window found by its title. Every wait polls with a generous
// limit, so a slow machine only makes a test slower.

// A server that does not come up on a busy machine gets a second and a third chance; null when none does, with the
// servers' own output and the step each attempt stopped at in the failure text when one is asked for.
std::unique_ptr<XvfbServer> startXvfbServer( int32_t width, int32_t height, std::string* failure = nullptr );

class ProgramWindow
{
public:
    static constexpr std::chrono::seconds TOOL_LIMIT{ 60 };
    static constexpr std::chrono::seconds EXIT_LIMIT{ 60 };

    explicit ProgramWindow( const XvfbServer& server ) : _display( server.display() ) {}
    ProgramWindow( const ProgramWindow& ) = delete;
    ProgramWindow& operator=( const ProgramWindow& ) = delete;
    // A program that still runs gets SIGTERM.
    ~ProgramWindow();

    // The settings folder, and a file in it.
    std::string settingsFolder() const { return _home.file( ".tarnwick" ); }
    std::string configFile( const std::string& name ) const { return _home.file( ".tarnwick/" + name ); }
    // Writes the file into the settings folder, which it creates.
    void writeConfigFile( const std::string& name, const std::string& text ) const;

    // Starts the program on the sample set and waits for its window. SDL's audio driver is "dummy" unless the
    // variables name another; they replace or add to the program's environment.
    testing::AssertionResult start( const std::map<std::string, std::string>& variables = {} );

    // The program to start instead of the build's own (a copy that a rebuild does not replace).
    void setProgram( const std::string& path ) { _program = path; }

    const std::string& display() const { return _display; }
    pid_t pid() const { return _process.pid(); }
    uint64_t window() const { return _window; }
    // Looks the window up again by its title: the program replaces its window when the resolution it starts with
    // gives way to another (one without menu pictures). The old id stays when no window appears in time.
    void findWindowAgain();

    // Runs xdotool on the program's display.
    testing::AssertionResult xdotool( const std::vector<std::string>& arguments ) const;
    // What the window shows now; nothing when it cannot be read.
    std::optional<Image> screenshot() const;

    bool terminate() const;
    bool sendSignal( int signalNumber ) const { return _process.sendSignal( signalNumber ); }
    // True once the program has installed its handler for the signal.
    bool catchesSignal( int signalNumber ) const { return _process.catchesSignal( signalNumber ); }
    // What a window manager sends when the user closes the window.
    bool close() const;
    // The user's close request to the window manager, which passes it on to the program.
    bool closeThroughWindowManager() const;
    std::optional<int> waitForExit() { return _process.waitForExit( EXIT_LIMIT ); }
    bool hasExited() const { return _process.hasExited(); }
    // False once the program has ended, without waiting.
    bool isRunning();

    enum class Ending
    {
        SIGNAL,              // SIGTERM
        CLOSE,               // the window closed as a window manager does
        WINDOW_MANAGER_CLOSE // the close request made to the window manager
    };

    // Ends the program that way and expects exit status 0.
    testing::AssertionResult endsWithStatusZero( Ending ending );

    std::string standardError() const { return _process.standardError(); }
    std::string log() const { return readTextFile( configFile( "tarnwick.log" ) ); }
    // The program's output and log, for failure messages.
    std::string describe() const;

private:
    std::string _display;
    std::string _program{ TARNWICK_BINARY };
    TempDirectory _home;
    TempDirectory _output;
    ChildProcess _process;
    uint64_t _window{ 0 };
};
