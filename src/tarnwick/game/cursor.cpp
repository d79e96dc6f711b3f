/*
 * Shows the game's pointer image and keeps the software-emulated cursor at the mouse position.
 * GameCursor::setType builds the image and places it, while the two static callbacks pass motion
 * and mode changes to the single instance. CursorRestorer records type and visibility when built
 * and hands both back on destruction, so its scopes must nest.
 */
#include "tarnwick/game/cursor.h"

#include "engine/image.h"
#include "engine/localevent.h"
#include "engine/screen.h"
#include "tarnwick/game/game_assets.h"

namespace
{
// Cursor types and the assets whose frame 0 is their image.
const tarnwick::ImageId cursorImages[] = { tarnwick::ImageId::NONE, tarnwick::ImageId::SAMPLE_CURSOR };
} // namespace

namespace tarnwick
{
GameCursor& GameCursor::instance()
{
    static GameCursor cursor;
    return cursor;
}

void GameCursor::setType( int32_t type, bool force )
{
    // Only POINTER gets past this, so the index into cursorImages below is 1. A forced call with
    // NONE, as refresh makes before a cursor is set, changes nothing.
    if ( ( type == _type && !force ) || type != POINTER ) {
        return;
    }

    _type = type;

    const Sprite& image = getSprite( cursorImages[type], 0 );
    // The pointer's hot spot is the image's top-left corner.
    _offset = { 0, 0 };

    Display::instance().cursor().update( image, -_offset.x, -_offset.y );

    const Point position = EventProcessing::EventEngine::instance().getMouseCursorPos();
    move( position.x, position.y );
}

void GameCursor::move( int32_t x, int32_t y )
{
    Display::instance().cursor().setPosition( x + _offset.x, y + _offset.y );
}

Rect GameCursor::onMouseMotion( int32_t x, int32_t y )
{
    Cursor& cursor = Display::instance().cursor();
    // Without emulation there is no image to move, and the empty area asks for no rendering.
    if ( !cursor.isSoftwareEmulation() ) {
        return {};
    }

    instance().move( x, y );
    return cursor.isVisible() ? Rect{ x, y, 1, 1 } : Rect{};
}

void GameCursor::refresh()
{
    instance().setType( instance().type(), true );
}

CursorRestorer::CursorRestorer()
    : _type( GameCursor::instance().type() ), _isVisible( Display::instance().cursor().isVisible() )
{}

// Delegating first records the earlier state before the body changes it.
CursorRestorer::CursorRestorer( bool visible, int32_t type ) : CursorRestorer()
{
    GameCursor::instance().setType( type, false );
    Display::instance().cursor().show( visible );
}

CursorRestorer::~CursorRestorer()
{
    Display& display = Display::instance();
    Cursor& cursor = display.cursor();

    // Read before show changes it, since the test at the end needs the state from before the
    // restore.
    const bool isVisibleNow = cursor.isVisible();
    cursor.show( _isVisible );

    GameCursor& gameCursor = GameCursor::instance();
    const int32_t typeNow = gameCursor.type();
    gameCursor.setType( _type, false );

    // The cursor became visible again with the same image: draw it at once instead of at the next motion.
    if ( _isVisible && !isVisibleNow && typeNow == _type && cursor.isSoftwareEmulation() ) {
        const Point position = EventProcessing::EventEngine::instance().getMouseCursorPos();
        display.render( { position.x, position.y, 1, 1 } );
    }
}
} // namespace tarnwick
