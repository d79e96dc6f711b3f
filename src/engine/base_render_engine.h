#pragma once

#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/image.h"
#include "engine/resolution_info.h"

class Display;

// The render back end: shows the frame buffer in a window. The base class has no window and renders nothing.
class BaseRenderEngine
{
public:
    BaseRenderEngine() = default;
    BaseRenderEngine( const BaseRenderEngine& ) = delete;
    BaseRenderEngine& operator=( const BaseRenderEngine& ) = delete;
    virtual ~BaseRenderEngine() = default;

    virtual void toggleFullScreen() { _isFullScreen = !_isFullScreen; }
    virtual bool isFullScreen() const { return _isFullScreen; }

    // The offered resolutions, largest first.
    virtual std::vector<ResolutionInfo> getAvailableResolutions() const { return {}; }

    virtual void setTitle( const std::string& /* title */ ) {}
    virtual void setIcon( const Image& /* icon */ ) {}

    virtual Rect getActiveWindowROI() const { return {}; }
    virtual Size getCurrentScreenResolution() const { return {}; }

    virtual void setVSync( bool /* enable */ ) {}

    virtual Point getWindowPos() const { return { -1, -1 }; }
    // { -1, -1 } means centred; takes effect when the next window is made.
    virtual void setWindowPos( Point /* position */ ) {}

    // Destroys the window and everything made for it.
    virtual void clear() {}

    // Shows the area roi (inside the frame buffer) of the display.
    virtual void render( const Display& /* display */, const Rect& /* roi */ ) {}

    // Makes a window for the resolution, which it may replace by the nearest offered one.
    // True when a window with everything needed to render exists afterwards.
    [[nodiscard]] virtual bool allocate( ResolutionInfo& /* info */, bool /* isFullScreen */ ) { return false; }

    virtual bool isMouseCursorActive() const { return false; }

    bool isNearestScaling() const { return _isNearestScaling; }
    void setNearestScaling( const bool enable ) { _isNearestScaling = enable; }

protected:
    bool _isFullScreen{ false };
    bool _isNearestScaling{ false };
};
