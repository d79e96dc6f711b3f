#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/image.h"
#include "support/program_run.h"

// Clients of an X server (see XvfbServer) for tests that drive a real window.

// The status and output of an X client.
using ToolResult = ProgramResult;

// Runs a program found on PATH as a client of the display, with a time limit.
ToolResult runTool( const std::string& display, const std::string& program, const std::vector<std::string>& arguments,
                    std::chrono::milliseconds timeout );

// What a window manager sends when the user closes a window: WM_PROTOCOLS with WM_DELETE_WINDOW.
bool requestWindowClose( const std::string& display, uint64_t window );

// What a window manager does when the user clicks a window's close button: the _NET_CLOSE_WINDOW request to the
// root window, which the window manager turns into WM_DELETE_WINDOW for the program.
bool requestWindowManagerClose( const std::string& display, uint64_t window );

// True once an EWMH window manager runs on the display (the root window names its check window).
bool isWindowManagerRunning( const std::string& display );

// True once a window mapped on the display becomes viewable within the limit: the window manager has taken it in,
// as it will take the program's (SDL waits for that when it shows a window, for ever if it never comes).
bool isWindowMappedInTime( const std::string& display, std::chrono::milliseconds limit );

// The window's place on the screen and size, as the X server holds them (the client area, without the frame).
struct WindowGeometry
{
    int32_t x{ 0 };
    int32_t y{ 0 };
    int32_t width{ 0 };
    int32_t height{ 0 };

    bool operator==( const WindowGeometry& other ) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// Nothing when the window cannot be read.
std::optional<WindowGeometry> readWindowGeometry( const std::string& display, uint64_t window );

// A plain window of another X client, mapped at once, to take the focus away from the program's window. Destroyed
// with the object.
class PlainWindow
{
public:
    explicit PlainWindow( const std::string& display );
    PlainWindow( const PlainWindow& ) = delete;
    PlainWindow& operator=( const PlainWindow& ) = delete;
    ~PlainWindow();

    // 0 when the display could not be reached.
    uint64_t id() const { return _window; }

private:
    void* _connection{ nullptr };
    uint64_t _window{ 0 };
};

// The first window whose title contains the text, searched for until one appears or the limit passes. Under load
// `xdotool search --sync` can give up at once, so a failed search is made again until the deadline. Nothing when
// no window appeared; the reason is then in `problem`.
std::optional<uint64_t> waitForWindow( const std::string& display, const std::string& title,
                                       std::chrono::milliseconds limit, std::string& problem );

// The window's content as the X server holds it, taken with ImageMagick's import, in the frame buffer's pixel layout
// (red in bits 0-7, green 8-15, blue 16-23) with alpha 255. Nothing when the window cannot be read (not mapped yet,
// gone) or the tool does not answer in time.
std::optional<Image> takeWindowScreenshot( const std::string& display, uint64_t window,
                                           std::chrono::milliseconds timeout );
