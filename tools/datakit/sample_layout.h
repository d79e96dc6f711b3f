#pragma once

#include <cstdint>

#include "engine/geometry.h"
#include "tarnwick/game/asset_entries.h"
#include "tarnwick/game/main_menu_layers.h"

// What the sample data set holds and where its menu pictures lie, for the kit and for tests that run the
// engine on the sample set.
namespace datakit
{
inline constexpr const char* SAMPLE_MAIN_ARCHIVE = "valdmoor.q7r";
inline constexpr const char* SAMPLE_MUSIC_ARCHIVE = "music.q7r";
inline constexpr const char* SAMPLE_DATA_DIRECTORY = "data";

inline constexpr const char* CURSOR_ENTRY = tarnwick::imageEntryName( tarnwick::ImageId::SAMPLE_CURSOR );
inline constexpr const char* BUTTON_SOUND_ENTRY = tarnwick::audioEntryName( tarnwick::AudioId::BUTTON );
inline constexpr const char* MENU_MUSIC_ENTRY = tarnwick::audioEntryName( tarnwick::AudioId::MAIN_MENU );

// The three menu resolutions, in the order of the catalogue's ids, with the entries of their pictures.
struct MenuResolution
{
    int32_t width;
    int32_t height;
    const char* backgroundEntry;
    const char* layersEntry;
};

constexpr MenuResolution menuResolution( const tarnwick::MenuResolution& resolution )
{
    return { resolution.width, resolution.height, tarnwick::imageEntryName( resolution.background ),
             tarnwick::imageEntryName( resolution.layers ) };
}

using tarnwick::MENU_RESOLUTION_COUNT;
inline constexpr MenuResolution MENU_RESOLUTIONS[MENU_RESOLUTION_COUNT] = {
    menuResolution( tarnwick::MENU_RESOLUTIONS[0] ), menuResolution( tarnwick::MENU_RESOLUTIONS[1] ),
    menuResolution( tarnwick::MENU_RESOLUTIONS[2] )
};

// The menu picture's layers, as the game reads them.
using tarnwick::MENU_BUTTON_COUNT;
using tarnwick::MENU_BUTTON_LAYERS;
using tarnwick::MENU_CREST_LAYER;
using tarnwick::MENU_LAYER_COUNT;
using tarnwick::MENU_PANEL_LAYER;
using tarnwick::MENU_TITLE_LAYER;
using tarnwick::MenuButtonLayers;

// Row height of the large font, in which the menu draws its captions.
inline constexpr int32_t CAPTION_ROW_HEIGHT = 33;

// Where one button's layers lie. The face is the button's plate; the normal layer adds its drop shadow,
// the highlighted layer a glow on every side, and the pressed layer is the face moved down and right,
// so all three rectangles differ.
struct MenuButtonGeometry
{
    Rect face;
    Rect normal;
    Rect highlighted;
    Rect pressed;
    Rect caption;
};

struct MenuLayout
{
    int32_t width{ 0 };
    int32_t height{ 0 };
    Rect panel;
    Rect title;
    Rect crest;
    MenuButtonGeometry buttons[MENU_BUTTON_COUNT]; // in the order of MENU_BUTTON_LAYERS
    int32_t glow{ 0 };                             // width of the highlighted layer's glow
};

// The layout of the resolution with that index (0 to 2); index 0 for any other value.
MenuLayout getMenuLayout( int32_t resolutionIndex );

// Top-to-bottom order of the buttons on the screen, as indices into MENU_BUTTON_LAYERS.
inline constexpr int32_t MENU_BUTTON_SCREEN_ORDER[MENU_BUTTON_COUNT] = { 2, 0, 1, 3, 4 };

// Offset of the pressed layer from the face.
inline constexpr int32_t PRESSED_SHIFT = 2;

// The fonts: entry, the row height their glyphs fit, and the DejaVu face they are rendered from.
struct SampleFont
{
    const char* entry;
    int32_t rowHeight;
    const char* faceFile;
    bool glyphsLeftOfPen; // the button fonts: every glyph has a negative x
};

inline constexpr int32_t SAMPLE_FONT_COUNT = 9;
inline constexpr SampleFont SAMPLE_FONTS[SAMPLE_FONT_COUNT] = {
    { tarnwick::imageEntryName( tarnwick::ImageId::FONT_PROSE_ANTIQUE_10 ), 15, "DejaVuSerif-Bold.ttf",
      true }, // button sizes
    { tarnwick::imageEntryName( tarnwick::ImageId::FONT_PROSE_ANTIQUE_12 ), 13, "DejaVuSans.ttf",
      false }, // not used by the engine
    { tarnwick::imageEntryName( tarnwick::ImageId::FONT_PROSE_ANTIQUE_14 ), 11, "DejaVuSans.ttf",
      false }, // small, variant 0
    { tarnwick::imageEntryName( tarnwick::ImageId::FONT_PROSE_ANTIQUE_16 ), 11, "DejaVuSans-Bold.ttf",
      false }, // small, variant 1
    { tarnwick::imageEntryName( tarnwick::ImageId::FONT_PROSE_ANTIQUE_18 ), 11, "DejaVuSerif.ttf",
      false }, // small, variant 2
    { tarnwick::imageEntryName( tarnwick::ImageId::FONT_PROSE_ANTIQUE_20 ), 17, "DejaVuSerif.ttf", false }, // normal
    { tarnwick::imageEntryName( tarnwick::ImageId::FONT_PROSE_ANTIQUE_22 ), 25, "DejaVuSerif.ttf",
      false }, // not used by the engine
    { tarnwick::imageEntryName( tarnwick::ImageId::FONT_PROSE_ANTIQUE_24 ), 29, "DejaVuSerif-Bold.ttf",
      false }, // not used by the engine
    { tarnwick::imageEntryName( tarnwick::ImageId::FONT_PROSE_ANTIQUE_26 ), CAPTION_ROW_HEIGHT, "DejaVuSerif-Bold.ttf",
      false } // large
};

// The button click: 8-bit mono samples.
inline constexpr uint32_t BUTTON_SOUND_SAMPLE_RATE = 22050;
// The menu music: a WAVE file of 16-bit mono samples that loops without a seam.
inline constexpr uint32_t MENU_MUSIC_SAMPLE_RATE = 22050;

// The cursor's frame 0: an arrow whose tip, the hot spot, is the top-left pixel.
inline constexpr int32_t CURSOR_FRAME_COUNT = 2;
} // namespace datakit
