#pragma once

#include <cstdint>
#include <memory>

#include "engine/geometry.h"
#include "engine/image.h"
#include "tarnwick/game/asset_ids.h"

class Display;

namespace tarnwick
{
// Anything that reacts to a widget. A widget tells its one subscriber when its state changes and calls it
// just before and just after it draws itself.
class ActionObject
{
public:
    ActionObject() = default;
    ActionObject( const ActionObject& ) = delete;
    ActionObject& operator=( const ActionObject& ) = delete;
    virtual ~ActionObject() = default;

    virtual void senderUpdate( const ActionObject& /* sender */ ) {}
    virtual void beforeDraw( const ActionObject& /* sender */, const Rect& /* roi */ ) {}
    virtual void afterDraw( const ActionObject& /* sender */, const Rect& /* roi */ ) {}

    // The subscriber is not owned and must outlive this object (or be replaced first).
    void subscribe( ActionObject* receiver ) { _receiver = receiver; }

protected:
    ActionObject* _receiver{ nullptr };
};

// A button drawn from sprites: one for the released state, one for the pressed state and one while disabled.
// The button does not read input: the screen that owns it presses and releases it.
class ButtonBase : public ActionObject
{
public:
    ButtonBase() = default;

    // The pressed image's rectangle while pressed, else the released (or disabled) one.
    const Rect& area() const { return _isPressed ? _pressedArea : _releasedArea; }

    bool isPressed() const { return _isPressed; }
    bool isEnabled() const { return _isEnabled; }
    bool isVisible() const { return _isVisible; }

    void show() { _isVisible = true; }
    void hide() { _isVisible = false; }

    // Both return true when the state changed. A disabled button neither presses nor releases.
    bool press();
    bool release();

    // Neither draws: the caller draws afterwards.
    void enable();
    void disable();

    // Draws the image of the current state, between the subscriber's beforeDraw and afterDraw.
    // False when the button is invisible.
    bool draw( Image& output );

    // Change the state and, when it changed and the button is visible, draw into the display and render the
    // area the drawing touched. They return whether the state changed.
    bool drawOnPress( Display& output );
    bool drawOnRelease( Display& output );
    bool drawOnState( bool isPressedState, Display& output );

protected:
    virtual const Sprite& _getPressed() const = 0;
    virtual const Sprite& _getReleased() const = 0;
    // A copy of the released sprite, made again whenever the released sprite changes.
    virtual const Sprite& _getDisabled();

    // Subclasses call it once their sprites are known, and whenever a sprite changes.
    void _updateAreas();

    int32_t _offsetX{ 0 };
    int32_t _offsetY{ 0 };

private:
    void _updateReleasedArea();
    Rect _getDrawnArea() const { return getBoundingRect( _pressedArea, _releasedArea ); }

    Rect _pressedArea;
    Rect _releasedArea;
    bool _isPressed{ false };
    bool _isEnabled{ true };
    bool _isVisible{ true };
    const Sprite* _releasedSource{ nullptr };
    std::unique_ptr<Sprite> _disabled;
};

// A button whose images are sprites of one asset of the game's catalogue.
class Button : public ButtonBase
{
public:
    Button( ImageId imageId, int32_t releasedIndex, int32_t pressedIndex );

    // True when the index changed; both areas are then recomputed.
    bool setReleasedIndex( int32_t releasedIndex );

    int32_t releasedIndex() const { return _releasedIndex; }
    int32_t pressedIndex() const { return _pressedIndex; }

protected:
    const Sprite& _getPressed() const override;
    const Sprite& _getReleased() const override;

private:
    ImageId _imageId;
    int32_t _releasedIndex;
    int32_t _pressedIndex;
};
} // namespace tarnwick
