#pragma once

#include <cstdint>
#include <vector>

#include "engine/geometry.h"

struct SDL_Window;

// What the X server shows in the area of the window, row by row, in the frame buffer's pixel layout
// (red in the lowest byte) with alpha 0. Empty when the window is no X11 window or cannot be read.
std::vector<uint32_t> captureWindow( SDL_Window* window, const Rect& area );
