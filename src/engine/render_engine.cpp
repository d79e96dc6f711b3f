#include "engine/render_engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include <SDL.h>

#include "engine/check.h"
#include "engine/display_modes.h"
#include "engine/logging.h"
#include "engine/resolutions.h"
#include "engine/sdl_failure.h"
#include "engine/system.h"

namespace
{
// SDL_WINDOW_FULLSCREEN_DESKTOP holds the SDL_WINDOW_FULLSCREEN bit as well.
constexpr uint32_t FULL_SCREEN_BITS = SDL_WINDOW_FULLSCREEN_DESKTOP;
// The renderer is always made with the driver SDL prefers for the window.
constexpr int SDL_CHOSEN_DRIVER = -1;

std::string describeSize( const int32_t width, const int32_t height )
{
    return std::to_string( width ) + " x " + std::to_string( height ) + " size";
}

// A texture drawn at its own size shows its texels unchanged whether it is filtered or not, and a software renderer
// builds a costlier pixel pipeline for filtering: it is filtered only while the window scales it.
void matchTextureFilteringToScale( SDL_Renderer* renderer, SDL_Texture* texture, const int32_t width,
                                   const int32_t height, const bool isNearestScaling )
{
    int outputWidth = 0;
    int outputHeight = 0;
    // Without a known output size the filtering is left as it was.
    if ( SDL_GetRendererOutputSize( renderer, &outputWidth, &outputHeight ) != 0 ) {
        return;
    }
    // A 640 x 480 texture on a 1280 x 960 output is scaled and gets linear filtering, unless
    // nearest scaling is on; on a 640 x 480 output it gets nearest.
    const bool isScaled = outputWidth != width || outputHeight != height;
    const SDL_ScaleMode wanted = isScaled && !isNearestScaling ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
    // Starts as the wanted mode and is replaced by the texture's own. The setter then runs only on
    // a real difference, although this function is called for every frame.
    SDL_ScaleMode current = wanted;
    if ( SDL_GetTextureScaleMode( texture, &current ) == 0 && current != wanted ) {
        SDL_SetTextureScaleMode( texture, wanted );
    }
}

bool isCursorEmulated()
{
    return Display::instance().cursor().isSoftwareEmulation();
}

// _createWindow centres the window for both of the last two values; they differ in that an unknown
// display count is also logged.
enum class WindowPlacement
{
    INSIDE_A_DISPLAY,
    OUTSIDE_EVERY_DISPLAY,
    DISPLAYS_UNKNOWN
};

// Whether a window of the resolution's screen size at the position lies strictly inside one display.
WindowPlacement isWindowInAnyDisplay( const ResolutionInfo& info, const Point& position )
{
    const int displayCount = SDL_GetNumVideoDisplays();
    if ( displayCount <= 0 ) {
        logError( "`anonymous-namespace'::isWindowInAnyDisplay",
                  "Failed to get the number of video displays" + describeSdlFailure( displayCount ) );
        return WindowPlacement::DISPLAYS_UNKNOWN;
    }

    for ( int index = 0; index < displayCount; ++index ) {
        SDL_Rect bounds;
        if ( SDL_GetDisplayBounds( index, &bounds ) != 0 ) {
            logError( "`anonymous-namespace'::isWindowInAnyDisplay", "Failed to get display bounds for display #" +
                                                                         std::to_string( index ) +
                                                                         ". The error: " + SDL_GetError() );
            // One unreadable display does not decide the answer, as another may still hold the
            // window.
            continue;
        }

        // Widened to 64 bits so that adding the window size cannot overflow.
        // SDL_WINDOWPOS_CENTERED is a huge number, so a centred position counts as outside every
        // display and simply stays centred.
        const int64_t x = position.x;
        const int64_t y = position.y;
        // The right and bottom edges must stay short of the display's: on a 1920-wide display at
        // 0, a 1280-wide window passes at x = 639 but not at 640. A window as wide as the display
        // never passes.
        if ( x >= bounds.x && x + info.screenWidth < static_cast<int64_t>( bounds.x ) + bounds.w && y >= bounds.y &&
             y + info.screenHeight < static_cast<int64_t>( bounds.y ) + bounds.h ) {
            return WindowPlacement::INSIDE_A_DISPLAY;
        }
    }

    return WindowPlacement::OUTSIDE_EVERY_DISPLAY;
}
} // namespace

