#pragma once

#include <array>
#include <cstdint>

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

// The background picture with each button's look blended over it at the layer's offset.
Image expectedMenuFrame( int32_t sizeIndex, const MenuLooks& looks );
