#pragma once

#include <memory>
#include <string>

#include "support/process.h"
#include "support/temp_directory.h"

// An Xvfb X server of its own for tests that need a real window: Xvfb picks a free display number and reports it.
// An EWMH window manager (openbox) runs on it as on a desktop, so that full screen, moves and close requests go
// through a window manager as they do for players. Both are stopped on destruction.
class XvfbServer
{
public:
    XvfbServer() = default;
    XvfbServer( const XvfbServer& ) = delete;
    XvfbServer& operator=( const XvfbServer& ) = delete;
    ~XvfbServer();

    // False when Xvfb cannot be started or reports no display in time, or its window manager does not come up.
    bool start( int width = 1280, int height = 1024 );

    // Ends the X server at once, as when a display goes away under its clients; the window manager goes with it.
    void kill();

    // ":N" once started.
    const std::string& display() const { return _display; }

    // Standard error of the server and its window manager, with that of failed attempts, for failure messages.
    std::string log() const;

private:
    bool _startOnce( int width, int height );
    void _stop();
    // Standard error of the current server and its window manager.
    std::string _currentOutput() const;

    TempDirectory _output;
    std::unique_ptr<ChildProcess> _process;
    std::unique_ptr<ChildProcess> _windowManager;
    std::string _display;
    std::string _failedAttempts;
    // What the current attempt was doing when it gave up.
    std::string _failedStep;
};
