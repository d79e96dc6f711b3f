/*
 * Holds the frame buffer as an image and passes its changed areas to the render engine. Each
 * render sends the requested area joined with the previous one, kept in _prevRoi, unless the
 * pre-render hook asks for the whole frame. A software cursor is painted into the image just for
 * the time of the render. setResolution rebuilds the engine's output and the image together, so
 * their sizes stay in step.
 */
#include "engine/screen.h"

#include <utility>

#include "engine/check.h"
#include "engine/render_cursor.h"
#include "engine/render_engine.h"

Display& Display::instance()
{
    static Display display;
    return display;
}

Display::Display() : _engine( std::make_unique<RenderEngine>() ), _cursor( std::make_unique<RenderCursor>() ) {}

Display::~Display() = default;

void Display::resize( const int32_t width_, const int32_t height_ )
{
    ENGINE_CHECK( width_ == width() && height_ == height() );
}

void Display::setResolution( ResolutionInfo info )
{
    if ( width() > 0 && height() > 0 && width() == info.gameWidth && height() == info.gameHeight &&
         _screenSize == Size( info.screenWidth, info.screenHeight ) ) {
        return;
    }

    // Read before the engine is cleared, so that the mode in use carries over to the new
    // allocation.
    const bool isFullScreen = engine().isFullScreen();
    engine().clear();
    _prevRoi = {};

    // allocate takes info by reference and may change it, so the image and _screenSize are set
    // from it only afterwards.
    if ( !engine().allocate( info, isFullScreen ) ) {
        clear();
    }

    // The image's own resize: the override refuses any change of size.
    Image::resize( info.gameWidth, info.gameHeight );
    reset();
    _screenSize = { info.screenWidth, info.screenHeight };
}

void Display::render( const Rect& roi )
{
    Rect area = roi;
    if ( !clipRect( area, width(), height() ) ) {
        return;
    }

    const Cursor* cursor = _cursor.get();
    if ( cursor != nullptr && cursor->isVisible() && cursor->isSoftwareEmulation() && !cursor->image().empty() ) {
        // Paint the cursor for this render only and put the pixels under it back afterwards.
        const Sprite& cursorImage = cursor->image();
        // Must be taken before the blit, or the cursor itself would be saved and put back.
        const Sprite underCursor =
            crop( *this, cursorImage.x(), cursorImage.y(), cursorImage.width(), cursorImage.height() );
        blit( cursorImage, *this, cursorImage.x(), cursorImage.y() );

        Rect cursorArea{ cursorImage.x(), cursorImage.y(), cursorImage.width(), cursorImage.height() };
        if ( !underCursor.empty() && clipRect( cursorArea, width(), height() ) ) {
            // The cursor may lie outside the requested area: 100 x 100 at 0, 0 joined with a 32 x
            // 32 cursor at 200, 150 becomes 232 x 182.
            area = getBoundingRect( area, cursorArea );
        }

        _render( area );
        // Runs before the pixels are put back, so the hook still sees the cursor in the image.
        if ( _postRenderHook ) {
            _postRenderHook();
        }

        copy( underCursor, 0, 0, *this, underCursor.x(), underCursor.y(), underCursor.width(), underCursor.height() );
    } else {
        _render( area );
        if ( _postRenderHook ) {
            _postRenderHook();
        }
    }

    // The next render refreshes this area too, which wipes an old software cursor.
    _prevRoi = area;
}

void Display::addToNextRenderArea( const Rect& area )
{
    // Nothing is drawn here; the wider area takes effect in the next _render. An area that clips
    // to nothing leaves _prevRoi as it was.
    Rect widened = getBoundingRect( _prevRoi, area );
    if ( clipRect( widened, width(), height() ) ) {
        _prevRoi = widened;
    }
}

void Display::_render( const Rect& roi )
{
    // A hook that returns true has the whole frame sent, whatever area was asked for.
    if ( _preRenderHook && _preRenderHook() ) {
        engine().render( *this, { 0, 0, width(), height() } );
    } else {
        engine().render( *this, getBoundingRect( roi, _prevRoi ) );
    }
}

void Display::release()
{
    // The engine object itself stays, so engine() still works after this, whereas cursor() falls
    // back to its inert one.
    engine().clear();
    _cursor.reset();
    clear();
    _prevRoi = {};
}

BaseRenderEngine& Display::engine()
{
    const Display& display = *this;
    if ( !ENGINE_CHECK( display._engine ) ) {
        // Never reached while the display keeps its engine; an engine without a window renders nothing.
        static BaseRenderEngine inertEngine;
        return inertEngine;
    }
    return *_engine;
}

Cursor& Display::cursor()
{
    const Display& display = *this;
    if ( !ENGINE_CHECK( display._cursor ) ) {
        // After release: a cursor that only keeps its state.
        static Cursor inertCursor;
        return inertCursor;
    }
    return *_cursor;
}

void Display::setEngine( std::unique_ptr<BaseRenderEngine> engine )
{
    if ( ENGINE_CHECK( engine ) ) {
        _engine = std::move( engine );
    }
}
