/*
 * Wraps the drawing of a menu button: the background goes down first, then the button's own image,
 * then the caption, so a changed image leaves no remains of the previous one.
 */
#include "tarnwick/game/game_mainmenu_ui.h"

#include <utility>

#include "engine/image.h"
#include "engine/screen.h"

namespace tarnwick
{
BackgroundButtonUpdater::BackgroundButtonUpdater( const Sprite& background, const Rect& captionArea,
                                                  std::string caption )
    : _background( background ), _captionArea( captionArea ), _caption( std::move( caption ) )
{}

void BackgroundButtonUpdater::beforeDraw( const ActionObject& /* sender */, const Rect& roi )
{
    // The rectangle is in frame coordinates; subtracting the background's position gives the
    // source point. With the background at x 500, a button at x 520 reads from column 20.
    copy( _background, roi.x - _background.x(), roi.y - _background.y(), Display::instance(), roi.x, roi.y, roi.width,
          roi.height );
}

void BackgroundButtonUpdater::afterDraw( const ActionObject& /* sender */, const Rect& /* roi */ )
{
    Display& display = Display::instance();
    const Text caption( _caption, MENU_CAPTION_FONT );
    // Each line is centred in the caption area's width.
    caption.drawInRoi( _captionArea.x, _captionArea.y, _captionArea.width, display,
                       { 0, 0, display.width(), display.height() } );
}
} // namespace tarnwick
