#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/geometry.h"

struct SDL_Window;

// What the X server shows in the area of the window, row by row, in the frame buffer's pixel layout
// (red in the lowest byte) with alpha 0. Empty when the window is no X11 window or cannot be read.
std::vector<uint32_t> captureWindow( SDL_Window* window, const Rect& area );

// The window's client area on the screen as the X server holds it now (SDL's own record of it may lag); nothing when
// the window is no X11 window or cannot be read.
std::optional<Rect> readServerWindowArea( SDL_Window* window );

// The one window this process has made, if any.
SDL_Window* findWindow();

// The pixel at (x, y) of the window as the X server shows it, waiting up to 5 seconds for the expected value: the
// GL driver hands frames to the X server on a connection of its own, so a frame can arrive a little later.
// 0xDEADBEEF when the window cannot be read.
uint32_t readWindowPixel( SDL_Window* window, int32_t x, int32_t y, uint32_t expected );
