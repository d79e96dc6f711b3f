/*
 * Turns queued SDL events into input state that lasts for one pass and that callers then query.
 * handleEvents clears that state, polls SDL through a table of handlers, processes the controller
 * axes, renders what was requested and may then pause. A handler's outcome decides whether polling
 * goes on, ends for this pass, or makes handleEvents return false. The mouse queries read the
 * flags and positions left behind, and a reported click or long press changes them, so the order
 * in which callers ask matters.
 */
#include "engine/localevent.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include <SDL.h>

#include "engine/audio.h"
#include "engine/check.h"
#include "engine/image.h"
#include "engine/resolution_info.h"
#include "engine/screen.h"
#include "engine/system.h"

namespace
{
// SDL event types whose processing state the engine has set; an event of such a type must have a handler.
std::set<uint32_t> eventTypeStatus;

// clang-format off
const std::set<uint32_t> enabledEventTypes = {
    SDL_QUIT, SDL_APP_LOWMEMORY, SDL_WINDOWEVENT,
    SDL_KEYDOWN, SDL_KEYUP,
    SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL,
    SDL_JOYAXISMOTION, SDL_JOYBALLMOTION, SDL_JOYHATMOTION, SDL_JOYBUTTONDOWN, SDL_JOYBUTTONUP,
    SDL_JOYDEVICEADDED, SDL_JOYDEVICEREMOVED,
    SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP,
    SDL_CONTROLLERDEVICEADDED, SDL_CONTROLLERDEVICEREMOVED, SDL_CONTROLLERDEVICEREMAPPED,
    SDL_FINGERDOWN, SDL_FINGERUP, SDL_FINGERMOTION,
    SDL_RENDER_TARGETS_RESET, SDL_RENDER_DEVICE_RESET
};

// SDL drops these types before they reach the queue once setEventProcessingStates has run, so they
// need no entry in getEventHandler. A type must not stand in both sets, because registering it
// twice trips the check in setEventProcessingState.
const std::set<uint32_t> ignoredEventTypes = {
    SDL_TEXTEDITING, SDL_TEXTINPUT, SDL_KEYMAPCHANGED, SDL_CLIPBOARDUPDATE,
    SDL_DROPFILE, SDL_DROPTEXT, SDL_DROPBEGIN, SDL_DROPCOMPLETE,
    SDL_USEREVENT, SDL_SYSWMEVENT, SDL_DOLLARGESTURE, SDL_DOLLARRECORD, SDL_MULTIGESTURE,
    SDL_AUDIODEVICEADDED, SDL_AUDIODEVICEREMOVED, SDL_SENSORUPDATE,
    SDL_APP_TERMINATING, SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND,
    SDL_APP_WILLENTERFOREGROUND, SDL_APP_DIDENTERFOREGROUND, SDL_DISPLAYEVENT
};
// clang-format on
} // namespace

