#include "support/xvfb_server.h"

#include <cctype>
#include <csignal>
#include <filesystem>
#include <optional>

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
    _stop();
}

void XvfbServer::_stop()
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
    // On a loaded machine a server or its window manager now and then fails to come up; a fresh pair is tried
    // before the test is failed, and the failed attempts stay in the log.
    constexpr int attempts = 3;
    for ( int attempt = 1; attempt <= attempts; ++attempt ) {
        if ( _startOnce( width, height ) ) {
            return true;
        }
        _failedAttempts +=
            "attempt " + std::to_string( attempt ) + " (" + _failedStep + "): " + _currentOutput() + "\n";
        _stop();
        _windowManager.reset();
        _process.reset();
        _display.clear();
    }
    return false;
}

bool XvfbServer::_startOnce( const int width, const int height )
{
    _failedStep = "Xvfb could not be run";
    _process = std::make_unique<ChildProcess>();
    const std::string screen = std::to_string( width ) + "x" + std::to_string( height ) + "x24";
    // Without -noreset the server resets whenever its last client leaves, and a reset drops the clients that connect
    // meanwhile: the probes below come and go before the window manager has connected, and a reset then ended the
    // window manager or the test's own connection ("X connection to :0 broken").
    if ( !_process->start( "/usr/bin/Xvfb",
                           { "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset" }, {}, {},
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
        _failedStep = _process->hasExited() ? "Xvfb ended without a display" : "Xvfb reported no display in time";
        return false;
    }

    _display = ":" + number;

    // The window manager keeps its files in the server's output folder, away from the user's.
    _failedStep = "the window manager could not be run on " + _display;
    _windowManager = std::make_unique<ChildProcess>();
    const std::string home = _output.file( "window-manager" );
    std::error_code error;
    std::filesystem::create_directories( home, error );
    if ( !_windowManager->start( "/usr/bin/openbox", { "--sm-disable" },
                                 { { "DISPLAY", _display },
                                   { "HOME", home },
                                   { "XDG_CONFIG_HOME", home + "/config" },
                                   { "XDG_CACHE_HOME", home + "/cache" } },
                                 {}, home ) ) {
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
    if ( !isRunning || _windowManager->hasExited() ) {
        _failedStep = "the window manager did not come up on " + _display;
        if ( _windowManager->hasExited() ) {
            const std::optional<int> status = _windowManager->waitForExit( 0ms );
            _failedStep += status ? ", it ended with status " + std::to_string( *status ) : ", it ended by a signal";
        }
        if ( _process->waitForExit( 0ms ); _process->hasExited() ) {
            _failedStep += ", the server had ended";
        }
        return false;
    }
    // Up and taking windows in: a window shown now is mapped.
    _failedStep = "no window was mapped in time on " + _display;
    return isWindowMappedInTime( _display, 20s );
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
    return _failedAttempts + _currentOutput();
}

std::string XvfbServer::_currentOutput() const
{
    std::string text = _process ? _process->standardError() : std::string();
    if ( _windowManager ) {
        text += " window manager: " + _windowManager->standardError();
    }
    return text;
}
