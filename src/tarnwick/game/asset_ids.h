#pragma once

#include <cstdint>

namespace tarnwick
{
// Picture assets of the main archive.
enum class ImageId : int32_t
{
    NONE = 0,
    MAIN_MENU_LAYERS_0800,
    MAIN_MENU_LAYERS_1024,
    MAIN_MENU_LAYERS_1280,
    MAIN_MENU_BACKGROUND_0800,
    MAIN_MENU_BACKGROUND_1024,
    MAIN_MENU_BACKGROUND_1280,
    SAMPLE_CURSOR,
    FONT_PROSE_ANTIQUE_10,
    FONT_PROSE_ANTIQUE_12,
    FONT_PROSE_ANTIQUE_14,
    FONT_PROSE_ANTIQUE_16,
    FONT_PROSE_ANTIQUE_18,
    FONT_PROSE_ANTIQUE_20,
    FONT_PROSE_ANTIQUE_22,
    FONT_PROSE_ANTIQUE_24,
    FONT_PROSE_ANTIQUE_26,
    COUNT
};

// Sound assets, looked up in the main archive first and then in the music archive.
enum class AudioId : int32_t
{
    NONE = 0,
    MAIN_MENU,
    BUTTON,
    COUNT
};

} // namespace tarnwick