namespace EventProcessing
{
EventEngine& EventEngine::instance()
{
    static EventEngine engine;
    return engine;
}

// Both times start at the present, so the first elapsed time is counted from construction and not
// from the clock's epoch.
EventEngine::EventEngine() : _longPressStart( Clock::now() ), _axisTime( Clock::now() ) {}

bool EventEngine::handleEvents()
{
    const Clock::time_point passStart = now();

    _actionArea = {};
    // MOUSE_PRESSED is left out on purpose: a held button has to survive from pass to pass for
    // mousePressLeft and the long press to work. A click nobody asked about is lost here.
    _flags &= ~( KEY_PRESSED | MOUSE_MOTION | MOUSE_RELEASED | MOUSE_WHEEL );
    _isFullRedrawRequested = false;

    if ( !processEvents() ) {
        return false;
    }

    if ( _controller ) {
        processControllerAxes();
    }

    Display& display = Display::instance();
    // A full redraw takes precedence over the action area; an area equal to a default Rect means
    // there is nothing to render.
    if ( _isFullRedrawRequested ) {
        display.render( { 0, 0, display.width(), display.height() } );
    } else if ( _actionArea != Rect() ) {
        display.render( _actionArea );
    }

    // An idle loop would otherwise spin a core; a busy frame is never held back.
    if ( std::chrono::duration_cast<std::chrono::milliseconds>( now() - passStart ).count() == 0 ) {
        // The elapsed time is cut to whole milliseconds: a pass of 0.9 ms counts as 0 and pauses,
        // one of 1.2 ms does not.
        pauseIdleLoop( idleWaitLimit() );
    }

    return true;
}

// Chooses the limit handed to the pause after an idle pass, so that work driven by time and not by
// an event is not left waiting for input.
int32_t EventEngine::idleWaitLimit() const
{
    // The axes are processed in every completed pass while a controller is present, even when no
    // new event arrives.
    if ( _controller ) {
        return 0;
    }

    if ( ( _flags & MOUSE_PRESSED ) != 0 && _mouseButton == MouseButton::LEFT && !_isLongPressTriggered ) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>( _longPressStart + _longPressDelay - now() ).count();
        // With a delay of 1000 ms and a press 400 ms ago the limit is 600. Once the delay has run
        // out the difference turns negative and is clamped to 0, until mouseLongPressLeft marks
        // the press as triggered.
        return static_cast<int32_t>( std::clamp<int64_t>( left, 0, _longPressDelay.count() ) );
    }

    return WAIT_FOR_INPUT;
}

// The table is built on the first call. A type without an entry gives null, which processEvents
// accepts only for types never registered in eventTypeStatus, so a newly enabled type needs its
// handler here too.
EventEngine::EventHandler EventEngine::getEventHandler( uint32_t eventType )
{
    static const std::unordered_map<uint32_t, EventHandler> handlers = {
        { SDL_QUIT, &EventEngine::onQuitEvent },
        { SDL_WINDOWEVENT, &EventEngine::onWindowEvent },
        { SDL_APP_LOWMEMORY, &EventEngine::onDiscreteIgnoredEvent },
        { SDL_TEXTEDITING, &EventEngine::onDiscreteIgnoredEvent },
        { SDL_TEXTINPUT, &EventEngine::onDiscreteIgnoredEvent },
        { SDL_KEYDOWN, &EventEngine::onKeyboardEvent },
        { SDL_KEYUP, &EventEngine::onKeyboardEvent },
        { SDL_MOUSEMOTION, &EventEngine::onMouseMotionEvent },
        { SDL_MOUSEBUTTONDOWN, &EventEngine::onMouseButtonEvent },
        { SDL_MOUSEBUTTONUP, &EventEngine::onMouseButtonEvent },
        { SDL_MOUSEWHEEL, &EventEngine::onMouseWheelEvent },
        { SDL_JOYAXISMOTION, &EventEngine::onContinuousIgnoredEvent },
        { SDL_JOYBALLMOTION, &EventEngine::onContinuousIgnoredEvent },
        { SDL_JOYHATMOTION, &EventEngine::onContinuousIgnoredEvent },
        { SDL_JOYBUTTONDOWN, &EventEngine::onContinuousIgnoredEvent },
        { SDL_JOYBUTTONUP, &EventEngine::onContinuousIgnoredEvent },
        { SDL_JOYDEVICEADDED, &EventEngine::onContinuousIgnoredEvent },
        { SDL_JOYDEVICEREMOVED, &EventEngine::onContinuousIgnoredEvent },
        { SDL_CONTROLLERDEVICEREMAPPED, &EventEngine::onContinuousIgnoredEvent },
        { SDL_CONTROLLERAXISMOTION, &EventEngine::onControllerAxisEvent },
        { SDL_CONTROLLERBUTTONDOWN, &EventEngine::onControllerButtonEvent },
        { SDL_CONTROLLERBUTTONUP, &EventEngine::onControllerButtonEvent },
        { SDL_CONTROLLERDEVICEADDED, &EventEngine::onControllerAddedEvent },
        { SDL_CONTROLLERDEVICEREMOVED, &EventEngine::onControllerRemovedEvent },
        { SDL_FINGERDOWN, &EventEngine::onTouchFingerEvent },
        { SDL_FINGERUP, &EventEngine::onTouchFingerEvent },
        { SDL_FINGERMOTION, &EventEngine::onTouchFingerEvent },
        { SDL_RENDER_TARGETS_RESET, &EventEngine::onRenderTargetsResetEvent },
        { SDL_RENDER_DEVICE_RESET, &EventEngine::onRenderDeviceResetEvent },
    };

    const auto found = handlers.find( eventType );
    return found == handlers.end() ? nullptr : found->second;
}

