#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/program_run.h"

// Clients of an X server (see XvfbServer) for tests that drive a real window.

// The status and output of an X client.
using ToolResult = ProgramResult;

// Runs a program found on PATH as a client of the display, with a time limit.
ToolResult runTool( const std::string& display, const std::string& program, const std::vector<std::string>& arguments,
                    std::chrono::milliseconds timeout );

// What a window manager sends when the user closes a window: WM_PROTOCOLS with WM_DELETE_WINDOW.
bool requestWindowClose( const std::string& display, uint64_t window );

// A screenshot in the frame buffer's pixel layout: red in bits 0-7, green 8-15, blue 16-23, alpha 255.
struct Screenshot
{
    int32_t width{ 0 };
    int32_t height{ 0 };
    std::vector<uint32_t> pixels;

    uint32_t at( int32_t x, int32_t y ) const { return pixels[static_cast<size_t>( y ) * width + x]; }
};

// The window's content as the X server holds it, taken with ImageMagick's import. Nothing when the window
// cannot be read (not mapped yet, gone) or the tool does not answer in time.
std::optional<Screenshot> takeWindowScreenshot( const std::string& display, uint64_t window,
                                                std::chrono::milliseconds timeout );