RenderEngine::RenderEngine() : _windowPos( SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED ) {}

RenderEngine::~RenderEngine()
{
    clear();
}

bool RenderEngine::isFullScreen() const
{
    if ( _window ) {
        return ( SDL_GetWindowFlags( _window.get() ) & FULL_SCREEN_BITS ) != 0 || isGameAloneOnPage();
    }
    return _isFullScreen;
}

void RenderEngine::toggleFullScreen()
{
    if ( !_window ) {
        BaseRenderEngine::toggleFullScreen();
        return;
    }
    // A browser that can put no element in full screen shows the game alone on the page instead.
    if ( showGameAloneOnPage( !isFullScreen() ) ) {
        _retrieveWindowInfo();
        return;
    }

    uint32_t flags = SDL_GetWindowFlags( _window.get() );
    if ( isFullScreen() ) {
        flags &= ~FULL_SCREEN_BITS;
    } else {
        // Software emulation, nearest scaling and a browser show full screen on the desktop's own mode.
        const uint32_t fullScreenBits = ( _isNearestScaling || isCursorEmulated() || !canFullScreenChangeDisplayMode() )
                                            ? SDL_WINDOW_FULLSCREEN_DESKTOP
                                            : SDL_WINDOW_FULLSCREEN;

        SDL_GetWindowPosition( _window.get(), &_windowPos.x, &_windowPos.y );
        SDL_GetWindowSize( _window.get(), &_prevWindowSize.width, &_prevWindowSize.height );

        const Display& display = Display::instance();
        if ( !display.empty() && ENGINE_CHECK( display.screenSize().width >= display.width() &&
                                               display.screenSize().height >= display.height() ) ) {
            SDL_SetWindowSize( _window.get(), display.screenSize().width, display.screenSize().height );
        }

        flags |= fullScreenBits;
    }

    const int code = SDL_SetWindowFullscreen( _window.get(), flags );
    if ( code != 0 ) {
        logError( "RenderEngine::toggleFullScreen",
                  "Failed to set fullscreen mode flags" + describeSdlFailure( code ) );
    }

    _syncFullScreen();

    if ( !isFullScreen() && _prevWindowSize.width != 0 && _prevWindowSize.height != 0 ) {
        SDL_SetWindowSize( _window.get(), _prevWindowSize.width, _prevWindowSize.height );
    }

    _retrieveWindowInfo();
    _updateWindowGrab();
}

std::vector<ResolutionInfo> RenderEngine::getAvailableResolutions() const
{
    const int displayCount = SDL_GetNumVideoDisplays();
    if ( displayCount <= 0 ) {
        logError( "RenderEngine::getAvailableResolutions",
                  "Failed to get the number of displays" + describeSdlFailure( displayCount ) );
    }

    std::set<ResolutionInfo> offered = buildOfferedResolutions( getDisplayModes( displayCount ) );

    // The software cursor keeps full screen on the desktop's own mode, so the list is passed
    // through the desktop limit. Without a display count there is no desktop size to ask for.
    if ( isCursorEmulated() && displayCount > 0 ) {
        const Size desktop = getDesktopSize( displayCount );
        offered = limitToDesktopSize( std::move( offered ), desktop.width, desktop.height );
    }

    // The set is sorted in ascending order; it is returned in reverse, greatest first.
    return { offered.rbegin(), offered.rend() };
}

void RenderEngine::setTitle( const std::string& title )
{
    if ( _window ) {
        // SDL expects UTF-8, while titles are held in the local code page; clear converts the
        // other way.
        SDL_SetWindowTitle( _window.get(), convertCodePage( title, CodePageDirection::LOCAL_TO_UTF8 ).c_str() );
    }
}

void RenderEngine::setIcon( const Image& icon )
{
    if ( !_window ) {
        return;
    }

    // Only needed during the call, as SDL keeps its own copy of the icon.
    const SurfacePtr surface = generateIconSurface( icon );
    if ( surface ) {
        SDL_SetWindowIcon( _window.get(), surface.get() );
    }
}

Rect RenderEngine::getActiveWindowROI() const
{
    // Without a window this is the area last stored by clear or _retrieveWindowInfo.
    if ( !_window ) {
        return _activeWindowROI;
    }

    Rect area;
    SDL_GetWindowPosition( _window.get(), &area.x, &area.y );
    SDL_GetWindowSize( _window.get(), &area.width, &area.height );
    return area;
}

