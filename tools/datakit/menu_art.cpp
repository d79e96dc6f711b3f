/*
 * Assembles the menu picture of one resolution as a background and a list of layers. The layout
 * gives the rectangles, the paint functions fill a canvas for each, and the order of the pushes is
 * the order of the layers. The decorations come first and are also drawn into the background; the
 * button layers follow and stay out of it.
 */
#include "datakit/menu_art.h"

namespace
{
// Setting bit 0x20 turns an ASCII capital into its small letter and leaves small letters and
// digits alone: "New Game" with the look "normal" gives "new_game_normal".
std::string layerName( const std::string& caption, const char* look )
{
    std::string name;
    for ( const char character : caption ) {
        name += character == ' ' ? '_' : static_cast<char>( character | 0x20 );
    }
    return name + "_" + look;
}
} // namespace

namespace datakit
{
PaintedMenu paintMenu( int32_t resolutionIndex, const std::string& titleFontPath )
{
    const MenuLayout layout = getMenuLayout( resolutionIndex );
    PaintedMenu menu;
    menu.background = paintScene( layout.width, layout.height );

    // The decorations: a glass panel with soft edges, the title with its shadow, and a crest with hard edges.
    menu.layers.push_back(
        { paintPanel( layout ), layout.panel.x, layout.panel.y, PaletteImageType::ALPHA, 1, "panel" } );
    menu.layers.push_back(
        { paintTitle( layout, titleFontPath ), layout.title.x, layout.title.y, PaletteImageType::ALPHA, 1, "title" } );
    menu.layers.push_back(
        { paintCrest( layout ), layout.crest.x, layout.crest.y, PaletteImageType::PLAIN_ALTERNATE, 1, "crest" } );
    // This has to run before the buttons are added, while the list holds just the three
    // decorations; later, the button looks would be painted into the background on top of one
    // another.
    for ( const PaintedLayer& layer : menu.layers ) {
        menu.background.drawOver( layer.canvas, layer.x, layer.y );
    }

    for ( int32_t i = 0; i < MENU_BUTTON_COUNT; ++i ) {
        const MenuButtonGeometry& button = layout.buttons[i];
        const std::string caption = MENU_BUTTON_LAYERS[i].caption;
        menu.layers.push_back( { paintButton( layout, button, ButtonLook::HIGHLIGHTED ), button.highlighted.x,
                                 button.highlighted.y, PaletteImageType::ALPHA, 1,
                                 layerName( caption, "highlighted" ) } );
        // The pressed look passes a transparentCount of 0, unlike the other layers.
        menu.layers.push_back( { paintButton( layout, button, ButtonLook::PRESSED ), button.pressed.x, button.pressed.y,
                                 PaletteImageType::ALPHA, 0, layerName( caption, "pressed" ) } );
        menu.layers.push_back( { paintButton( layout, button, ButtonLook::NORMAL ), button.normal.x, button.normal.y,
                                 PaletteImageType::ALPHA, 1, layerName( caption, "normal" ) } );
        // The caption area only marks where the menu writes the caption; it shows nothing.
        menu.layers.push_back( { Canvas( button.caption.width, button.caption.height ), button.caption.x,
                                 button.caption.y, PaletteImageType::PLAIN, 1, layerName( caption, "caption" ) } );
    }
    return menu;
}
} // namespace datakit
