#pragma once

namespace Game
{
// The main menu, whose loop is the program's main loop: paints the menu picture for the frame-buffer size and its
// five buttons, then runs one pass per frame until the event engine reports that the program is to end.
void MainMenu();
} // namespace Game