void RenderEngine::setVSync( const bool enable )
{
    // Remembered even without a renderer; allocate applies it to the next one.
    _isVSyncEnabled = enable;
    if ( _renderer ) {
        _toggleVSync();
    }
}

Point RenderEngine::getWindowPos() const
{
    // A full-screen window's own position says nothing about where it belongs on the desktop, so
    // the saved windowed one is returned.
    if ( isFullScreen() ) {
        return _windowPos;
    }

    if ( _window ) {
        Point position;
        SDL_GetWindowPosition( _window.get(), &position.x, &position.y );
        return position;
    }

    // setWindowPos reads this same pair as a request to centre, so the value can be stored and
    // passed back unchanged.
    return { -1, -1 };
}

void RenderEngine::setWindowPos( const Point position )
{
    if ( position == Point( -1, -1 ) ) {
        _windowPos = { SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED };
    } else {
        // Only stored: an open window does not move, and _createWindow reads the value later.
        _windowPos = position;
    }
}

void RenderEngine::clear()
{
    // Released in reverse order of creation: the texture belongs to the renderer, and the renderer
    // draws into the window.
    _texture.reset();
    _renderer.reset();

    if ( _window ) {
        // In full screen _windowPos already holds the windowed position, which the live one would
        // overwrite.
        if ( !isFullScreen() ) {
            SDL_GetWindowPosition( _window.get(), &_windowPos.x, &_windowPos.y );
        }

        // Must run while the window exists, because getActiveWindowROI then asks SDL instead of
        // returning this same field.
        _activeWindowROI = getActiveWindowROI();

        // Kept for the next window.
        const char* title = SDL_GetWindowTitle( _window.get() );
        // The text belongs to the window, so it is copied before the window goes.
        _title = convertCodePage( title != nullptr ? title : "", CodePageDirection::UTF8_TO_LOCAL );

        _window.reset();
    }

    // The surface may point into _surfacePixels, which SDL does not free, so the surface goes
    // first and its memory second.
    _surface.reset();
    _surfacePixels.reset();
    // A size of 0 tells toggleFullScreen that there is nothing to restore.
    _prevWindowSize = {};
}

void RenderEngine::render( const Display& display, const Rect& roi )
{
    // Before allocate, or after a failed one, there is nothing to draw on and the call does
    // nothing.
    if ( !_surface ) {
        return;
    }
    if ( !ENGINE_CHECK( _renderer != nullptr && _texture != nullptr ) ) {
        return;
    }

    int code = 0;
    // Until the texture has received a whole frame, every render sends the whole frame.
    const Rect updated = _isTextureFilled ? roi : Rect{ 0, 0, display.width(), display.height() };
    const SDL_Rect area{ updated.x, updated.y, updated.width, updated.height };
    // Only the sizes are compared, so an area of full size is taken to start at 0, 0; the caller's
    // area has to lie inside the display.
    const bool isWholeFrame = updated.width == display.width() && updated.height == display.height();
    if ( !display.empty() && display.width() == _surface->w && display.height() == _surface->h ) {
        // The frame buffer has the surface's layout: the texture is updated from it directly, and the staging
        // surface is never written, so that its pages never take memory.
        const int pitch = static_cast<int>( static_cast<size_t>( display.width() ) * sizeof( uint32_t ) );
        // First pixel of the area: on a 640-wide display an area at x = 10, y = 2 starts at pixel
        // 2 x 640 + 10 = 1290. The pitch stays that of a full row, 2560 bytes, so SDL steps over
        // the pixels beside the area.
        const uint32_t* start = display.pixels() + static_cast<size_t>( updated.y ) * display.width() + updated.x;
        code = SDL_UpdateTexture( _texture.get(), isWholeFrame ? nullptr : &area,
                                  isWholeFrame ? display.pixels() : start, pitch );
    } else {
        copyImageToSurface( display, _surface.get(), updated );
        // The rows of the area are packed at the top of the surface.
        code = SDL_UpdateTexture( _texture.get(), isWholeFrame ? nullptr : &area, _surface->pixels, _surface->pitch );
    }
    // A failed update does not stop the frame: what the texture already holds is drawn.
    if ( code != 0 ) {
        logError( "RenderEngine::render", "Failed to update texture" + describeSdlFailure( code ) );
    } else {
        // Set only after a successful update. If the first one fails, the next render sends the
        // whole frame again.
        _isTextureFilled = true;
    }

    // Paints the whole window, including the bars that the logical size leaves beside the picture,
    // in the black set by _createRenderer.
    code = SDL_RenderClear( _renderer.get() );
    if ( code != 0 ) {
        logError( "RenderEngine::render", "Failed to clear renderer" + describeSdlFailure( code ) );
        return;
    }

    // Has to come before the copy, which uses the texture's current scale mode. Checking on every
    // frame also picks up a window that was resized in between.
    matchTextureFilteringToScale( _renderer.get(), _texture.get(), display.width(), display.height(),
                                  isNearestScaling() );
    code = SDL_RenderCopy( _renderer.get(), _texture.get(), nullptr, nullptr );
    if ( code != 0 ) {
        // The message has no space after the full stop.
        logError( "RenderEngine::render", "Failed to copy render.The error value: " + std::to_string( code ) +
                                              ", description: " + SDL_GetError() );
        return;
    }

    SDL_RenderPresent( _renderer.get() );
}

