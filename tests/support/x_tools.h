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
