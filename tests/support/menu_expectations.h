#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "datakit/sample_layout.h"
#include "engine/geometry.h"
#include "engine/image.h"
#include "support/pixel_at.h"
#include "tarnwick/game/game_assets.h"

// What the main menu must show on the kit's sample data, made from the pictures of the asset catalogue.
// Menu sizes are indices into datakit::MENU_RESOLUTIONS, buttons indices into datakit::MENU_BUTTON_LAYERS.

enum class ButtonLook
{
    NORMAL,
    HIGHLIGHTED,
    PRESSED
};

using MenuLooks = std::array<ButtonLook, datakit::MENU_BUTTON_COUNT>;

inline MenuLooks allNormal()
{
    MenuLooks looks;
    looks.fill( ButtonLook::NORMAL );
    return looks;
}

// The same looks with one button changed.
inline MenuLooks withLook( int32_t button, ButtonLook look )
{
    MenuLooks looks = allNormal();
    looks[button] = look;
    return looks;
}

tarnwick::ImageId menuBackgroundId( int32_t sizeIndex );
tarnwick::ImageId menuLayersId( int32_t sizeIndex );

// The layer of the layered menu picture that shows the look of the button.
int32_t lookLayer( int32_t button, ButtonLook look );

// Where a layer lies: its offset and size.
Rect menuLayerArea( int32_t sizeIndex, int32_t layer );

// Everything a button may ever paint over: the bounding box of its three looks.
Rect buttonReach( int32_t sizeIndex, int32_t button );

// The point inside all three looks of a button that lies nearest their common centre.
Point buttonCentre( int32_t sizeIndex, int32_t button );

// A caption as the menu draws it: one line of the large font's glyphs (each blended at the pen plus its offset,
// the pen moving on by the glyph's x plus width, 8 for a space), its row's top at the area's top and the line
// centred in the area's width (at the area's left edge when the width is 0). The caption must fit the width.
void drawExpectedCaption( Image& frame, const Rect& area, const std::string& caption );

// The background picture with each button's look blended over it at the layer's offset.
Image expectedLooksFrame( int32_t sizeIndex, const MenuLooks& looks );

// The looks with each button's caption over them.
Image expectedMenuFrame( int32_t sizeIndex, const MenuLooks& looks );
