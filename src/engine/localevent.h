#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/geometry.h"
#include "engine/handles.h"

union SDL_Event;

namespace EventProcessing
{
// The engine's own key codes. The values are what the rest of the program compares and stores,
// so the order between NONE and LAST is fixed.
enum class Key : int32_t
{
    NONE,
    KEY_BACKSPACE,
    KEY_RETURN,
    KEY_ESCAPE,
    KEY_SPACE,
    KEY_EXCLAIM,
    KEY_QUOTEDBL,
    KEY_HASH,
    KEY_DOLLAR,
    KEY_AMPERSAND,
    KEY_QUOTE,
    KEY_BACKQUOTE,
    KEY_LEFTPAREN,
    KEY_RIGHTPAREN,
    KEY_ASTERISK,
    KEY_PLUS,
    KEY_COMMA,
    KEY_MINUS,
    KEY_PERIOD,
    KEY_SLASH,
    KEY_COLON,
    KEY_SEMICOLON,
    KEY_LESS,
    KEY_EQUALS,
    KEY_GREATER,
    KEY_QUESTION,
    KEY_AT,
    KEY_LEFTBRACKET,
    KEY_BACKSLASH,
    KEY_RIGHTBRACKET,
    KEY_CARET,
    KEY_UNDERSCORE,
    KEY_LALT,
    KEY_RALT,
    KEY_LCTRL,
    KEY_RCTRL,
    KEY_LSHIFT,
    KEY_RSHIFT,
    KEY_TAB,
    KEY_DELETE,
    KEY_PAGEUP,
    KEY_PAGEDOWN,
    KEY_F1,
    KEY_F2,
    KEY_F3,
    KEY_F4,
    KEY_F5,
    KEY_F6,
    KEY_F7,
    KEY_F8,
    KEY_F9,
    KEY_F10,
    KEY_F11,
    KEY_F12,
    KEY_LEFT,
    KEY_RIGHT,
    KEY_UP,
    KEY_DOWN,
    KEY_0,
    KEY_1,
    KEY_2,
    KEY_3,
    KEY_4,
    KEY_5,
    KEY_6,
    KEY_7,
    KEY_8,
    KEY_9,
    KEY_A,
    KEY_B,
    KEY_C,
    KEY_D,
    KEY_E,
    KEY_F,
    KEY_G,
    KEY_H,
    KEY_I,
    KEY_J,
    KEY_K,
    KEY_L,
    KEY_M,
    KEY_N,
    KEY_O,
    KEY_P,
    KEY_Q,
    KEY_R,
    KEY_S,
    KEY_T,
    KEY_U,
    KEY_V,
    KEY_W,
    KEY_X,
    KEY_Y,
    KEY_Z,
    KEY_PRINTSCREEN,
    KEY_KP_0,
    KEY_KP_1,
    KEY_KP_2,
    KEY_KP_3,
    KEY_KP_4,
    KEY_KP_5,
    KEY_KP_6,
    KEY_KP_7,
    KEY_KP_8,
    KEY_KP_9,
    KEY_KP_PERIOD,
    KEY_KP_DIVIDE,
    KEY_KP_MULTIPLY,
    KEY_KP_MINUS,
    KEY_KP_PLUS,
    KEY_KP_ENTER,
    KEY_KP_EQUALS,
    KEY_HOME,
    KEY_END,
    // The extra mouse buttons 4 and 5 act as keys.
    MOUSE_BACKWARD,
    MOUSE_FORWARD,
    // Marks the end of the table; not a key.
    LAST
};

// Key modifiers: a bit set made from SDL's modifier state (GUI, Mode and Scroll are dropped).
enum KeyModifier : int32_t
{
    MOD_NONE = 0,
    MOD_CTRL = 0x01,
    MOD_SHIFT = 0x02,
    MOD_ALT = 0x04,
    MOD_CAPS = 0x08,
    MOD_NUM = 0x10
};

// The polled input state. KEY_PRESSED, MOUSE_MOTION, MOUSE_RELEASED and MOUSE_WHEEL last one frame.
enum EventFlag : uint32_t
{
    KEY_PRESSED = 0x01,
    MOUSE_MOTION = 0x02,
    MOUSE_PRESSED = 0x04,
    MOUSE_RELEASED = 0x08,
    MOUSE_WHEEL = 0x10,
    KEY_HOLD = 0x40
};

using MouseMotionCallback = std::function<Rect( int32_t, int32_t )>;
using KeyCallback = std::function<void( Key, int32_t )>;

// Turns SDL's event queue into the per-frame input state that screens and widgets poll.
// Main thread only.
class EventEngine
{
public:
    static EventEngine& instance();

    EventEngine( const EventEngine& ) = delete;
    EventEngine& operator=( const EventEngine& ) = delete;

    // One pass of the main loop; false when the program should quit.
    bool handleEvents();

    // Set-up, once SDL is running. initController needs the game-controller subsystem.
    void initController();
    void initTouchpad();
    void setEventProcessingStates();

    // Closes the open controller while the game-controller subsystem still runs; forgets it in any case,
    // because SDL_Quit frees every controller handle.
    void closeController();
    bool isControllerOpen() const { return _controller != nullptr; }

    void setMouseMotionCallback( MouseMotionCallback callback ) { _mouseMotionCallback = std::move( callback ); }
    void setKeyCallback( KeyCallback callback ) { _keyCallback = std::move( callback ); }

    bool isMouseCursorPosInArea( const Rect& area ) const;
    bool mousePressLeft( const Rect& area ) const;

    // A click needs the press and the release of the same button inside the area; it consumes the release.
    bool mouseClickLeft( const Rect& area );
    bool mouseClickRight( const Rect& area );
    bool mouseClickLeft();
    bool mouseClickMiddle();
    bool mouseClickRight();

