#pragma once

#include <cstdint>

#include "tarnwick/game/asset_ids.h"

// The main menu's pictures for each frame-buffer size, the layers of the layered picture and the buttons they make.
// Data only: the menu and the sample data set's layout both take it from here.
namespace tarnwick
{
// The menu pictures of each frame-buffer size the menu is drawn at.
struct MenuResolution
{
    int32_t width;
    int32_t height;
    ImageId background;
    ImageId layers;
};

inline constexpr int32_t MENU_RESOLUTION_COUNT = 3;
inline constexpr MenuResolution MENU_RESOLUTIONS[MENU_RESOLUTION_COUNT] = {
    { 800, 600, ImageId::MAIN_MENU_BACKGROUND_0800, ImageId::MAIN_MENU_LAYERS_0800 },
    { 1024, 768, ImageId::MAIN_MENU_BACKGROUND_1024, ImageId::MAIN_MENU_LAYERS_1024 },
    { 1280, 1024, ImageId::MAIN_MENU_BACKGROUND_1280, ImageId::MAIN_MENU_LAYERS_1280 }
};

// Layers 0 to 2 are decorations that the background picture already shows; then four layers per button.
inline constexpr int32_t MENU_LAYER_COUNT = 23;
inline constexpr int32_t MENU_PANEL_LAYER = 0;
inline constexpr int32_t MENU_TITLE_LAYER = 1;
inline constexpr int32_t MENU_CREST_LAYER = 2;

// A button's four consecutive layers.
struct MenuButtonLayers
{
    const char* caption;
    int32_t highlighted;
    int32_t pressed;
    int32_t normal;
    int32_t captionArea;
};

// The buttons in the order of their layers.
inline constexpr int32_t MENU_BUTTON_COUNT = 5;
inline constexpr MenuButtonLayers MENU_BUTTON_LAYERS[MENU_BUTTON_COUNT] = { { "Load Game", 3, 4, 5, 6 },
                                                                            { "Multiplayer", 7, 8, 9, 10 },
                                                                            { "New Game", 11, 12, 13, 14 },
                                                                            { "Options", 15, 16, 17, 18 },
                                                                            { "Quit", 19, 20, 21, 22 } };

// The order in which the menu makes, draws, updates and tests the buttons for clicks, as indices into
// MENU_BUTTON_LAYERS.
inline constexpr int32_t MENU_BUTTON_ORDER[MENU_BUTTON_COUNT] = { 2, 0, 3, 1, 4 };
} // namespace tarnwick
