#include "engine/render_cursor.h"

#include <cstring>
#include <string>

#include <SDL.h>

#include "engine/check.h"
#include "engine/logging.h"
#include "engine/render_engine.h"

namespace
{
std::string describeFailure( const int code )
{
    return ". The error value: " + std::to_string( code ) + ", description: " + SDL_GetError();
}
} // namespace

void RenderCursor::SystemCursorDeleter::operator()( SDL_Cursor* cursor ) const
{
    // Quitting SDL has freed every cursor already.
    if ( SDL_WasInit( SDL_INIT_VIDEO ) != 0 ) {
        SDL_FreeCursor( cursor );
    }
}

RenderCursor::RenderCursor()
{
    const int code = SDL_ShowCursor( SDL_DISABLE );
    if ( code < 0 ) {
        logError( "RenderCursor::RenderCursor", "Failed to set cursor state" + describeFailure( code ) );
    }
}

void RenderCursor::show( const bool enable )
{
    _show = enable;
    if ( _emulation ) {
        return;
    }

    const int code = SDL_ShowCursor( enable ? SDL_ENABLE : SDL_DISABLE );
    if ( code < 0 ) {
        logError( "RenderCursor::show", "Failed to set cursor" + describeFailure( code ) );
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

    const SdlSurfacePtr surface(
        SDL_CreateRGBSurface( 0, image.width(), image.height(), 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000 ) );
    if ( !surface ) {
        logError( "RenderCursor::update", "Failed to create a surface of " + std::to_string( image.width() ) + " x " +
                                              std::to_string( image.height() ) +
                                              " size for cursor. The error: " + SDL_GetError() );
        return;
    }

    BaseSDLRenderer::copyImageToSurface( image, surface.get(), { 0, 0, image.width(), image.height() } );

    std::unique_ptr<SDL_Cursor, SystemCursorDeleter> cursor( SDL_CreateColorCursor( surface.get(), hotX, hotY ) );
    if ( cursor ) {
        SDL_SetCursor( cursor.get() );
    } else {
        logError( "RenderCursor::update",
                  std::string( "Failed to create a cursor. The error description: " ) + SDL_GetError() );
    }

    const int code = SDL_ShowCursor( _show ? SDL_ENABLE : SDL_DISABLE );
    if ( code < 0 ) {
        logError( "RenderCursor::update", "Failed to set cursor state" + describeFailure( code ) );
    }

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
            logError( "RenderCursor::enableSoftwareEmulation", "Failed to disable cursor" + describeFailure( code ) );
        }
    } else {
        const int code = SDL_ShowCursor( _show ? SDL_ENABLE : SDL_DISABLE );
        if ( code < 0 ) {
            logError( "RenderCursor::enableSoftwareEmulation", "Failed to set cursor state" + describeFailure( code ) );
        }
    }

    _emulation = enable;
    if ( _emulationChanged != nullptr ) {
        _emulationChanged();
    }
}
