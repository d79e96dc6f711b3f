/*
 * Works out what the main menu should look like from the catalogue's own sprites, so that tests
 * can compare whole frames. A button and a look select a layer of the menu picture, and the
 * offsets and sizes of such layers give a button's reach, its centre and the place of its caption.
 * Frames are built from the bottom up, background, looks, then captions, because each blend goes
 * over what is already there.
 */
#include "support/menu_expectations.h"

#include <algorithm>

#include <gtest/gtest.h>

using tarnwick::ImageId;

ImageId menuBackgroundId( const int32_t sizeIndex )
{
    const ImageId ids[] = { ImageId::MAIN_MENU_BACKGROUND_0800, ImageId::MAIN_MENU_BACKGROUND_1024,
                            ImageId::MAIN_MENU_BACKGROUND_1280 };
    // The index is not checked: it must be 0 to 2, in the order of the list.
    return ids[sizeIndex];
}

ImageId menuLayersId( const int32_t sizeIndex )
{
    const ImageId ids[] = { ImageId::MAIN_MENU_LAYERS_0800, ImageId::MAIN_MENU_LAYERS_1024,
                            ImageId::MAIN_MENU_LAYERS_1280 };
    return ids[sizeIndex];
}

int32_t lookLayer( const int32_t button, const ButtonLook look )
{
    const datakit::MenuButtonLayers& layers = datakit::MENU_BUTTON_LAYERS[button];
    switch ( look ) {
    case ButtonLook::NORMAL:
        return layers.normal;
    case ButtonLook::HIGHLIGHTED:
        return layers.highlighted;
    case ButtonLook::PRESSED:
        return layers.pressed;
    }
    return layers.normal;
}

Rect menuLayerArea( const int32_t sizeIndex, const int32_t layer )
{
    const Sprite& sprite = tarnwick::getSprite( menuLayersId( sizeIndex ), layer );
    return { sprite.x(), sprite.y(), sprite.width(), sprite.height() };
}

Rect buttonReach( const int32_t sizeIndex, const int32_t button )
{
    Rect reach;
    for ( const ButtonLook look : { ButtonLook::NORMAL, ButtonLook::HIGHLIGHTED, ButtonLook::PRESSED } ) {
        reach = getBoundingRect( reach, menuLayerArea( sizeIndex, lookLayer( button, look ) ) );
    }
    return reach;
}

// Intersects the three looks and takes the middle, so the point stays on the button when a change
// of look changes its area. Spans in x of 100 to 200, 96 to 204 and 102 to 202 share 102 to 200,
// which gives 151. The looks must overlap, or the point can lie outside them.
Point buttonCentre( const int32_t sizeIndex, const int32_t button )
{
    int32_t left = INT32_MIN;
    int32_t top = INT32_MIN;
    int32_t right = INT32_MAX;
    int32_t bottom = INT32_MAX;
    for ( const ButtonLook look : { ButtonLook::NORMAL, ButtonLook::HIGHLIGHTED, ButtonLook::PRESSED } ) {
        const Rect area = menuLayerArea( sizeIndex, lookLayer( button, look ) );
        left = std::max( left, area.x );
        top = std::max( top, area.y );
        right = std::min( right, area.x + area.width );
        bottom = std::min( bottom, area.y + area.height );
    }
    return { ( left + right ) / 2, ( top + bottom ) / 2 };
}

void drawExpectedCaption( Image& frame, const Rect& area, const std::string& caption )
{
    constexpr int32_t spaceWidth = 8;
    const auto glyphOf = []( const char character ) -> const Sprite& {
        // The cast keeps bytes above 127 from becoming negative sprite indices where char is
        // signed.
        return tarnwick::getSprite( ImageId::FONT_PROSE_ANTIQUE_26, static_cast<uint8_t>( character ) );
    };

    int32_t width = 0;
    for ( const char character : caption ) {
        // Must add up the same steps as the pen takes in the drawing loop below, or the line is no
        // longer centred.
        width += character == ' ' ? spaceWidth : glyphOf( character ).x() + glyphOf( character ).width();
    }
    if ( area.width > 0 ) {
        // A caption that is too wide fails the test but is still drawn.
        EXPECT_LE( width, area.width ) << "\"" << caption << "\" takes more than one line";
    }

    // A caption 81 pixels wide in an area 200 wide at x 100 starts at 100 + 119 / 2 = 159.
    int32_t pen = area.x + ( area.width > 0 ? ( area.width - width ) / 2 : 0 );
    for ( const char character : caption ) {
        if ( character == ' ' ) {
            pen += spaceWidth;
            continue;
        }
        const Sprite& glyph = glyphOf( character );
        blit( glyph, frame, pen + glyph.x(), area.y + glyph.y() );
        pen += glyph.x() + glyph.width();
    }
}

Image expectedLooksFrame( const int32_t sizeIndex, const MenuLooks& looks )
{
    Image frame( tarnwick::getSprite( menuBackgroundId( sizeIndex ), 0 ) );
    for ( int32_t button = 0; button < datakit::MENU_BUTTON_COUNT; ++button ) {
        const Sprite& sprite = tarnwick::getSprite( menuLayersId( sizeIndex ), lookLayer( button, looks[button] ) );
        blit( sprite, frame, sprite.x(), sprite.y() );
    }
    return frame;
}

Image expectedMenuFrame( const int32_t sizeIndex, const MenuLooks& looks )
{
    // Each button paints its caption inside its own reach, and the reaches do not overlap.
    Image frame = expectedLooksFrame( sizeIndex, looks );
    for ( int32_t button = 0; button < datakit::MENU_BUTTON_COUNT; ++button ) {
        drawExpectedCaption( frame, menuLayerArea( sizeIndex, datakit::MENU_BUTTON_LAYERS[button].captionArea ),
                             datakit::MENU_BUTTON_LAYERS[button].caption );
    }
    return frame;
}
