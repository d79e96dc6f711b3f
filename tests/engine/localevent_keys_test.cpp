/*
 * Checks the mapping between Key values, SDL keycodes and display names, and the folding of SDL's
 * modifier state into the engine's own modifier bits. The tests call the conversion functions
 * directly and push no events. One test pins the numbering, one walks the whole key range from key
 * to keycode and back, and the others compare chosen samples with expected values.
 */
#include <set>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/localevent.h"
#include "engine/localevent_keys.h"

namespace
{
using EventProcessing::EventEngine;
using EventProcessing::Key;

// LAST is the exclusive end of the key range: MOUSE_BACKWARD is 114 and LAST is 116, which leaves
// room for one more key at 115.
constexpr int32_t KEY_TABLE_SIZE = static_cast<int32_t>( Key::LAST );

TEST( KeyTable, HasTheFixedNumberOfKeys )
{
    // The literal numbers catch a shift in the middle of the enumeration that leaves the total
    // unchanged.
    EXPECT_EQ( KEY_TABLE_SIZE, 116 );
    EXPECT_EQ( static_cast<int32_t>( Key::KEY_A ), 68 );
    EXPECT_EQ( static_cast<int32_t>( Key::KEY_KP_0 ), 95 );
    EXPECT_EQ( static_cast<int32_t>( Key::MOUSE_BACKWARD ), 114 );
}

TEST( KeyTable, EveryKeyHasItsOwnKeycodeAndComesBack )
{
    std::set<int32_t> keycodes;
    for ( int32_t value = 0; value < KEY_TABLE_SIZE; ++value ) {
        const Key key = static_cast<Key>( value );
        SCOPED_TRACE( value );

        const int32_t keycode = EventProcessing::getSdlKeycode( key );
        // insert().second is false for a keycode already seen. Two keys with one keycode could not
        // both come back from the reverse lookup.
        EXPECT_TRUE( keycodes.insert( keycode ).second ) << "keycode " << keycode << " occurs twice";

        // The keypad Enter key is read as the Return key.
        const Key expected = key == Key::KEY_KP_ENTER ? Key::KEY_RETURN : key;
        EXPECT_EQ( EventProcessing::getKeyFromSdlKeycode( keycode ), expected );
    }
    EXPECT_EQ( keycodes.size(), static_cast<size_t>( KEY_TABLE_SIZE ) );
}

TEST( KeyTable, KnownKeycodes )
{
    struct Case
    {
        Key key;
        int32_t keycode;
    };
    // Character keys use the character's own code: KEY_9 is '9' (57), and KEY_Z is the lower-case
    // 'z' (122). The mouse keys use SDL's button numbers 4 and 5. LAST is outside the table and
    // gives SDLK_UNKNOWN.
    const Case cases[] = {
        { Key::NONE, SDLK_UNKNOWN },
        { Key::KEY_BACKSPACE, 8 },
        { Key::KEY_BACKQUOTE, 96 },
        { Key::KEY_UNDERSCORE, 95 },
        { Key::KEY_DELETE, 127 },
        { Key::KEY_F12, SDLK_F12 },
        { Key::KEY_DOWN, SDLK_DOWN },
        { Key::KEY_9, 57 },
        { Key::KEY_Z, 122 },
        { Key::KEY_PRINTSCREEN, SDLK_PRINTSCREEN },
        { Key::KEY_KP_EQUALS, SDLK_KP_EQUALS },
        { Key::KEY_END, SDLK_END },
        { Key::MOUSE_BACKWARD, 4 },
        { Key::MOUSE_FORWARD, 5 },
        { Key::LAST, SDLK_UNKNOWN },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( static_cast<int32_t>( testCase.key ) );
        EXPECT_EQ( EventProcessing::getSdlKeycode( testCase.key ), testCase.keycode );
    }
}

TEST( KeyTable, UnknownKeycodesGiveNone )
{
    // The casts give the braced list one element type, which the loop needs. The value -5 covers
    // negative input.
    for ( const int32_t keycode : { static_cast<int32_t>( SDLK_F13 ), static_cast<int32_t>( SDLK_CAPSLOCK ), 1, -5 } ) {
        SCOPED_TRACE( keycode );
        EXPECT_EQ( EventProcessing::getKeyFromSdlKeycode( keycode ), Key::NONE );
    }
}

TEST( KeyTable, Names )
{
    struct Case
    {
        Key key;
        std::string name;
    };
    const Case cases[] = {
        { Key::MOUSE_BACKWARD, "Mouse Backward" },
        { Key::MOUSE_FORWARD, "Mouse Forward" },
        { Key::KEY_RETURN, "Return" },
        { Key::KEY_ESCAPE, "Escape" },
        { Key::KEY_F4, "F4" },
        { Key::KEY_F10, "F10" },
        { Key::KEY_LEFT, "Left" },
        { Key::KEY_A, "A" },
        { Key::KEY_KP_ENTER, "Keypad Enter" },
        { Key::NONE, "" },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.name );
        EXPECT_EQ( EventEngine::getKeyName( testCase.key ), testCase.name );
    }
}

TEST( KeyModifiers, MadeFromSdlState )
{
    using namespace EventProcessing;
    struct Case
    {
        uint32_t sdlState;
        int32_t modifiers;
    };
    // The left and right variants of a modifier share one bit, so holding both Shift keys still
    // gives plain MOD_SHIFT.
    const Case cases[] = {
        { KMOD_NONE, MOD_NONE },
        { KMOD_LCTRL, MOD_CTRL },
        { KMOD_RCTRL, MOD_CTRL },
        { KMOD_LSHIFT | KMOD_RSHIFT, MOD_SHIFT },
        { KMOD_RALT, MOD_ALT },
        { KMOD_CAPS, MOD_CAPS },
        { KMOD_NUM, MOD_NUM },
        { KMOD_LCTRL | KMOD_LSHIFT | KMOD_LALT | KMOD_CAPS | KMOD_NUM,
          MOD_CTRL | MOD_SHIFT | MOD_ALT | MOD_CAPS | MOD_NUM },
        // GUI, Mode and Scroll are dropped.
        { KMOD_LGUI | KMOD_MODE | KMOD_SCROLL, MOD_NONE },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.sdlState );
        EXPECT_EQ( getModifiersFromSdlState( testCase.sdlState ), testCase.modifiers );
    }
}
} // namespace
