#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datakit/canvas.h"
#include "datakit/picture_writer.h"
#include "datakit/sample_layout.h"

namespace datakit
{
// One layer of the menu picture before it becomes a palette image.
struct PaintedLayer
{
    Canvas canvas;
    int32_t x{ 0 };
    int32_t y{ 0 };
    PaletteImageType imageType{ PaletteImageType::ALPHA };
    uint16_t transparentCount{ 1 };
    std::string name;
};

struct PaintedMenu
{
    Canvas background; // opaque; the decorative layers are painted into it as well
    std::vector<PaintedLayer> layers;
};

enum class ButtonLook
{
    NORMAL,
    HIGHLIGHTED,
    PRESSED
};

// The landscape behind the menu: sky, sun, clouds, mountains, a castle on a hill, woods, mist.
Canvas paintScene( int32_t width, int32_t height );

// The panel behind the buttons, the title and the crest, each the size of its layout rectangle.
// titleFontPath may be empty; the title then has no lettering.
Canvas paintPanel( const MenuLayout& layout );
Canvas paintTitle( const MenuLayout& layout, const std::string& titleFontPath );
Canvas paintCrest( const MenuLayout& layout );

// One look of a button, the size of that look's rectangle.
Canvas paintButton( const MenuLayout& layout, const MenuButtonGeometry& button, ButtonLook look );

// The whole menu picture of the resolution (0 to 2): background and all 23 layers in their order.
PaintedMenu paintMenu( int32_t resolutionIndex, const std::string& titleFontPath );

// Red, green, blue bytes of an opaque canvas, with a faint deterministic dither against banding.
RgbPicture toRgbPicture( const Canvas& canvas );
} // namespace datakit
