#pragma once

#include <string>

#include "engine/geometry.h"
#include "tarnwick/gui/ui_button.h"
#include "tarnwick/gui/ui_text.h"

class Sprite;

namespace tarnwick
{
// The font of the buttons' captions.
const FontType MENU_CAPTION_FONT{ FontSize::LARGE, 0 };

// The main menu's subscriber of one button: puts the menu background back under the button before it draws
// and paints the button's caption over it afterwards.
class BackgroundButtonUpdater : public ActionObject
{
public:
    // The background, a piece of the menu picture placed at its own position in the frame, must outlive the updater.
    BackgroundButtonUpdater( const Sprite& background, const Rect& captionArea, std::string caption );

    // Copies the rectangle of the background onto the same place of the frame buffer.
    void beforeDraw( const ActionObject& sender, const Rect& roi ) override;
    // Draws the caption in the large font, each line centred in the caption area's width.
    void afterDraw( const ActionObject& sender, const Rect& roi ) override;

    const Rect& captionArea() const { return _captionArea; }
    const std::string& caption() const { return _caption; }

private:
    const Sprite& _background;
    Rect _captionArea;
    std::string _caption;
};
} // namespace tarnwick
