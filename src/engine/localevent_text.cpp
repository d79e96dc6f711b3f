/*
 * Finds the character a key types and applies a key to an edited line of text. insertCharToString
 * handles the deleting and cursor keys itself and asks getCharacterFromPressedKey about the rest,
 * where 0 means that the key types nothing. No state is kept between calls: text, cursor position
 * and modifiers come from the caller, who must store the returned position.
 */
#include <array>

#include "engine/check.h"
#include "engine/localevent.h"

// The engine's text-entry services: the character of a key on a US keyboard and the editing of a one-line text.
namespace
{
using EventProcessing::Key;

// Both characters are the same in the tables where Shift makes no difference.
struct KeyCharacter
{
    Key key;
    char plain;
    char shifted;
};

// Keys whose character depends on Shift alone.
constexpr std::array<KeyCharacter, 20> shiftableKeys = { {
    { Key::KEY_0, '0', ')' },          { Key::KEY_1, '1', '!' },
    { Key::KEY_2, '2', '@' },          { Key::KEY_3, '3', '#' },
    { Key::KEY_4, '4', '$' },          { Key::KEY_5, '5', '%' },
    { Key::KEY_6, '6', '^' },          { Key::KEY_7, '7', '&' },
    { Key::KEY_8, '8', '*' },          { Key::KEY_9, '9', '(' },
    { Key::KEY_QUOTE, '\'', '"' },     { Key::KEY_COMMA, ',', '<' },
    { Key::KEY_MINUS, '-', '_' },      { Key::KEY_PERIOD, '.', '>' },
    { Key::KEY_SLASH, '/', '?' },      { Key::KEY_SEMICOLON, ';', ':' },
    { Key::KEY_EQUALS, '=', '+' },     { Key::KEY_LEFTBRACKET, '[', '{' },
    { Key::KEY_BACKSLASH, '\\', '|' }, { Key::KEY_RIGHTBRACKET, ']', '}' },
} };

// Keys that give their own character whatever the modifiers.
constexpr std::array<KeyCharacter, 17> fixedKeys = { {
    { Key::KEY_SPACE, ' ', ' ' },
    { Key::KEY_EXCLAIM, '!', '!' },
    { Key::KEY_QUOTEDBL, '"', '"' },
    { Key::KEY_HASH, '#', '#' },
    { Key::KEY_DOLLAR, '$', '$' },
    { Key::KEY_AMPERSAND, '&', '&' },
    { Key::KEY_LEFTPAREN, '(', '(' },
    { Key::KEY_RIGHTPAREN, ')', ')' },
    { Key::KEY_ASTERISK, '*', '*' },
    { Key::KEY_PLUS, '+', '+' },
    { Key::KEY_COLON, ':', ':' },
    { Key::KEY_LESS, '<', '<' },
    { Key::KEY_GREATER, '>', '>' },
    { Key::KEY_QUESTION, '?', '?' },
    { Key::KEY_AT, '@', '@' },
    { Key::KEY_CARET, '^', '^' },
    { Key::KEY_UNDERSCORE, '_', '_' },
} };

// Keypad keys give their character only with Num Lock on.
constexpr std::array<KeyCharacter, 15> keypadKeys = { {
    { Key::KEY_KP_0, '0', '0' },
    { Key::KEY_KP_1, '1', '1' },
    { Key::KEY_KP_2, '2', '2' },
    { Key::KEY_KP_3, '3', '3' },
    { Key::KEY_KP_4, '4', '4' },
    { Key::KEY_KP_5, '5', '5' },
    { Key::KEY_KP_6, '6', '6' },
    { Key::KEY_KP_7, '7', '7' },
    { Key::KEY_KP_8, '8', '8' },
    { Key::KEY_KP_9, '9', '9' },
    { Key::KEY_KP_PERIOD, '.', '.' },
    { Key::KEY_KP_DIVIDE, '/', '/' },
    { Key::KEY_KP_MULTIPLY, '*', '*' },
    { Key::KEY_KP_MINUS, '-', '-' },
    { Key::KEY_KP_PLUS, '+', '+' },
} };

// The size is a template parameter so that tables of different lengths share one search. The
// result points into the table, or is nullptr when the key is absent.
template <size_t count>
const KeyCharacter* findKey( const std::array<KeyCharacter, count>& table, Key key )
{
    for ( const KeyCharacter& entry : table ) {
        if ( entry.key == key ) {
            return &entry;
        }
    }
    return nullptr;
}
} // namespace

namespace EventProcessing
{
char EventEngine::getCharacterFromPressedKey( Key key, int32_t modifiers )
{
    const bool isCapsLock = ( modifiers & MOD_CAPS ) != 0;
    // Shift together with Caps Lock cancels both, for letters and for the shifted symbols alike.
    const bool isShift = ( modifiers & MOD_SHIFT ) != 0 && !isCapsLock;

    // Relies on the letters being consecutive in Key: KEY_C is 2 past KEY_A and gives 'c' or 'C'.
    if ( key >= Key::KEY_A && key <= Key::KEY_Z ) {
        const char offset = static_cast<char>( static_cast<int32_t>( key ) - static_cast<int32_t>( Key::KEY_A ) );
        // Shift inverts Caps Lock: either alone gives 'A', both or neither give 'a'.
        const bool isUpperCase = ( ( modifiers & MOD_SHIFT ) != 0 ) != isCapsLock;
        return static_cast<char>( ( isUpperCase ? 'A' : 'a' ) + offset );
    }

    if ( const KeyCharacter* entry = findKey( shiftableKeys, key ) ) {
        // Caps Lock alone does not shift: KEY_1 gives '1' with it, '!' with Shift, and '1' again
        // with both.
        return isShift ? entry->shifted : entry->plain;
    }

    if ( const KeyCharacter* entry = findKey( fixedKeys, key ) ) {
        return entry->plain;
    }

    if ( const KeyCharacter* entry = findKey( keypadKeys, key ) ) {
        return ( modifiers & MOD_NUM ) != 0 ? entry->plain : 0;
    }

    return 0;
}

size_t EventEngine::insertCharToString( std::string& text, size_t position, Key key, int32_t modifiers )
{
    // A position is the gap before a character, from 0 to the size of the text. One beyond the end
    // fails the check and is then treated as the end.
    if ( !ENGINE_CHECK( position <= text.size() ) ) {
        position = text.size();
    }

    switch ( key ) {
    case Key::KEY_BACKSPACE:
        // The position is unsigned, so going below 0 would wrap to a huge value.
        if ( position == 0 ) {
            return 0;
        }
        // With the cursor at 2 in "abc" this removes 'b', leaving "ac" and the cursor at 1.
        text.erase( position - 1, 1 );
        return position - 1;
    case Key::KEY_DELETE:
        // The character after the cursor goes, so the cursor stays; at the end there is nothing to
        // remove.
        if ( position < text.size() ) {
            text.erase( position, 1 );
        }
        return position;
    case Key::KEY_LEFT:
        return position == 0 ? 0 : position - 1;
    case Key::KEY_RIGHT:
        return position < text.size() ? position + 1 : text.size();
    case Key::KEY_HOME:
        return 0;
    case Key::KEY_END:
        return text.size();
    default:
        break;
    }

    const char character = getCharacterFromPressedKey( key, modifiers );
    // Keys such as Return or F1 type nothing, so text and cursor stay as they are.
    if ( character == 0 ) {
        return position;
    }

    // At position 1 in "ac", KEY_B without modifiers gives "abc" and moves the cursor to 2.
    text.insert( position, 1, character );
    return position + 1;
}
} // namespace EventProcessing
