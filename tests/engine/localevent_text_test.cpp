/*
 * Checks two static functions of the event engine through tables of cases, without needing an
 * engine instance. The first turns a key and its modifier bits into a character. The second
 * applies a key to a string at a given position, changes that string in place and returns the new
 * position. Rows do not depend on each other, and each names the rule it checks, so a failure can
 * be traced to its row.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/localevent.h"

namespace
{
using namespace EventProcessing;

TEST( CharacterFromPressedKey, UsKeyboardLayout )
{
    struct Case
    {
        const char* rule;
        Key key;
        int32_t modifiers;
        // 0 means that the key yields no character, which is different from the digit '0'.
        char expected;
    };
    // Shift and caps act as an exclusive or on letters: either alone gives 'M', both give 'm'. On
    // digits and symbols caps does nothing alone but cancels shift, so KEY_3 with both gives '3'.
    // Keypad characters depend on num lock, and shift does not change the keypad period.
    const Case cases[] = {
        { "plain letter", Key::KEY_A, MOD_NONE, 'a' },
        { "shifted letter", Key::KEY_Q, MOD_SHIFT, 'Q' },
        { "caps letter", Key::KEY_Z, MOD_CAPS, 'Z' },
        { "shift and caps cancel for letters", Key::KEY_M, MOD_SHIFT | MOD_CAPS, 'm' },
        { "ctrl and alt leave letters alone", Key::KEY_B, MOD_CTRL | MOD_ALT, 'b' },
        { "digit", Key::KEY_0, MOD_NONE, '0' },
        { "shifted 0", Key::KEY_0, MOD_SHIFT, ')' },
        { "shifted 1", Key::KEY_1, MOD_SHIFT, '!' },
        { "shifted 2", Key::KEY_2, MOD_SHIFT, '@' },
        { "shifted 6", Key::KEY_6, MOD_SHIFT, '^' },
        { "shifted 9", Key::KEY_9, MOD_SHIFT, '(' },
        { "caps leaves digits", Key::KEY_5, MOD_CAPS, '5' },
        { "shift and caps give the unshifted digit", Key::KEY_3, MOD_SHIFT | MOD_CAPS, '3' },
        { "quote", Key::KEY_QUOTE, MOD_NONE, '\'' },
        { "shifted quote", Key::KEY_QUOTE, MOD_SHIFT, '"' },
        { "shifted backslash", Key::KEY_BACKSLASH, MOD_SHIFT, '|' },
        { "shifted right bracket", Key::KEY_RIGHTBRACKET, MOD_SHIFT, '}' },
        { "shift and caps give the unshifted symbol", Key::KEY_SLASH, MOD_SHIFT | MOD_CAPS, '/' },
        { "space", Key::KEY_SPACE, MOD_SHIFT, ' ' },
        { "own character whatever the modifiers", Key::KEY_AT, MOD_SHIFT | MOD_CAPS | MOD_NUM, '@' },
        { "own character", Key::KEY_UNDERSCORE, MOD_NONE, '_' },
        { "keypad digit without num lock", Key::KEY_KP_5, MOD_NONE, 0 },
        { "keypad digit with num lock", Key::KEY_KP_5, MOD_NUM, '5' },
        { "keypad plus with num lock", Key::KEY_KP_PLUS, MOD_NUM, '+' },
        { "keypad period with num lock", Key::KEY_KP_PERIOD, MOD_NUM | MOD_SHIFT, '.' },
        { "keypad enter gives nothing", Key::KEY_KP_ENTER, MOD_NUM, 0 },
        { "keypad equals gives nothing", Key::KEY_KP_EQUALS, MOD_NUM, 0 },
        { "back quote gives nothing", Key::KEY_BACKQUOTE, MOD_NONE, 0 },
        { "function key", Key::KEY_F1, MOD_NONE, 0 },
        { "modifier key", Key::KEY_LSHIFT, MOD_SHIFT, 0 },
        { "return", Key::KEY_RETURN, MOD_NONE, 0 },
        { "none", Key::NONE, MOD_NONE, 0 },
        { "mouse button", Key::MOUSE_FORWARD, MOD_NONE, 0 },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.rule );
        EXPECT_EQ( EventEngine::getCharacterFromPressedKey( testCase.key, testCase.modifiers ), testCase.expected );
    }
}

TEST( InsertCharToString, EditsAtThePosition )
{
    struct Case
    {
        const char* rule;
        std::string text;
        // Counts the characters before the cursor, so it runs from 0 to the text's length
        // inclusive.
        size_t position;
        Key key;
        int32_t modifiers;
        std::string expectedText;
        size_t expectedPosition;
    };
    // Backspace removes the character before the position and delete the one at it: in "abc",
    // backspace at 1 gives "bc" and position 0, while delete at 0 gives "bc" and stays at 0.
    // Inserting B into "ac" at 1 gives "abc" and position 2. At either end, and for keys without a
    // character, text and position stay as they were.
    const Case cases[] = {
        { "backspace at 0 keeps the text", "abc", 0, Key::KEY_BACKSPACE, MOD_NONE, "abc", 0 },
        { "backspace on empty text", "", 0, Key::KEY_BACKSPACE, MOD_NONE, "", 0 },
        { "backspace at the end", "abc", 3, Key::KEY_BACKSPACE, MOD_NONE, "ab", 2 },
        { "backspace inside", "abc", 1, Key::KEY_BACKSPACE, MOD_NONE, "bc", 0 },
        { "delete at the end keeps the text", "abc", 3, Key::KEY_DELETE, MOD_NONE, "abc", 3 },
        { "delete at the start", "abc", 0, Key::KEY_DELETE, MOD_NONE, "bc", 0 },
        { "delete on empty text", "", 0, Key::KEY_DELETE, MOD_NONE, "", 0 },
        { "left at 0 stays", "abc", 0, Key::KEY_LEFT, MOD_NONE, "abc", 0 },
        { "left", "abc", 2, Key::KEY_LEFT, MOD_NONE, "abc", 1 },
        { "right at the end stays", "abc", 3, Key::KEY_RIGHT, MOD_NONE, "abc", 3 },
        { "right", "abc", 1, Key::KEY_RIGHT, MOD_NONE, "abc", 2 },
        { "home", "abc", 2, Key::KEY_HOME, MOD_NONE, "abc", 0 },
        { "end", "abc", 1, Key::KEY_END, MOD_NONE, "abc", 3 },
        { "insert inside", "ac", 1, Key::KEY_B, MOD_NONE, "abc", 2 },
        { "insert at the end with shift", "ab", 2, Key::KEY_1, MOD_SHIFT, "ab!", 3 },
        { "insert at the start", "bc", 0, Key::KEY_A, MOD_CAPS, "Abc", 1 },
        { "insert into empty text", "", 0, Key::KEY_SPACE, MOD_NONE, " ", 1 },
        { "key without character", "ab", 1, Key::KEY_F1, MOD_NONE, "ab", 1 },
        { "keypad without num lock", "", 0, Key::KEY_KP_1, MOD_NONE, "", 0 },
        { "keypad with num lock", "x", 1, Key::KEY_KP_1, MOD_NUM, "x1", 2 },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.rule );
        // The call edits its argument, so it needs a copy: the table is const.
        std::string text = testCase.text;
        // A wrong position does not end the iteration, so the text is still compared.
        EXPECT_EQ( EventEngine::insertCharToString( text, testCase.position, testCase.key, testCase.modifiers ),
                   testCase.expectedPosition );
        EXPECT_EQ( text, testCase.expectedText );
    }
}
} // namespace
