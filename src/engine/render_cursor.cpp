/*
 * Drives the mouse cursor either through SDL or, under software emulation, by keeping SDL's cursor
 * hidden and handing the image to the base class. _show holds the wanted visibility in both modes,
 * so it outlives a switch between them.
 */
#include "engine/render_cursor.h"

#include <cstring>
#include <string>

#include <SDL.h>

#include "engine/check.h"
#include "engine/logging.h"
#include "engine/render_surface.h"
#include "engine/sdl_failure.h"

namespace
{
} // namespace

RenderCursor::RenderCursor()
{
    const int code = SDL_ShowCursor( SDL_DISABLE );
    if ( code < 0 ) {
        logError( "RenderCursor::RenderCursor", "Failed to set cursor state" + describeSdlFailure( code ) );
    }
}

void RenderCursor::show( const bool enable )
{
    // Stored before the mode is looked at, so that a request made during emulation is honoured
    // once emulation ends.
    _show = enable;
    if ( _emulation ) {
        return;
    }

    const int code = SDL_ShowCursor( enable ? SDL_ENABLE : SDL_DISABLE );
    if ( code < 0 ) {
        logError( "RenderCursor::show", "Failed to set cursor" + describeSdlFailure( code ) );
    }
}

bool RenderCursor::isVisible() const
{
    if ( _emulation ) {
        return _show;
    }

    return _show && SDL_ShowCursor( SDL_QUERY ) == SDL_ENABLE;
}

void RenderCursor::update( const Image& image, const int32_t hotX, const int32_t hotY )
{
    if ( !ENGINE_CHECK( !image.empty() ) ) {
        return;
    }

    if ( _emulation ) {
        Cursor::update( image, hotX, hotY );
        return;
    }

    // Needed only while the cursor is made: SDL copies the pixels, so the surface may go at the
    // end of the function.
    const SurfacePtr surface = BaseSDLRenderer::createImageSurface( image, "RenderCursor::update" );
    if ( !surface ) {
        return;
    }

    CursorPtr cursor( SDL_CreateColorCursor( surface.get(), hotX, hotY ) );
    if ( cursor ) {
        SDL_SetCursor( cursor.get() );
    } else {
        logError( "RenderCursor::update",
                  std::string( "Failed to create a cursor. The error description: " ) + SDL_GetError() );
    }

    // Applied even when no cursor could be made; the previous one then stays in use.
    const int code = SDL_ShowCursor( _show ? SDL_ENABLE : SDL_DISABLE );
    if ( code < 0 ) {
        logError( "RenderCursor::update", "Failed to set cursor state" + describeSdlFailure( code ) );
    }

    // The old cursor is freed only here, after SDL has switched to the new one. Freeing the active
    // cursor first would make SDL fall back to its default.
    if ( cursor ) {
        _systemCursor = std::move( cursor );
    }
}

void RenderCursor::enableSoftwareEmulation( const bool enable )
{
    if ( enable == _emulation ) {
        return;
    }

    if ( enable ) {
        _systemCursor.reset();

        const int code = SDL_ShowCursor( SDL_DISABLE );
        if ( code < 0 ) {
            logError( "RenderCursor::enableSoftwareEmulation",
                      "Failed to disable cursor" + describeSdlFailure( code ) );
        }
    } else {
        const int code = SDL_ShowCursor( _show ? SDL_ENABLE : SDL_DISABLE );
        if ( code < 0 ) {
            logError( "RenderCursor::enableSoftwareEmulation",
                      "Failed to set cursor state" + describeSdlFailure( code ) );
        }
    }

    // Set before the callback runs, so that a callback asking for the mode sees the new one.
    _emulation = enable;
    if ( _emulationChanged != nullptr ) {
        _emulationChanged();
    }
}
