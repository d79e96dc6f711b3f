#include "support/xvfb_server.h"

#include <cctype>
#include <csignal>
#include <filesystem>

#include "support/x_tools.h"

namespace
{
using namespace std::chrono_literals;

// The display number that -displayfd writes once the server accepts connections, ended by a line break.
std::string readDisplayNumber( const std::string& output )
{
    const size_t end = output.find( '\n' );
    if ( end == std::string::npos || end == 0 ) {
        return {};
    }
    for ( size_t i = 0; i < end; ++i ) {
        if ( std::isdigit( static_cast<unsigned char>( output[i] ) ) == 0 ) {
            return {};
        }
    }
    return output.substr( 0, end );
}
} // namespace

XvfbServer::~XvfbServer()
{
    if ( _windowManager && !_windowManager->hasExited() ) {
        _windowManager->sendSignal( SIGTERM );
        _windowManager->waitForExit( 5s );
    }
    if ( _process && !_process->hasExited() ) {
        // A polite stop lets the server remove its lock file and socket.
        _process->sendSignal( SIGTERM );
        _process->waitForExit( 5s );
    }
}

bool XvfbServer::start( const int width, const int height )
{
    _process = std::make_unique<ChildProcess>();
    const std::string screen = std::to_string( width ) + "x" + std::to_string( height ) + "x24";
    if ( !_process->start( "/usr/bin/Xvfb", { "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp" }, {}, {},
                           _output.path() ) ) {
        return false;
    }

    std::string number;
    const bool started = waitUntil(
        [this, &number]() {
            number = readDisplayNumber( _process->standardOutput() );
            if ( !number.empty() ) {
                return true;
            }
            _process->waitForExit( 0ms );
            return _process->hasExited();
        },
        20s );

    if ( !started || number.empty() ) {
        return false;
    }

    _display = ":" + number;

    // The window manager keeps its files in the server's output folder, away from the user's.
    _windowManager = std::make_unique<ChildProcess>();
    const std::string home = _output.file( "window-manager" );
    std::error_code error;
    std::filesystem::create_directories( home, error );
    if ( !_windowManager->start( "/usr/bin/openbox", { "--sm-disable" },
                                 { { "DISPLAY", _display },
                                   { "HOME", home },
                                   { "XDG_CONFIG_HOME", home + "/config" },
                                   { "XDG_CACHE_HOME", home + "/cache" } },
                                 {}, _output.path() ) ) {
        return false;
    }
    const bool isRunning = waitUntil(
        [this]() {
            if ( isWindowManagerRunning( _display ) ) {
                return true;
            }
            _windowManager->waitForExit( 0ms );
            return _windowManager->hasExited();
        },
        20s );
    // Up and taking windows in: a window shown now is mapped.
    return isRunning && !_windowManager->hasExited() && isWindowMappedInTime( _display, 20s );
}

void XvfbServer::kill()
{
    if ( _process && !_process->hasExited() ) {
        _process->sendSignal( SIGKILL );
        _process->waitForExit( 5s );
    }
}

std::string XvfbServer::log() const
{
    std::string text = _process ? _process->standardError() : std::string();
    if ( _windowManager ) {
        text += " window manager: " + _windowManager->standardError();
    }
    return text;
}