    // True once per press held for the long-press delay; the release then gives no click.
    bool mouseLongPressLeft( const Rect& area );

    using Clock = std::chrono::steady_clock;
    using TimeSource = std::function<Clock::time_point()>;

    // The one clock of the event engine (long presses, the sticks' pointer speed, the idle pause): the steady clock,
    // unless a source is set (tests step one by hand).
    void setTimeSource( TimeSource source ) { _timeSource = std::move( source ); }

    // How long the loop may wait for input before its next pass, in milliseconds: 0 while an open controller's
    // sticks move the pointer each pass, the time left until a held press becomes a long press, and
    // WAIT_FOR_INPUT when only input can change anything.
    static constexpr int32_t WAIT_FOR_INPUT = -1;
    int32_t idleWaitLimit() const;

    const Point& getMouseCursorPos() const { return _mousePosition; }
    bool isKeyPressed() const { return ( _flags & KEY_PRESSED ) != 0; }
    bool isKeyHeld() const { return ( _flags & KEY_HOLD ) != 0; }
    Key getKeyValue() const { return _key; }
    const Point& getMouseWheel() const { return _wheel; }

    // Modifiers from SDL's current keyboard state.
    static int32_t getModifiers();

    // "Mouse Backward", "Mouse Forward" or SDL's name of the key.
    static std::string getKeyName( Key key );

    // The character of the key on a US keyboard, or 0.
    static char getCharacterFromPressedKey( Key key, int32_t modifiers );

    // Edits the text at the position as a one-line text field does and returns the new position.
    static size_t insertCharToString( std::string& text, size_t position, Key key, int32_t modifiers );

private:
    enum class MouseButton : uint8_t
    {
        NONE = 0,
        LEFT = 1,
        MIDDLE = 2,
        RIGHT = 3
    };

    // What the event loop does after an event.
    enum class EventOutcome
    {
        NEXT_EVENT,
        END_PASS,
        QUIT
    };

    using EventHandler = EventOutcome ( EventEngine::* )( const SDL_Event& );

    struct TouchFinger
    {
        int64_t touchId{ 0 };
        int64_t fingerId{ 0 };
        bool isActive{ false };

        bool matches( int64_t touch, int64_t finger ) const
        {
            return isActive && touchId == touch && fingerId == finger;
        }
    };

    EventEngine();
    ~EventEngine() = default;

    static EventHandler getEventHandler( uint32_t eventType );
    static void setEventProcessingState( uint32_t eventType, bool enable );

    bool processEvents();

    EventOutcome onQuitEvent( const SDL_Event& event );
    EventOutcome onWindowEvent( const SDL_Event& event );
    EventOutcome onDiscreteIgnoredEvent( const SDL_Event& event );
    EventOutcome onContinuousIgnoredEvent( const SDL_Event& event );
    EventOutcome onKeyboardEvent( const SDL_Event& event );
    EventOutcome onMouseMotionEvent( const SDL_Event& event );
    EventOutcome onMouseButtonEvent( const SDL_Event& event );
    EventOutcome onMouseWheelEvent( const SDL_Event& event );
    EventOutcome onControllerAxisEvent( const SDL_Event& event );
    EventOutcome onControllerButtonEvent( const SDL_Event& event );
    EventOutcome onControllerAddedEvent( const SDL_Event& event );
    EventOutcome onControllerRemovedEvent( const SDL_Event& event );
    EventOutcome onTouchFingerEvent( const SDL_Event& event );
    EventOutcome onRenderTargetsResetEvent( const SDL_Event& event );
    EventOutcome onRenderDeviceResetEvent( const SDL_Event& event );

    void onKey( Key key, bool isPressed, int32_t modifiers );
    void onMouseButton( MouseButton button, bool isPressed, const Point& position );
    void movePointer( double x, double y );
    void callMouseMotionCallback();
    void onFirstFinger( uint32_t fingerEventType, double x, double y );
    void onSecondFinger( uint32_t fingerEventType );

    bool isMouseButtonReleased( MouseButton button ) const;
    bool isClickInArea( MouseButton button, const Rect& area ) const;
    bool consumeClick();

    void processControllerAxes();
    void enableCursorEmulation();
    void restoreRenderDevice();

    static size_t buttonIndex( MouseButton button ) { return static_cast<size_t>( button ) - 1; }

    GameControllerPtr _controller;
    uint32_t _flags{ 0 };
    Key _key{ Key::NONE };
    MouseButton _mouseButton{ MouseButton::NONE };
    Point _pressPositions[3];
    Point _releasePositions[3];
    Point _mousePosition;
    Point _wheel;

    Clock::time_point now() const { return _timeSource ? _timeSource() : Clock::now(); }

    TimeSource _timeSource;
    Clock::time_point _longPressStart;
    std::chrono::milliseconds _longPressDelay{ 850 };
    bool _isLongPressTriggered{ false };

    MouseMotionCallback _mouseMotionCallback;
    KeyCallback _keyCallback;
    Rect _actionArea;

    double _pointerSpeed{ 5e-06 };
    double _pointerX{ 0 };
    double _pointerY{ 0 };
    double _speedExponent{ 1.03 };
    double _speedUpFactor{ 2.0 };
    Clock::time_point _axisTime;
    int16_t _leftStickX{ 0 };
    int16_t _leftStickY{ 0 };
    int16_t _rightStickX{ 0 };
    int16_t _rightStickY{ 0 };
    bool _isRightStickHeld{ false };

    TouchFinger _firstFinger;
    TouchFinger _secondFinger;
    bool _isSecondFingerPressed{ false };

    bool _isFullRedrawRequested{ false };
};
} // namespace EventProcessing
