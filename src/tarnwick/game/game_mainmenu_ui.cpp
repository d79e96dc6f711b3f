#include "tarnwick/game/game_mainmenu_ui.h"

#include <utility>

#include "engine/image.h"
#include "engine/screen.h"

namespace tarnwick
{
BackgroundButtonUpdater::BackgroundButtonUpdater( const Image& background, const Rect& captionArea,
                                                  std::string caption )
    : _background( background ), _captionArea( captionArea ), _caption( std::move( caption ) )
{}

void BackgroundButtonUpdater::beforeDraw( const ActionObject& /* sender */, const Rect& roi )
{
    copy( _background, roi.x, roi.y, Display::instance(), roi.x, roi.y, roi.width, roi.height );
}

void BackgroundButtonUpdater::afterDraw( const ActionObject& /* sender */, const Rect& /* roi */ )
{
    // FIXME: draw _caption in the large font (variant 0), each line centred in the width of _captionArea, at its
    // top-left corner, limited to the whole frame buffer, once text rendering exists.
}
} // namespace tarnwick
