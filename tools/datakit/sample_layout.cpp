/*
 * Computes the rectangles of the menu pictures for one resolution from a small table of base
 * sizes. The button faces come first, stacked downwards around a common centre line, and each
 * button's other rectangles are offsets from its face. The crest is then placed above the stack,
 * and the panel is sized to enclose both. The title depends on the screen size alone.
 */
#include "datakit/sample_layout.h"

namespace
{
// Sizes chosen per resolution: the caption font keeps its size, so the buttons grow less than the screen.
struct LayoutParameters
{
    int32_t faceWidth;
    int32_t faceHeight;
    int32_t gap;
    int32_t stackCenterX;
    int32_t stackTop;
    int32_t glow;
    int32_t panelPadding;
    int32_t crestSize;
};

// Rows share their index with MENU_RESOLUTIONS, so both tables must keep the same order.
const LayoutParameters PARAMETERS[datakit::MENU_RESOLUTION_COUNT] = { { 240, 46, 14, 622, 214, 7, 22, 78 },
                                                                      { 280, 54, 18, 796, 278, 8, 26, 96 },
                                                                      { 320, 62, 26, 994, 380, 10, 32, 124 } };

// The normal layer reaches past the face by the soft shadow below and to the right of it.
constexpr int32_t SHADOW_BEFORE = 2;
// With the 2 pixels before the face, a 240 x 46 face gets a 249 x 55 normal layer.
constexpr int32_t SHADOW_AFTER = 7;
constexpr int32_t CAPTION_MARGIN = 12;
} // namespace

namespace datakit
{
MenuLayout getMenuLayout( int32_t resolutionIndex )
{
    // Must precede the lookups below, which index two tables with this value.
    if ( resolutionIndex < 0 || resolutionIndex >= MENU_RESOLUTION_COUNT ) {
        resolutionIndex = 0;
    }
    const LayoutParameters& p = PARAMETERS[resolutionIndex];
    MenuLayout layout;
    layout.width = MENU_RESOLUTIONS[resolutionIndex].width;
    layout.height = MENU_RESOLUTIONS[resolutionIndex].height;
    layout.glow = p.glow;

    const int32_t faceX = p.stackCenterX - p.faceWidth / 2;
    for ( int32_t place = 0; place < MENU_BUTTON_COUNT; ++place ) {
        // The place counts from the top of the screen, while the slot follows MENU_BUTTON_LAYERS:
        // place 0 fills buttons[2].
        MenuButtonGeometry& button = layout.buttons[MENU_BUTTON_SCREEN_ORDER[place]];
        // At index 0 the faces are 46 + 14 = 60 pixels apart, so their tops are 214, 274, 334 and
        // so on.
        button.face = { faceX, p.stackTop + place * ( p.faceHeight + p.gap ), p.faceWidth, p.faceHeight };
        const Rect& face = button.face;
        button.normal = { face.x - SHADOW_BEFORE, face.y - SHADOW_BEFORE, face.width + SHADOW_BEFORE + SHADOW_AFTER,
                          face.height + SHADOW_BEFORE + SHADOW_AFTER };
        button.highlighted = { face.x - p.glow, face.y - p.glow, face.width + 2 * p.glow, face.height + 2 * p.glow };
        button.pressed = { face.x + PRESSED_SHIFT, face.y + PRESSED_SHIFT, face.width, face.height };
        button.caption = { face.x + CAPTION_MARGIN, face.y + ( face.height - CAPTION_ROW_HEIGHT ) / 2,
                           face.width - 2 * CAPTION_MARGIN, CAPTION_ROW_HEIGHT };
    }

    const int32_t stackHeight = MENU_BUTTON_COUNT * p.faceHeight + ( MENU_BUTTON_COUNT - 1 ) * p.gap;
    // At index 0 the crest is 78 * 11 / 10 = 85 high and its top is 214 - 11 - 85 = 118, which
    // puts the panel's top at 107.
    layout.crest = { p.stackCenterX - p.crestSize / 2, p.stackTop - p.panelPadding / 2 - p.crestSize * 11 / 10,
                     p.crestSize, p.crestSize * 11 / 10 };
    const int32_t panelTop = layout.crest.y - p.panelPadding / 2;
    layout.panel = { faceX - p.panelPadding, panelTop, p.faceWidth + 2 * p.panelPadding,
                     p.stackTop + stackHeight + p.panelPadding - panelTop };
    layout.title = { layout.width * 4 / 100, layout.height * 3 / 100, layout.width * 52 / 100,
                     layout.height * 20 / 100 };
    return layout;
}
} // namespace datakit
