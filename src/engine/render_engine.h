#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/handles.h"
#include "engine/render_surface.h"
#include "engine/screen.h"

struct FreeDeleter
{
    void operator()( void* memory ) const { std::free( memory ); }
};

// The SDL2 back end: a window, a renderer, a staging surface the size of the frame buffer and a texture made from
// it. SDL's logical render size scales the texture onto the window.
class RenderEngine : public BaseRenderEngine, public BaseSDLRenderer
{
public:
    RenderEngine();
    ~RenderEngine() override;

    void toggleFullScreen() override;
    bool isFullScreen() const override;

    std::vector<ResolutionInfo> getAvailableResolutions() const override;

    void setTitle( const std::string& title ) override;
    void setIcon( const Image& icon ) override;

    // The window's place and size as SDL knows them now: SDL applies every move and size event of the window system
    // as it takes it in, and the size or place its own calls give at once. A window system that answers a request
    // late (a remote or a slow X server, XWayland) is thus followed by every read after its event. Without a window,
    // the last window's.
    Rect getActiveWindowROI() const override;
    Size getCurrentScreenResolution() const override { return _currentScreenResolution; }

    void setVSync( bool enable ) override;

    Point getWindowPos() const override;
    void setWindowPos( Point position ) override;

    void clear() override;

    void render( const Display& display, const Rect& roi ) override;

    [[nodiscard]] bool allocate( ResolutionInfo& info, bool isFullScreen ) override;

    bool isMouseCursorActive() const override;

private:
    bool _fail();
    // The steps of allocate, in order; each logs what failed (the surface size check excepted) and leaves the
    // clean-up to _fail.
    bool _createWindow( const ResolutionInfo& info, bool isFullScreen );
    bool _createSurface( const ResolutionInfo& info );
    bool _createRenderer( const ResolutionInfo& info );
    bool _createTexture( const ResolutionInfo& info );
    void _reportUnreadableRenderDrivers();
    void _syncFullScreen();
    void _updateWindowGrab();
    void _toggleVSync();
    bool _retrieveWindowInfo();

    WindowPtr _window;
    // The staging surface's pixels, zeroed by the system: pages that are never written take no memory. They outlive
    // the surface.
    std::unique_ptr<uint32_t, FreeDeleter> _surfacePixels;
    SurfacePtr _surface;
    RendererPtr _renderer;
    TexturePtr _texture;
    // A new texture's pixels are undefined until the first render sends the whole frame.
    bool _isTextureFilled{ false };
    std::string _title;
    Point _windowPos;
    Size _currentScreenResolution;
    Rect _activeWindowROI;
    Size _prevWindowSize;
    bool _isVSyncEnabled{ false };
};