bool RenderEngine::allocate( ResolutionInfo& info, const bool isFullScreen )
{
    // Comes first because it saves the old window's title and position, which _createWindow uses
    // for the new one.
    clear();

    const std::vector<ResolutionInfo> resolutions = getAvailableResolutions();
    if ( ENGINE_CHECK( !resolutions.empty() ) ) {
        // The caller's resolution is replaced by the nearest offered one, so after the call info
        // tells what was really used.
        info = getNearestResolution( info, resolutions );
    }

    // The order matters: the renderer needs the window, the texture needs the renderer and the
    // surface's format, and || stops at the first failure.
    if ( !_createWindow( info, isFullScreen ) || !_createSurface( info ) || !_createRenderer( info ) ||
         !_createTexture( info ) || !_retrieveWindowInfo() ) {
        return _fail();
    }

    _updateWindowGrab();
    _toggleVSync();
    return true;
}

bool RenderEngine::_createWindow( const ResolutionInfo& info, const bool isFullScreen )
{
    uint32_t flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | getPlatformWindowFlags();
    if ( isFullScreen ) {
        // Nearest scaling, the software cursor and a browser keep the desktop's mode; otherwise the screen mode
        // changes.
        flags |= ( _isNearestScaling || isCursorEmulated() || !canFullScreenChangeDisplayMode() )
                     ? SDL_WINDOW_FULLSCREEN_DESKTOP
                     : SDL_WINDOW_FULLSCREEN;
    }

    if ( isWindowInAnyDisplay( info, _windowPos ) != WindowPlacement::INSIDE_A_DISPLAY ) {
        _windowPos = { SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED };
    }

    _window.reset( SDL_CreateWindow( convertCodePage( _title, CodePageDirection::LOCAL_TO_UTF8 ).c_str(), _windowPos.x,
                                     _windowPos.y, info.screenWidth, info.screenHeight, flags ) );
    if ( !_window ) {
        logError( "RenderEngine::allocate", "Failed to create an application window of " +
                                                describeSize( info.screenWidth, info.screenHeight ) +
                                                ". The error: " + SDL_GetError() );
        return false;
    }

    _syncFullScreen();
    _reportUnreadableRenderDrivers();
    return true;
}

bool RenderEngine::_createSurface( const ResolutionInfo& info )
{
    // SDL clears the pixels of a surface it allocates, which makes every page resident; the frame is sent to the
    // texture straight from the frame buffer, so this surface is written only when the two differ in size.
    if ( info.gameWidth > 0 && info.gameHeight > 0 ) {
        // The sides are widened before they are multiplied, so the product is not limited to the
        // range of an int.
        _surfacePixels.reset( static_cast<uint32_t*>( std::calloc(
            static_cast<size_t>( info.gameWidth ) * static_cast<size_t>( info.gameHeight ), sizeof( uint32_t ) ) ) );
    }
    // Without this memory, whether the sizes were not positive or the allocation failed, SDL is
    // asked to allocate the pixels itself, and its error text explains a failure.
    if ( _surfacePixels ) {
        // Red sits in the lowest byte, the same layout the decoders in q7d_file.cpp write. The
        // alpha mask is 0, so the frame's alpha is ignored. A row of 640 pixels takes 640 x 4 =
        // 2560 bytes.
        _surface.reset( SDL_CreateRGBSurfaceFrom( _surfacePixels.get(), info.gameWidth, info.gameHeight, 32,
                                                  info.gameWidth * static_cast<int>( sizeof( uint32_t ) ), 0x000000FF,
                                                  0x0000FF00, 0x00FF0000, 0 ) );
    } else {
        _surface.reset(
            SDL_CreateRGBSurface( 0, info.gameWidth, info.gameHeight, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0 ) );
    }
    if ( !_surface ) {
        logError( "RenderEngine::allocate", "Failed to create a surface of " +
                                                describeSize( info.gameWidth, info.gameHeight ) +
                                                ". The error: " + SDL_GetError() );
        return false;
    }
    // SDL makes a surface of the size asked or none, so a surface of another size is a check that cannot fail in
    // practice; it fails the allocation without a log line of its own.
    return _surface->w >= 1 && _surface->h >= 1 && _surface->w == info.gameWidth && _surface->h == info.gameHeight;
}

