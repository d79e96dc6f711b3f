#pragma once

#include <cstdint>

#include <SDL.h>

#include "engine/geometry.h"

// Events queued for the event engine's next handleEvents pass.
//
// SDL marks the end of each poll cycle with a sentinel, and a poll that reaches it returns "empty" without looking
// further. A pass that ends at a discrete event leaves the sentinel queued, so events pushed after it would wait one
// more pass. Dropping it lets each step of a test start a fresh poll cycle.
void flushPollSentinel();

// Drops a stale poll sentinel, then queues the event (a failed push fails the test).
void pushEvent( SDL_Event& event );

// An event of the type with every other field 0.
void pushEventOfType( uint32_t type );
void pushWindowEvent( SDL_WindowEventID windowEvent );
void pushMouseMotion( const Point& position );
// A key press (SDL_KEYDOWN) or release (SDL_KEYUP) of the key with SDL's modifier bits.
void pushKey( uint32_t type, SDL_Keycode keycode, uint16_t sdlModifiers = KMOD_NONE );
