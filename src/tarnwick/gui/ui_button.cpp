/*
 * Keeps a button's pressed, enabled and visible state, tells one optional subscriber about changes
 * and draws the sprite that fits the state. The press and release calls change the state first and
 * notify second; the drawOn calls add drawing and rendering on top. Two cached rectangles, one for
 * the pressed image and one for the released or disabled image, place the drawing, so they must be
 * recomputed whenever a sprite or the enabled flag changes.
 */
#include "tarnwick/gui/ui_button.h"

#include "engine/screen.h"
#include "tarnwick/game/game_assets.h"

namespace
{
// The offset is added to the sprite's own position: a sprite at (5, 3) with offset (100, 50) lands
// at (105, 53), its size unchanged.
Rect placedArea( const Sprite& sprite, const int32_t offsetX, const int32_t offsetY )
{
    return { sprite.x() + offsetX, sprite.y() + offsetY, sprite.width(), sprite.height() };
}
} // namespace

namespace tarnwick
{
bool ButtonBase::press()
{
    if ( _isPressed || !_isEnabled ) {
        return false;
    }

    // Set before the notification, so that the subscriber already sees the new state.
    _isPressed = true;
    if ( _receiver != nullptr ) {
        _receiver->senderUpdate( *this );
    }
    return true;
}

bool ButtonBase::release()
{
    if ( !_isPressed || !_isEnabled ) {
        return false;
    }

    _isPressed = false;
    if ( _receiver != nullptr ) {
        _receiver->senderUpdate( *this );
    }
    return true;
}

void ButtonBase::enable()
{
    _isEnabled = true;
    if ( _receiver != nullptr ) {
        _receiver->senderUpdate( *this );
    }
    _updateReleasedArea();
}

void ButtonBase::disable()
{
    // Cleared so that a disabled button is never pressed; a release() that follows returns false
    // and sends no second notification.
    _isPressed = false;
    _isEnabled = false;
    if ( _receiver != nullptr ) {
        _receiver->senderUpdate( *this );
    }
    _updateReleasedArea();
}

bool ButtonBase::draw( Image& output )
{
    if ( !_isVisible ) {
        return false;
    }

    // The subscriber sees the area of both images, so that it can clear whatever the other state left there.
    const Rect drawnArea = _getDrawnArea();
    if ( _receiver != nullptr ) {
        _receiver->beforeDraw( *this, drawnArea );
    }

    const Sprite& sprite = _isPressed ? _getPressed() : ( _isEnabled ? _getReleased() : _getDisabled() );
    const Rect& spriteArea = area();
    // The area has the size of the sprite it was computed from, so the whole image is copied.
    blit( sprite, 0, 0, output, spriteArea.x, spriteArea.y, spriteArea.width, spriteArea.height );

    if ( _receiver != nullptr ) {
        _receiver->afterDraw( *this, drawnArea );
    }
    return true;
}

bool ButtonBase::drawOnPress( Display& output )
{
    return drawOnState( true, output );
}

bool ButtonBase::drawOnRelease( Display& output )
{
    return drawOnState( false, output );
}

bool ButtonBase::drawOnState( const bool isPressedState, Display& output )
{
    const bool isChanged = isPressedState ? press() : release();
    // An invisible button still changes state, but draw() returns false and nothing is rendered.
    if ( isChanged && draw( output ) ) {
        // The subscriber may have repainted the area of both images, not only that of the current one: render
        // all of it, so that no trace of the previous image stays on the screen.
        output.render( _getDrawnArea() );
    }
    return isChanged;
}

const Sprite& ButtonBase::_getDisabled()
{
    const Sprite& released = _getReleased();
    // The copy is kept until _getReleased() returns a sprite at another address; remaking it ends
    // the life of the earlier reference.
    if ( !_disabled || _releasedSource != &released ) {
        _disabled = std::make_unique<Sprite>( released );
        _releasedSource = &released;
    }
    return *_disabled;
}

void ButtonBase::_updateAreas()
{
    _pressedArea = placedArea( _getPressed(), _offsetX, _offsetY );
    _updateReleasedArea();
}

void ButtonBase::_updateReleasedArea()
{
    _releasedArea = placedArea( _isEnabled ? _getReleased() : _getDisabled(), _offsetX, _offsetY );
}

Button::Button( const ImageId imageId, const int32_t releasedIndex, const int32_t pressedIndex )
    : _imageId( imageId ), _releasedIndex( releasedIndex ), _pressedIndex( pressedIndex )
{
    // Called here because the sprite getters are pure virtual in ButtonBase, whose constructor
    // could not reach these overrides.
    _updateAreas();
}

bool Button::setReleasedIndex( const int32_t releasedIndex )
{
    if ( releasedIndex == _releasedIndex ) {
        return false;
    }

    _releasedIndex = releasedIndex;
    // Recomputes the rectangles only; the caller has to draw.
    _updateAreas();
    return true;
}

const Sprite& Button::_getPressed() const
{
    return getSprite( _imageId, _pressedIndex );
}

const Sprite& Button::_getReleased() const
{
    return getSprite( _imageId, _releasedIndex );
}
} // namespace tarnwick
