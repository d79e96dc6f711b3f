#pragma once

#include <cstdint>

#include "engine/localevent.h"

// The table between the engine's keys and SDL keycodes. Used by the event engine and its tests only.
namespace EventProcessing
{
// The SDL keycode of a key; 0 for NONE, LAST and values outside the table (the latter a programming error).
int32_t getSdlKeycode( Key key );

// The key of an SDL keycode; the keypad Enter key is the Return key. NONE for keycodes not in the table.
Key getKeyFromSdlKeycode( int32_t keycode );

// Modifiers made from an SDL key-modifier state.
int32_t getModifiersFromSdlState( uint32_t sdlModifiers );
} // namespace EventProcessing
