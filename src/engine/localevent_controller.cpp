/*
 * Lets an SDL game controller act through the input state that mouse and keyboard also use. At
 * most one controller is held in _controller, opened at set-up or when a device is added, and
 * given up on removal or closing. Axis events only store the filtered stick values;
 * processControllerAxes later turns them into pointer movement and arrow keys, scaled by the time
 * since its previous call. Button events take effect at once, as mouse buttons or as a key in _key
 * with the KEY_PRESSED flag.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include <SDL.h>

#include "engine/check.h"
#include "engine/localevent.h"
#include "engine/logging.h"
#include "engine/screen.h"

// The game controller as a mouse and a few keys.
namespace
{
using EventProcessing::Key;

// Stick values of this magnitude or less count as a stick at rest.
constexpr int32_t LEFT_STICK_DEAD_ZONE = 4000;
// Much wider than the left zone because this stick is read as four on/off arrow keys: it must pass
// about three quarters of its 32767 range, while the left one moves the pointer from about an
// eighth.
constexpr int32_t RIGHT_STICK_DEAD_ZONE = 25000;

struct ControllerButtonKey
{
    SDL_GameControllerButton button;
    Key key;
};

// Buttons that act as keys; every other button except A, B and the right shoulder gives the key NONE.
constexpr std::array<ControllerButtonKey, 8> controllerButtonKeys = { {
    { SDL_CONTROLLER_BUTTON_X, Key::KEY_E },
    { SDL_CONTROLLER_BUTTON_Y, Key::KEY_C },
    { SDL_CONTROLLER_BUTTON_BACK, Key::KEY_F },
    { SDL_CONTROLLER_BUTTON_START, Key::KEY_RETURN },
    { SDL_CONTROLLER_BUTTON_GUIDE, Key::KEY_ESCAPE },
    { SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::KEY_SPACE },
    { SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::KEY_T },
    { SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::KEY_H },
} };

// Buttons missing from the table, such as D-pad up, end the search with NONE.
Key getControllerButtonKey( uint8_t button )
{
    for ( const ControllerButtonKey& entry : controllerButtonKeys ) {
        if ( entry.button == button ) {
            return entry.key;
        }
    }
    return Key::NONE;
}

// Values beyond the zone pass unscaled: with a zone of 4000, 4000 gives 0 and 4001 stays 4001. The
// result 0 is what processControllerAxes takes as rest.
int16_t applyDeadZone( int16_t value, int32_t deadZone )
{
    return std::abs( static_cast<int32_t>( value ) ) <= deadZone ? 0 : value;
}
} // namespace

namespace EventProcessing
{
void EventEngine::initController()
{
    const int joystickCount = SDL_NumJoysticks();
    if ( joystickCount < 0 ) {
        logError( "EventProcessing::EventEngine::initController",
                  "Failed to get the number of joysticks. The error value: " + std::to_string( joystickCount ) +
                      ", description: " + SDL_GetError() );
        return;
    }

    // The first device that opens wins; one that fails to open is logged and the next is tried.
    // With no joysticks the loop does not run and _controller is left as it was.
    for ( int index = 0; index < joystickCount; ++index ) {
        if ( !SDL_IsGameController( index ) ) {
            continue;
        }

        _controller.reset( SDL_GameControllerOpen( index ) );
        if ( _controller ) {
            break;
        }

        logError( "EventProcessing::EventEngine::initController", "Failed to open a controller with ID " +
                                                                      std::to_string( index ) +
                                                                      ". Error description: " + SDL_GetError() );
    }

    if ( _controller ) {
        enableCursorEmulation();
    }
}

void EventEngine::closeController()
{
    // The subsystem must be asked first: release() drops the pointer without running its deleter,
    // which must not touch a handle SDL has already freed.
    if ( SDL_WasInit( SDL_INIT_GAMECONTROLLER ) == 0 ) {
        // Already freed by SDL_Quit.
        _controller.release();
        return;
    }
    _controller.reset();
}

// Each event carries one axis, so the other stored values stay valid until their own events
// arrive. A stick held still sends no new events, which is why the values are kept.
EventEngine::EventOutcome EventEngine::onControllerAxisEvent( const SDL_Event& event )
{
    const SDL_ControllerAxisEvent& axis = event.caxis;
    switch ( axis.axis ) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        _leftStickX = applyDeadZone( axis.value, LEFT_STICK_DEAD_ZONE );
        break;
    case SDL_CONTROLLER_AXIS_LEFTY:
        _leftStickY = applyDeadZone( axis.value, LEFT_STICK_DEAD_ZONE );
        break;
    case SDL_CONTROLLER_AXIS_RIGHTX:
        _rightStickX = applyDeadZone( axis.value, RIGHT_STICK_DEAD_ZONE );
        break;
    case SDL_CONTROLLER_AXIS_RIGHTY:
        _rightStickY = applyDeadZone( axis.value, RIGHT_STICK_DEAD_ZONE );
        break;
    default:
        // The triggers have no use here.
        break;
    }

    return EventOutcome::NEXT_EVENT;
}

EventEngine::EventOutcome EventEngine::onControllerButtonEvent( const SDL_Event& event )
{
    const SDL_ControllerButtonEvent& button = event.cbutton;
    ENGINE_CHECK( ( button.state == SDL_PRESSED ) || ( button.state == SDL_RELEASED ) );
    const bool isPressed = button.state == SDL_PRESSED;

    switch ( button.button ) {
    // A and B press or release at the current pointer position and return early, so _key keeps its
    // value.
    case SDL_CONTROLLER_BUTTON_A:
        onMouseButton( MouseButton::LEFT, isPressed, _mousePosition );
        _flags &= ~KEY_PRESSED;
        return EventOutcome::END_PASS;
    case SDL_CONTROLLER_BUTTON_B:
        onMouseButton( MouseButton::RIGHT, isPressed, _mousePosition );
        _flags &= ~KEY_PRESSED;
        return EventOutcome::END_PASS;
    // Doubling and halving are exact in floating point, so a press and its release restore the
    // speed: 5e-06, 1e-05, 5e-06. The break leads on to the key step below, where a press stores
    // NONE.
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        // Held down, the shoulder button speeds the pointer up.
        _pointerSpeed = isPressed ? _pointerSpeed * _speedUpFactor : _pointerSpeed / _speedUpFactor;
        break;
    default:
        break;
    }

    if ( isPressed ) {
        _flags |= KEY_PRESSED;
        _key = getControllerButtonKey( button.button );
    } else {
        _flags &= ~KEY_PRESSED;
    }

    return EventOutcome::END_PASS;
}

EventEngine::EventOutcome EventEngine::onControllerAddedEvent( const SDL_Event& event )
{
    // While a controller is open, further ones are ignored.
    if ( _controller ) {
        return EventOutcome::END_PASS;
    }

    const int32_t deviceIndex = event.cdevice.which;
    _controller.reset( SDL_GameControllerOpen( deviceIndex ) );
    if ( _controller ) {
        enableCursorEmulation();
    } else {
        logError( "EventProcessing::EventEngine::onControllerAddedEvent",
                  "Failed to open a controller with ID " + std::to_string( deviceIndex ) +
                      ". Error description: " + SDL_GetError() );
    }

    return EventOutcome::END_PASS;
}

EventEngine::EventOutcome EventEngine::onControllerRemovedEvent( const SDL_Event& event )
{
    if ( !_controller ) {
        return EventOutcome::END_PASS;
    }

    // For a removal, SDL's `which` is an instance id; for an addition it is a device index. The
    // two must not be interchanged.
    const SDL_JoystickID instanceId = event.cdevice.which;
    SDL_GameController* removed = SDL_GameControllerFromInstanceID( instanceId );
    if ( removed == nullptr ) {
        logError( "EventProcessing::EventEngine::onControllerRemovedEvent",
                  "Failed to remove a controller with ID " + std::to_string( instanceId ) +
                      ". Error description: " + SDL_GetError() );
    } else if ( removed == _controller.get() ) {
        // Software cursor emulation stays on.
        _controller.reset();
    }

    return EventOutcome::END_PASS;
}

void EventEngine::processControllerAxes()
{
    const Clock::time_point passTime = now();
    const double elapsedMs = std::chrono::duration<double, std::milli>( passTime - _axisTime ).count();
    // Updated even with both sticks at rest, so the first step after a rest covers only the time
    // since the previous call, not the whole rest.
    _axisTime = passTime;

    if ( _leftStickX != 0 || _leftStickY != 0 ) {
        // The power is taken of the magnitude and the sign put back, since a negative base with a
        // fractional exponent gives NaN. With the initial settings, a value of 10000 over 16 ms
        // moves the pointer by about 1.05 pixels.
        const auto pointerStep = [this, elapsedMs]( int16_t value ) {
            const double magnitude = std::pow( std::abs( static_cast<double>( value ) ), _speedExponent );
            return ( value < 0 ? -magnitude : magnitude ) * elapsedMs * _pointerSpeed;
        };

        const Display& display = Display::instance();
        _flags |= MOUSE_MOTION;
        // The inner max keeps the upper bound at 0 or more for an empty display, because
        // std::clamp requires that it is not below the lower bound.
        movePointer( std::clamp( _pointerX + pointerStep( _leftStickX ), 0.0,
                                 static_cast<double>( std::max( display.width() - 1, 0 ) ) ),
                     std::clamp( _pointerY + pointerStep( _leftStickY ), 0.0,
                                 static_cast<double>( std::max( display.height() - 1, 0 ) ) ) );
        callMouseMotionCallback();
    }

    if ( _rightStickX != 0 || _rightStickY != 0 ) {
        _flags |= KEY_PRESSED;
        _isRightStickHeld = true;
        // Horizontal wins on a diagonal: X = -30000 with Y = 30000 gives KEY_LEFT.
        if ( _rightStickX != 0 ) {
            _key = _rightStickX < 0 ? Key::KEY_LEFT : Key::KEY_RIGHT;
        } else {
            _key = _rightStickY < 0 ? Key::KEY_UP : Key::KEY_DOWN;
        }
    } else if ( _isRightStickHeld ) {
        // Done once, when the stick returns to rest. Without _isRightStickHeld, each call with a
        // resting stick would wipe a KEY_PRESSED set by a button or the keyboard.
        _flags &= ~KEY_PRESSED;
        _isRightStickHeld = false;
    }
}
} // namespace EventProcessing
