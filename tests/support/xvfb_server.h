#pragma once

#include <memory>
#include <string>

#include "support/process.h"
#include "support/temp_directory.h"

// An Xvfb X server of its own for tests that need a real window: Xvfb picks a free display number and reports it.
// Stopped on destruction.
class XvfbServer
{
public:
    XvfbServer() = default;
    XvfbServer( const XvfbServer& ) = delete;
    XvfbServer& operator=( const XvfbServer& ) = delete;
    ~XvfbServer();

    // False when Xvfb cannot be started or reports no display in time.
    bool start( int width = 1280, int height = 1024 );

    // ":N" once started.
    const std::string& display() const { return _display; }

    // Standard error of the server, for failure messages.
    std::string log() const { return _process ? _process->standardError() : std::string(); }

private:
    TempDirectory _output;
    std::unique_ptr<ChildProcess> _process;
    std::string _display;
};
