/*
 * Converts between engine keys and SDL keycodes in both directions from one table. A key indexes
 * the table directly, while a keycode is looked up in a map built from that table on first use, so
 * the two directions cannot drift apart except where the keypad Enter key is folded into Return.
 * SDL modifier bits are translated by one function, for events and for the current keyboard state
 * alike.
 */
#include "engine/localevent_keys.h"

#include <array>
#include <unordered_map>

#include <SDL.h>

#include "engine/check.h"

namespace
{
using EventProcessing::Key;

// The extra mouse buttons have no SDL keycode; they take their button numbers, which no SDL key uses.
constexpr int32_t MOUSE_BACKWARD_KEYCODE = 4;
constexpr int32_t MOUSE_FORWARD_KEYCODE = 5;

constexpr size_t KEY_COUNT = static_cast<size_t>( Key::LAST ) + 1;

// Indexed by Key value.
// clang-format off
constexpr std::array<int32_t, KEY_COUNT> sdlKeycodes = {
    SDLK_UNKNOWN,
    SDLK_BACKSPACE, SDLK_RETURN, SDLK_ESCAPE, SDLK_SPACE,
    SDLK_EXCLAIM, SDLK_QUOTEDBL, SDLK_HASH, SDLK_DOLLAR, SDLK_AMPERSAND, SDLK_QUOTE,
    SDLK_BACKQUOTE,
    SDLK_LEFTPAREN, SDLK_RIGHTPAREN, SDLK_ASTERISK, SDLK_PLUS, SDLK_COMMA, SDLK_MINUS, SDLK_PERIOD, SDLK_SLASH,
    SDLK_COLON, SDLK_SEMICOLON, SDLK_LESS, SDLK_EQUALS, SDLK_GREATER, SDLK_QUESTION, SDLK_AT,
    SDLK_LEFTBRACKET, SDLK_BACKSLASH, SDLK_RIGHTBRACKET, SDLK_CARET, SDLK_UNDERSCORE,
    SDLK_LALT, SDLK_RALT, SDLK_LCTRL, SDLK_RCTRL, SDLK_LSHIFT, SDLK_RSHIFT,
    SDLK_TAB, SDLK_DELETE, SDLK_PAGEUP, SDLK_PAGEDOWN,
    SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4, SDLK_F5, SDLK_F6, SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_F11, SDLK_F12,
    SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN,
    SDLK_0, SDLK_1, SDLK_2, SDLK_3, SDLK_4, SDLK_5, SDLK_6, SDLK_7, SDLK_8, SDLK_9,
    SDLK_a, SDLK_b, SDLK_c, SDLK_d, SDLK_e, SDLK_f, SDLK_g, SDLK_h, SDLK_i, SDLK_j, SDLK_k, SDLK_l, SDLK_m,
    SDLK_n, SDLK_o, SDLK_p, SDLK_q, SDLK_r, SDLK_s, SDLK_t, SDLK_u, SDLK_v, SDLK_w, SDLK_x, SDLK_y, SDLK_z,
    SDLK_PRINTSCREEN,
    SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4, SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9,
    SDLK_KP_PERIOD, SDLK_KP_DIVIDE, SDLK_KP_MULTIPLY, SDLK_KP_MINUS, SDLK_KP_PLUS, SDLK_KP_ENTER, SDLK_KP_EQUALS,
    SDLK_HOME, SDLK_END,
    MOUSE_BACKWARD_KEYCODE, MOUSE_FORWARD_KEYCODE,
    SDLK_UNKNOWN
};
// clang-format on

const std::unordered_map<int32_t, Key>& getKeyMap()
{
    static const std::unordered_map<int32_t, Key> keyMap = [] {
        std::unordered_map<int32_t, Key> result;
        // LAST is left out, since its SDLK_UNKNOWN is already taken by the first entry.
        for ( size_t value = 0; value < KEY_COUNT - 1; ++value ) {
            const bool isNew = result.emplace( sdlKeycodes[value], static_cast<Key>( value ) ).second;
            // emplace does not overwrite, so a keycode listed twice fails here. A table one entry
            // short fails too: std::array fills the tail with 0, and the closing SDLK_UNKNOWN then
            // falls inside the loop as a duplicate.
            ENGINE_CHECK( isNew );
        }
        return result;
    }();
    return keyMap;
}
} // namespace

namespace EventProcessing
{
int32_t getSdlKeycode( Key key )
{
    const auto value = static_cast<size_t>( key );
    // The cast turns a negative value into a huge one, so this single comparison guards both ends
    // of the table.
    if ( !ENGINE_CHECK( value < KEY_COUNT ) ) {
        return SDLK_UNKNOWN;
    }
    return sdlKeycodes[value];
}

Key getKeyFromSdlKeycode( int32_t keycode )
{
    if ( keycode == SDLK_KP_ENTER ) {
        // getSdlKeycode does not undo this: the table still lists SDLK_KP_ENTER for the keypad
        // key, but that keycode comes back as KEY_RETURN.
        keycode = SDLK_RETURN;
    }

    const auto& keyMap = getKeyMap();
    const auto found = keyMap.find( keycode );
    return found == keyMap.end() ? Key::NONE : found->second;
}

int32_t getModifiersFromSdlState( uint32_t sdlModifiers )
{
    int32_t modifiers = MOD_NONE;
    // The Ctrl, Shift and Alt masks cover the left and right key alike, so either one sets the
    // engine's bit.
    if ( sdlModifiers & KMOD_CTRL ) {
        modifiers |= MOD_CTRL;
    }
    if ( sdlModifiers & KMOD_SHIFT ) {
        modifiers |= MOD_SHIFT;
    }
    if ( sdlModifiers & KMOD_ALT ) {
        modifiers |= MOD_ALT;
    }
    if ( sdlModifiers & KMOD_CAPS ) {
        modifiers |= MOD_CAPS;
    }
    if ( sdlModifiers & KMOD_NUM ) {
        modifiers |= MOD_NUM;
    }
    return modifiers;
}

int32_t EventEngine::getModifiers()
{
    // Reads the state at the time of the call, which may differ from that of an event still in the
    // queue.
    return getModifiersFromSdlState( SDL_GetModState() );
}

std::string EventEngine::getKeyName( Key key )
{
    switch ( key ) {
    // The table codes 4 and 5 of these keys are not SDL keycodes, so SDL cannot name them.
    case Key::MOUSE_BACKWARD:
        return "Mouse Backward";
    case Key::MOUSE_FORWARD:
        return "Mouse Forward";
    default:
        return SDL_GetKeyName( getSdlKeycode( key ) );
    }
}
} // namespace EventProcessing