bool RenderEngine::_createRenderer( const ResolutionInfo& info )
{
    _renderer.reset( SDL_CreateRenderer( _window.get(), SDL_CHOSEN_DRIVER, SDL_RENDERER_ACCELERATED ) );
    // This log line is a notice when the fallback works; a second one follows below if the
    // software renderer fails too.
    if ( !_renderer && isSoftwareRendererFallbackAllowed() ) {
        logError( "RenderEngine::allocate", "Failed to create an accelerated window renderer of " +
                                                describeSize( info.gameWidth, info.gameHeight ) + ". The error: " +
                                                SDL_GetError() + ". The software renderer draws it." );
        _renderer.reset( SDL_CreateRenderer( _window.get(), SDL_CHOSEN_DRIVER, SDL_RENDERER_SOFTWARE ) );
    }
    if ( !_renderer ) {
        logError( "RenderEngine::allocate", "Failed to create a window renderer of " +
                                                describeSize( info.gameWidth, info.gameHeight ) +
                                                ". The error: " + SDL_GetError() );
        return false;
    }

    // This colour is what SDL_RenderClear uses in render. A failure here, or in the target and
    // hint calls below, is logged but does not stop the allocation.
    int code = SDL_SetRenderDrawColor( _renderer.get(), 0, 0, 0, SDL_ALPHA_OPAQUE );
    if ( code != 0 ) {
        logError( "RenderEngine::allocate", "Failed to set default color for renderer" + describeSdlFailure( code ) );
    }

    // A null target stands for the window itself.
    code = SDL_SetRenderTarget( _renderer.get(), nullptr );
    if ( code != 0 ) {
        logError( "RenderEngine::allocate", "Failed to set render target to window" + describeSdlFailure( code ) );
    }

    // SDL applies the scale quality when a texture is made, so the hint comes first.
    if ( SDL_SetHint( SDL_HINT_RENDER_SCALE_QUALITY, _isNearestScaling ? "nearest" : "linear" ) == SDL_FALSE ) {
        logError( "RenderEngine::allocate", "Failed to set the SDL_RENDER_SCALE_QUALITY hint." );
    }
    // Keeps a full-screen window on screen when another window takes the focus, where SDL could
    // otherwise minimize it.
    if ( SDL_SetHint( SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0" ) == SDL_FALSE ) {
        logError( "RenderEngine::allocate", "Failed to set the SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS hint." );
    }

    // Makes SDL scale the picture with its proportions kept. A 640 x 480 game in a 1920 x 1080
    // window is scaled by 1080 / 480 = 2.25 to 1440 x 1080, with bars of 240 pixels on the left
    // and right. Unlike the settings above, a failure here ends the allocation.
    code = SDL_RenderSetLogicalSize( _renderer.get(), info.gameWidth, info.gameHeight );
    if ( code != 0 ) {
        logError( "RenderEngine::allocate", "Failed to create logical size of " +
                                                describeSize( info.gameWidth, info.gameHeight ) +
                                                describeSdlFailure( code ) );
        return false;
    }
    return true;
}

bool RenderEngine::_createTexture( const ResolutionInfo& info )
{
    // The texture has the surface's pixel format whatever formats the renderer offers, since every update sends the
    // surface's (or the frame buffer's) pixels as they are; SDL converts them for a renderer that lacks the format,
    // such as Direct3D's, which would otherwise show red and blue swapped. Its pixels are sent by the first render,
    // whole, rather than cleared here first.
    _texture.reset( SDL_CreateTexture( _renderer.get(), _surface->format->format, SDL_TEXTUREACCESS_STATIC, _surface->w,
                                       _surface->h ) );
    // A new texture's content is undefined, so the flag is cleared to make the first render send
    // the whole frame, whatever area it is given.
    _isTextureFilled = false;
    if ( !_texture ) {
        logError( "RenderEngine::allocate", "Failed to create a texture from a surface of " +
                                                describeSize( info.gameWidth, info.gameHeight ) +
                                                ". The error: " + SDL_GetError() );
        return false;
    }
    return true;
}

bool RenderEngine::isMouseCursorActive() const
{
    return _window && ( SDL_GetWindowFlags( _window.get() ) & SDL_WINDOW_MOUSE_FOCUS ) != 0;
}

bool RenderEngine::_fail()
{
    // Leaves no half-built set behind: with the surface gone, render returns at once.
    clear();
    return false;
}

void RenderEngine::_reportUnreadableRenderDrivers()
{
    // SDL chooses the driver (index -1): the scan only logs the drivers whose description cannot be read.
    const int driverCount = SDL_GetNumRenderDrivers();
    // A negative count is only logged; the loop below then runs zero times and the window is still
    // used.
    if ( driverCount < 0 ) {
        logError( "RenderEngine::allocate",
                  "Failed to get the number of render drivers" + describeSdlFailure( driverCount ) );
    }

    for ( int index = 0; index < driverCount; ++index ) {
        SDL_RendererInfo driverInfo;
        const int code = SDL_GetRenderDriverInfo( index, &driverInfo );
        if ( code != 0 ) {
            logError( "RenderEngine::allocate", "Failed to get renderer driver info" + describeSdlFailure( code ) );
        }
    }
}

void RenderEngine::_syncFullScreen()
{
    if ( !_window ) {
        return;
    }

    // Flips the base class's flag only when it differs from the window. The call names the base
    // class because the override would switch the window itself.
    if ( isFullScreen() != BaseRenderEngine::isFullScreen() ) {
        BaseRenderEngine::toggleFullScreen();
    }
    ENGINE_CHECK( isFullScreen() == BaseRenderEngine::isFullScreen() );
}

void RenderEngine::_updateWindowGrab()
{
    if ( !ENGINE_CHECK( _window != nullptr ) ) {
        return;
    }

    // Confines the mouse to the window in full screen and releases it otherwise, so it has to run
    // after each switch.
    SDL_SetWindowGrab( _window.get(), isFullScreen() ? SDL_TRUE : SDL_FALSE );
}

void RenderEngine::_toggleVSync()
{
    if ( !ENGINE_CHECK( _renderer != nullptr ) ) {
        return;
    }

    // A driver that refuses the setting costs only a log line; rendering goes on without it.
    const int code = SDL_RenderSetVSync( _renderer.get(), _isVSyncEnabled ? 1 : 0 );
    if ( code != 0 ) {
        logError( "RenderEngine::_toggleVSync", std::string( "Failed to " ) +
                                                    ( _isVSyncEnabled ? "enable" : "disable" ) +
                                                    " vsync mode for renderer" + describeSdlFailure( code ) );
    }
}

bool RenderEngine::_retrieveWindowInfo()
{
    // Asks for the display the window is on, which with several displays need not be the first.
    const int displayIndex = SDL_GetWindowDisplayIndex( _window.get() );
    if ( displayIndex < 0 ) {
        logError( "RenderEngine::_retrieveWindowInfo",
                  "Failed to get window display index" + describeSdlFailure( displayIndex ) );
        return false;
    }

    SDL_DisplayMode mode;
    const int code = SDL_GetCurrentDisplayMode( displayIndex, &mode );
    if ( code != 0 ) {
        logError( "RenderEngine::_retrieveWindowInfo",
                  "Failed to retrieve current display mode" + describeSdlFailure( code ) );
        return false;
    }

    // Reached only when both queries worked, so a failure leaves the old values. allocate treats
    // that failure as fatal, while toggleFullScreen ignores it. Both call this after the mode is
    // set, so the size read is that of the new mode.
    _currentScreenResolution = { mode.w, mode.h };
    SDL_GetWindowPosition( _window.get(), &_activeWindowROI.x, &_activeWindowROI.y );
    SDL_GetWindowSize( _window.get(), &_activeWindowROI.width, &_activeWindowROI.height );
    return true;
}
