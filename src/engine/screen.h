#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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
    virtual bool allocate( ResolutionInfo& /* info */, bool /* isFullScreen */ ) { return false; }

    virtual bool isMouseCursorActive() const { return false; }

    bool isNearestScaling() const { return _isNearestScaling; }
    void setNearestScaling( const bool enable ) { _isNearestScaling = enable; }

protected:
    bool _isFullScreen{ false };
    bool _isNearestScaling{ false };
};

// The mouse cursor: a system cursor, or with software emulation an image that the display paints into
// the frame buffer for each render. The base class keeps the state and touches no system cursor.
class Cursor
{
public:
    Cursor() = default;
    Cursor( const Cursor& ) = delete;
    Cursor& operator=( const Cursor& ) = delete;
    virtual ~Cursor() = default;

    virtual void show( const bool enable ) { _show = enable; }
    virtual bool isVisible() const { return _show; }

    // Takes a new cursor image whose hot spot is at (hotX, hotY) of the image.
    virtual void update( const Image& image, int32_t hotX, int32_t hotY );

    virtual void enableSoftwareEmulation( bool /* enable */ ) {}

    bool isSoftwareEmulation() const { return _emulation; }

    // The emulated cursor's image; its position is the screen position of its top-left corner.
    const Sprite& image() const { return _image; }
    void setPosition( const int32_t x, const int32_t y ) { _image.setPosition( x, y ); }

    // Called after software emulation was switched, so that the cursor image can be rebuilt for the new mode.
    void setEmulationChangedCallback( void ( *callback )() ) { _emulationChanged = callback; }

protected:
    Sprite _image;
    void ( *_emulationChanged )(){ nullptr };
    bool _emulation{ false };
    bool _show{ false };
};

// The one frame buffer of the program. Its size is the in-game resolution; only setResolution changes it.
class Display : public Image
{
public:
    static constexpr int32_t DEFAULT_WIDTH = 800;
    static constexpr int32_t DEFAULT_HEIGHT = 600;

    // Created on first use with an SDL render engine and cursor and an empty frame buffer.
    static Display& instance();

    Display( const Display& ) = delete;
    Display& operator=( const Display& ) = delete;
    ~Display() override;

    // The frame buffer cannot be resized through the image interface: this only checks that the size is unchanged.
    void resize( int32_t width_, int32_t height_ ) override;

    // (Re)creates the window and the frame buffer, cleared to 0. A request equal to the current resolution changes
    // nothing. When no window can be made the frame buffer still gets the requested size.
    void setResolution( ResolutionInfo info );

    // Shows the area of the frame buffer (clipped to it), together with the area of the previous render.
    void render( const Rect& roi );

    // Called before each render; true makes the render cover the whole frame. An empty callable removes it.
    void setPreRenderHook( std::function<bool()> hook ) { _preRenderHook = std::move( hook ); }
    // Called after each render, while the software cursor is still painted. An empty callable removes it.
    void setPostRenderHook( std::function<void()> hook ) { _postRenderHook = std::move( hook ); }

    // Destroys the window and the cursor and frees the frame buffer.
    void release();

    BaseRenderEngine& engine();
    Cursor& cursor();

    // Replaces the render back end (tests put one in that records what is rendered).
    void setEngine( std::unique_ptr<BaseRenderEngine> engine );

    bool isMouseCursorActive() { return engine().isMouseCursorActive(); }

    // Screen size of the current resolution.
    Size screenSize() const { return _screenSize; }

    // The area the previous render covered, as widened by the software cursor.
    Rect previousRenderArea() const { return _prevRoi; }
    // Makes the next render refresh the area too (clipped to the frame buffer): something drawn between renders,
    // such as an overlay, then reaches the screen with it.
    void addToNextRenderArea( const Rect& area );

private:
    Display();

    void _render( const Rect& roi );

    std::unique_ptr<BaseRenderEngine> _engine;
    std::unique_ptr<Cursor> _cursor;
    std::function<bool()> _preRenderHook;
    std::function<void()> _postRenderHook;
    Rect _prevRoi;
    Size _screenSize;
};
