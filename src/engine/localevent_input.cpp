/*
 * Turns keyboard, mouse and touch events into one shared input state: flags, the last key and
 * button, the pointer, and press and release positions by button. Keyboard events and the extra
 * mouse buttons meet in onKey, clicks from mouse, fingers and controller in onMouseButton.
 * Handlers that move the pointer write both _mousePosition, in whole pixels, and _pointerX and
 * _pointerY, so that a stick can carry on from where the mouse or a finger left off.
 */
#include <string>

#include <SDL.h>

#include "engine/check.h"
#include "engine/localevent.h"
#include "engine/localevent_keys.h"
#include "engine/logging.h"
#include "engine/screen.h"

// Keyboard, mouse and touch handlers of the event engine.
namespace
{
// SDL's extra mouse buttons, which act as keys.
constexpr uint8_t MOUSE_BUTTON_BACKWARD = 4;
constexpr uint8_t MOUSE_BUTTON_FORWARD = 5;
} // namespace

namespace EventProcessing
{
EventEngine::EventOutcome EventEngine::onKeyboardEvent( const SDL_Event& event )
{
    const SDL_KeyboardEvent& keyboard = event.key;
    onKey( getKeyFromSdlKeycode( keyboard.keysym.sym ), keyboard.type == SDL_KEYDOWN,
           getModifiersFromSdlState( keyboard.keysym.mod ) );
    return EventOutcome::END_PASS;
}

void EventEngine::onKey( Key key, bool isPressed, int32_t modifiers )
{
    if ( key == Key::NONE ) {
        return;
    }

    if ( isPressed ) {
        _flags |= KEY_PRESSED | KEY_HOLD;
        // The callback runs for presses only and before _key is updated, so inside it _key still
        // holds the previous key.
        if ( _keyCallback ) {
            _keyCallback( key, modifiers );
        }
    } else {
        _flags &= ~( KEY_PRESSED | KEY_HOLD );
    }

    _key = key;
}

EventEngine::EventOutcome EventEngine::onMouseMotionEvent( const SDL_Event& event )
{
    _flags |= MOUSE_MOTION;
    _mousePosition = { event.motion.x, event.motion.y };
    _pointerX = event.motion.x;
    _pointerY = event.motion.y;
    callMouseMotionCallback();
    return EventOutcome::NEXT_EVENT;
}

void EventEngine::callMouseMotionCallback()
{
    if ( _mouseMotionCallback ) {
        // The callback's answer replaces _actionArea; without a callback the old value stays.
        _actionArea = _mouseMotionCallback( _mousePosition.x, _mousePosition.y );
    }
}

EventEngine::EventOutcome EventEngine::onMouseButtonEvent( const SDL_Event& event )
{
    const SDL_MouseButtonEvent& button = event.button;
    ENGINE_CHECK( ( button.state == SDL_PRESSED ) || ( button.state == SDL_RELEASED ) );
    const bool isPressed = button.state == SDL_PRESSED;

    switch ( button.button ) {
    case SDL_BUTTON_LEFT:
    case SDL_BUTTON_MIDDLE:
    case SDL_BUTTON_RIGHT:
        // SDL numbers the three buttons as the engine does.
        onMouseButton( static_cast<MouseButton>( button.button ), isPressed, { button.x, button.y } );
        // The button event's own position is taken over, so a click that no motion event preceded
        // still moves the pointer.
        _mousePosition = { button.x, button.y };
        _pointerX = button.x;
        _pointerY = button.y;
        break;
    case MOUSE_BUTTON_BACKWARD:
        onKey( Key::MOUSE_BACKWARD, isPressed, MOD_NONE );
        break;
    case MOUSE_BUTTON_FORWARD:
        onKey( Key::MOUSE_FORWARD, isPressed, MOD_NONE );
        break;
    default:
        logVerbose( "EventProcessing::EventEngine::onMouseButtonEvent",
                    "Unknown mouse button " + std::to_string( button.button ) );
        break;
    }

    return EventOutcome::END_PASS;
}

void EventEngine::onMouseButton( MouseButton button, bool isPressed, const Point& position )
{
    if ( isPressed ) {
        // Each press restarts the long-press timing, so time held under an earlier press does not
        // count.
        _longPressStart = now();
        _isLongPressTriggered = false;
        _flags |= MOUSE_PRESSED;
        // Positions are kept by button, so a left click does not overwrite where the right button
        // went down.
        _pressPositions[buttonIndex( button )] = position;
    } else {
        _flags &= ~MOUSE_PRESSED;
        _flags |= MOUSE_RELEASED;
        _releasePositions[buttonIndex( button )] = position;
    }

    _mouseButton = button;
}

void EventEngine::initTouchpad()
{
    // Touches must not turn into mouse events and the mouse not into touches: both are handled here.
    if ( SDL_SetHint( SDL_HINT_MOUSE_TOUCH_EVENTS, "0" ) == SDL_FALSE ) {
        logError( "EventProcessing::EventEngine::initTouchpad", "Failed to set the SDL_MOUSE_TOUCH_EVENTS hint." );
    }
    if ( SDL_SetHint( SDL_HINT_TOUCH_MOUSE_EVENTS, "0" ) == SDL_FALSE ) {
        logError( "EventProcessing::EventEngine::initTouchpad", "Failed to set the SDL_TOUCH_MOUSE_EVENTS hint." );
    }

    if ( SDL_GetNumTouchDevices() > 0 ) {
        enableCursorEmulation();
    }
}

EventEngine::EventOutcome EventEngine::onTouchFingerEvent( const SDL_Event& event )
{
    const SDL_TouchFingerEvent& finger = event.tfinger;

    // A new finger takes its slot before the matching below, so its own press is handled in this
    // same call.
    if ( finger.type == SDL_FINGERDOWN ) {
        // A third finger finds no free slot and is ignored.
        if ( !_firstFinger.isActive ) {
            _firstFinger = { finger.touchId, finger.fingerId, true };
        } else if ( !_secondFinger.isActive ) {
            _secondFinger = { finger.touchId, finger.fingerId, true };
        }
    }

    if ( _firstFinger.matches( finger.touchId, finger.fingerId ) ) {
        onFirstFinger( finger.type, finger.x, finger.y );
    } else if ( _secondFinger.matches( finger.touchId, finger.fingerId ) ) {
        onSecondFinger( finger.type );
    } else {
        // An untracked finger, the ignored third one included.
        return finger.type == SDL_FINGERMOTION ? EventOutcome::NEXT_EVENT : EventOutcome::END_PASS;
    }

    // The slot is freed only after the handler has run, as the release must still match it.
    if ( finger.type == SDL_FINGERUP ) {
        if ( _firstFinger.matches( finger.touchId, finger.fingerId ) ) {
            _firstFinger = {};
        } else if ( _secondFinger.matches( finger.touchId, finger.fingerId ) ) {
            _secondFinger = {};
        } else {
            ENGINE_CHECK( false && "finger release matches no tracked finger" );
        }

        // The mark outlasts the second finger and falls only when both are up. If the first finger
        // lifts and touches again while the second stays down, it moves the pointer without a left
        // click.
        if ( !_firstFinger.isActive && !_secondFinger.isActive ) {
            _isSecondFingerPressed = false;
        }
    }

    return finger.type == SDL_FINGERMOTION ? EventOutcome::NEXT_EVENT : EventOutcome::END_PASS;
}

void EventEngine::onFirstFinger( uint32_t fingerEventType, double x, double y )
{
    const Display& display = Display::instance();
    // SDL gives touch positions as fractions of the window, so x of 0.25 on a display 640 wide
    // becomes 160.
    movePointer( x * display.width(), y * display.height() );
    _flags |= MOUSE_MOTION;
    callMouseMotionCallback();

    if ( _isSecondFingerPressed || fingerEventType == SDL_FINGERMOTION ) {
        return;
    }

    // The pointer has been moved already, so the press or release lands where the finger is.
    onMouseButton( MouseButton::LEFT, fingerEventType == SDL_FINGERDOWN, _mousePosition );
}

void EventEngine::onSecondFinger( uint32_t fingerEventType )
{
    if ( fingerEventType == SDL_FINGERMOTION ) {
        return;
    }

    const bool isPressed = fingerEventType == SDL_FINGERDOWN;
    if ( isPressed ) {
        _isSecondFingerPressed = true;
    }
    // The second finger's own place is not used: the right click lands at the pointer, which the
    // first finger steers.
    onMouseButton( MouseButton::RIGHT, isPressed, _mousePosition );
}

void EventEngine::movePointer( double x, double y )
{
    _pointerX = x;
    _pointerY = y;
    // The casts drop the fraction: 319.9 becomes pixel 319, while _pointerX keeps 319.9 for the
    // next step.
    _mousePosition = { static_cast<int32_t>( x ), static_cast<int32_t>( y ) };
}
} // namespace EventProcessing