bool EventEngine::processEvents()
{
    SDL_Event event;
    while ( SDL_PollEvent( &event ) ) {
        const EventHandler handler = getEventHandler( event.type );
        if ( handler == nullptr ) {
            ENGINE_CHECK( eventTypeStatus.count( event.type ) == 0 );
            continue;
        }

        switch ( ( this->*handler )( event ) ) {
        case EventOutcome::NEXT_EVENT:
            break;
        case EventOutcome::END_PASS:
            // Events still queued stay with SDL for the next pass, so callers can react to this
            // one before a later event overwrites its state.
            return true;
        case EventOutcome::QUIT:
            return false;
        }
    }

    return true;
}

EventEngine::EventOutcome EventEngine::onQuitEvent( const SDL_Event& /* event */ )
{
    return EventOutcome::QUIT;
}

EventEngine::EventOutcome EventEngine::onWindowEvent( const SDL_Event& event )
{
    switch ( event.window.event ) {
    case SDL_WINDOWEVENT_CLOSE:
        return EventOutcome::QUIT;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Audio::Mute();
        return EventOutcome::NEXT_EVENT;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Audio::Unmute();
        _isFullRedrawRequested = true;
        return EventOutcome::END_PASS;
    case SDL_WINDOWEVENT_RESIZED:
        _isFullRedrawRequested = true;
        return EventOutcome::END_PASS;
    default:
        return EventOutcome::NEXT_EVENT;
    }
}

EventEngine::EventOutcome EventEngine::onDiscreteIgnoredEvent( const SDL_Event& /* event */ )
{
    return EventOutcome::END_PASS;
}

// Going on to the next event lets a run of ten joystick events drain in one pass, where END_PASS
// would spend ten passes on them.
EventEngine::EventOutcome EventEngine::onContinuousIgnoredEvent( const SDL_Event& /* event */ )
{
    return EventOutcome::NEXT_EVENT;
}

EventEngine::EventOutcome EventEngine::onMouseWheelEvent( const SDL_Event& event )
{
    _flags |= MOUSE_WHEEL;
    // The flag is cleared at the start of the next pass but the amounts are not, so they are
    // current only while MOUSE_WHEEL is set.
    _wheel = { event.wheel.x, event.wheel.y };
    return EventOutcome::END_PASS;
}

EventEngine::EventOutcome EventEngine::onRenderTargetsResetEvent( const SDL_Event& /* event */ )
{
    _isFullRedrawRequested = true;
    return EventOutcome::END_PASS;
}

EventEngine::EventOutcome EventEngine::onRenderDeviceResetEvent( const SDL_Event& /* event */ )
{
    restoreRenderDevice();
    _isFullRedrawRequested = true;
    return EventOutcome::END_PASS;
}

void EventEngine::setEventProcessingStates()
{
    for ( const uint32_t eventType : enabledEventTypes ) {
        setEventProcessingState( eventType, true );
    }
    for ( const uint32_t eventType : ignoredEventTypes ) {
        setEventProcessingState( eventType, false );
    }
}

// Registers the type before changing SDL's state for it; a repeated type, and thus a second run of
// setEventProcessingStates, trips the check.
void EventEngine::setEventProcessingState( uint32_t eventType, bool enable )
{
    const bool isNewType = eventTypeStatus.insert( eventType ).second;
    ENGINE_CHECK( isNewType );
    SDL_EventState( eventType, enable ? SDL_ENABLE : SDL_IGNORE );
}

