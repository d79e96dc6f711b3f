#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/screen.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

struct SdlSurfaceDeleter
{
    void operator()( SDL_Surface* surface ) const;
};

using SdlSurfacePtr = std::unique_ptr<SDL_Surface, SdlSurfaceDeleter>;

struct FreeDeleter
{
    void operator()( void* memory ) const { std::free( memory ); }
};

// Helpers shared by the SDL back end and the SDL cursor: SDL surfaces in the pixel layout of images.
class BaseSDLRenderer
{
public:
    // A 32-bit surface with the image's pixels and alpha; none for an empty image or when SDL fails.
    static SdlSurfacePtr generateIconSurface( const Image& image );

    // Copies the area roi of the image into a 32-bit surface as wide as the image. A whole-image area goes in one
    // block; otherwise the rows of roi are packed from the top of the surface, one image width apart.
    static void copyImageToSurface( const Image& image, SDL_Surface* surface, const Rect& roi );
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

    Rect getActiveWindowROI() const override { return _activeWindowROI; }
    Size getCurrentScreenResolution() const override { return _currentScreenResolution; }

    void setVSync( bool enable ) override;

    Point getWindowPos() const override;
    void setWindowPos( Point position ) override;

    void clear() override;

    void render( const Display& display, const Rect& roi ) override;

    bool allocate( ResolutionInfo& info, bool isFullScreen ) override;

    bool isMouseCursorActive() const override;

private:
    struct WindowDeleter
    {
        void operator()( SDL_Window* window ) const;
    };
    struct RendererDeleter
    {
        void operator()( SDL_Renderer* renderer ) const;
    };
    struct TextureDeleter
    {
        void operator()( SDL_Texture* texture ) const;
    };

    bool _fail();
    // The steps of allocate, in order; each logs what failed and leaves the clean-up to _fail.
    bool _createWindow( const ResolutionInfo& info, bool isFullScreen );
    bool _createSurface( const ResolutionInfo& info );
    bool _createRenderer( const ResolutionInfo& info );
    bool _createTexture( const ResolutionInfo& info );
    void _scanRenderDrivers();
    void _syncFullScreen();
    void _updateWindowGrab();
    void _toggleVSync();
    bool _retrieveWindowInfo();

    std::unique_ptr<SDL_Window, WindowDeleter> _window;
    // The staging surface's pixels, zeroed by the system: pages that are never written take no memory. They outlive
    // the surface.
    std::unique_ptr<uint32_t, FreeDeleter> _surfacePixels;
    SdlSurfacePtr _surface;
    std::unique_ptr<SDL_Renderer, RendererDeleter> _renderer;
    std::unique_ptr<SDL_Texture, TextureDeleter> _texture;
    int32_t _driverId{ -1 };
    std::string _title;
    Point _windowPos;
    Size _currentScreenResolution;
    Rect _activeWindowROI;
    Size _prevWindowSize;
    bool _isVSyncEnabled{ false };
};
