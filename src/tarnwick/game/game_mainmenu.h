#pragma once

#include <cstdint>
#include <vector>

#include "tarnwick/game/game_assets.h"

namespace Game
{
// True for the frame-buffer sizes that the main menu has pictures for: 800 x 600, 1024 x 768 and 1280 x 1024.
bool isMainMenuSize( int32_t width, int32_t height );

// The pictures that the main menu paints at a frame-buffer size: its background, its layered picture and the font of
// the button captions; none for a size without menu pictures.
std::vector<tarnwick::ImageId> getMainMenuPictures( int32_t width, int32_t height );

// The main menu, whose loop is the program's main loop: paints the menu picture for the frame-buffer size and its
// five buttons, then runs one pass per frame until the event engine reports that the program is to end.
void MainMenu();
} // namespace Game