bool EventEngine::isMouseCursorPosInArea( const Rect& area ) const
{
    return area.contains( _mousePosition );
}

// Both the press and the present position must lie in the area: dragging out ends the match, and
// dragging back in with the button still held restores it.
bool EventEngine::mousePressLeft( const Rect& area ) const
{
    return ( _flags & MOUSE_PRESSED ) != 0 && _mouseButton == MouseButton::LEFT &&
           area.contains( _pressPositions[buttonIndex( MouseButton::LEFT )] ) && area.contains( _mousePosition );
}

bool EventEngine::isMouseButtonReleased( MouseButton button ) const
{
    // A release that follows a reported long press is not a click as well, hence the last
    // condition.
    return ( _flags & MOUSE_RELEASED ) != 0 && _mouseButton == button && !_isLongPressTriggered;
}

// A press at (5, 5) released at (15, 5) is no click in a 10 x 10 area at the origin.
bool EventEngine::isClickInArea( MouseButton button, const Rect& area ) const
{
    return isMouseButtonReleased( button ) && area.contains( _pressPositions[buttonIndex( button )] ) &&
           area.contains( _releasePositions[buttonIndex( button )] );
}

// Clearing the flag lets one release answer a single click query, so the first matching caller
// wins. The result is true so that the call can follow && in the queries, where it runs only after
// their test has passed.
bool EventEngine::consumeClick()
{
    _flags &= ~MOUSE_RELEASED;
    return true;
}

bool EventEngine::mouseClickLeft( const Rect& area )
{
    return isClickInArea( MouseButton::LEFT, area ) && consumeClick();
}

bool EventEngine::mouseClickRight( const Rect& area )
{
    return isClickInArea( MouseButton::RIGHT, area ) && consumeClick();
}

bool EventEngine::mouseClickLeft()
{
    return isMouseButtonReleased( MouseButton::LEFT ) && consumeClick();
}

bool EventEngine::mouseClickMiddle()
{
    return isMouseButtonReleased( MouseButton::MIDDLE ) && consumeClick();
}

bool EventEngine::mouseClickRight()
{
    return isMouseButtonReleased( MouseButton::RIGHT ) && consumeClick();
}

// Reports a press once, as soon as it has lasted the delay. The area is tested against where the
// press began, not where the cursor is now.
bool EventEngine::mouseLongPressLeft( const Rect& area )
{
    if ( ( _flags & MOUSE_PRESSED ) == 0 || _mouseButton != MouseButton::LEFT || _isLongPressTriggered ||
         !area.contains( _pressPositions[buttonIndex( MouseButton::LEFT )] ) ||
         now() - _longPressStart < _longPressDelay ) {
        return false;
    }

    _isLongPressTriggered = true;
    return true;
}

void EventEngine::enableCursorEmulation()
{
    Display::instance().cursor().enableSoftwareEmulation( true );
}

void EventEngine::restoreRenderDevice()
{
    Display& display = Display::instance();
    if ( display.empty() ) {
        // No frame buffer, so no window to bring back.
        display.engine().clear();
        return;
    }

    // The copy and the resolution must be taken before display.clear(), which releases the pixels
    // and sets both sizes to 0.
    const Image pixels( display );
    const ResolutionInfo resolution( display.width(), display.height(), display.screenSize().width,
                                     display.screenSize().height );

    display.engine().clear();
    // A request for the current resolution changes nothing, so the frame buffer is released first to make
    // setResolution build the window, renderer and texture again.
    display.clear();
    display.setResolution( resolution );

    // The old frame is put back only at an unchanged size, since the copy writes as many pixels as
    // the old frame had and takes the row length to be the same.
    if ( display.width() == pixels.width() && display.height() == pixels.height() ) {
        std::copy_n( pixels.pixels(), static_cast<size_t>( pixels.width() ) * static_cast<size_t>( pixels.height() ),
                     display.pixels() );
    }
}
} // namespace EventProcessing
