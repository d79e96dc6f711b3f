/*
 * Fills in synthetic SDL events and queues them; the typed helpers pass through pushEvent, so the
 * sentinel is dropped before each push.
 */
#include "support/sdl_events.h"

#include <gtest/gtest.h>

void flushPollSentinel()
{
    SDL_FlushEvent( SDL_POLLSENTINEL );
}

void pushEvent( SDL_Event& event )
{
    flushPollSentinel();
    // SDL answers 1 for a queued event, 0 for one that a filter dropped and a negative number on
    // error, so a filtered event fails the test too.
    ASSERT_EQ( SDL_PushEvent( &event ), 1 ) << SDL_GetError();
}

void pushEventOfType( const uint32_t type )
{
    SDL_Event event;
    SDL_zero( event );
    event.type = type;
    pushEvent( event );
}

void pushWindowEvent( const SDL_WindowEventID windowEvent )
{
    SDL_Event event;
    SDL_zero( event );
    event.type = SDL_WINDOWEVENT;
    event.window.event = static_cast<uint8_t>( windowEvent );
    pushEvent( event );
}

void pushMouseMotion( const Point& position )
{
    SDL_Event event;
    SDL_zero( event );
    event.type = SDL_MOUSEMOTION;
    event.motion.x = position.x;
    event.motion.y = position.y;
    pushEvent( event );
}

void pushKey( const uint32_t type, const SDL_Keycode keycode, const uint16_t sdlModifiers )
{
    SDL_Event event;
    SDL_zero( event );
    event.type = type;
    // The state has to agree with the event type: SDL_KEYDOWN gives pressed, anything else
    // released.
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = keycode;
    event.key.keysym.mod = sdlModifiers;
    pushEvent( event );
}
