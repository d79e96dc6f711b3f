// The hotkey table, its file, translated event names and the global keys.
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/logging.h"
#include "engine/screen.h"
#include "engine/translations.h"
#include "support/fresh_process.h"
#include "support/mo_catalogue.h"
#include "support/sdl_events.h"
#include "support/sdl_test_environment.h"
#include "support/temp_directory.h"
#include "tarnwick/game/game_hotkeys.h"
#include "tarnwick/game/settings.h"

namespace
{
using EventProcessing::Key;
using Game::HotKeyEvent;

// Registered during static initialisation, before any test runs. The dummy video driver lets the
// display work without a real screen, and the pointer is kept because FailedSaveKeepsTheOldFile
// reads the captured log through it.
SdlTestEnvironment* const environment =
    addSdlTestEnvironment( { SdlTestEnvironment::Video::DUMMY,
                             SDL_INIT_VIDEO,
                             []() {
                                 // The tests that switch full screen work on
                                 // Display::instance().engine(), so the display gets its
                                 // resolution here, once, before them.
                                 Display::instance().setResolution( { 800, 600, 800, 600 } );
                             },
                             {} } );

// The exact text a save produces while no binding differs from its default: event names without
// their "hotkey|" prefix, key names in capitals, default actions before global ones. The tests
// compare it as a whole, so a change to the order, spacing or header of the saved file has to be
// made here too.
const char* const DEFAULT_TEXT = "# tarnwick hotkey file (saved by version " TARNWICK_EXPECTED_VERSION ")\n"
                                 "\n"
                                 "# Default Actions:\n"
                                 "default okay event = RETURN\n"
                                 "default cancel event = ESCAPE\n"
                                 "default left = LEFT\n"
                                 "default right = RIGHT\n"
                                 "default up = UP\n"
                                 "default down = DOWN\n"
                                 "\n"
                                 "# Global Actions:\n"
                                 "toggle fullscreen = F4\n"
                                 "toggle text support mode = F10\n";

// HOME is read on each call and must be set, since std::string cannot be built from a null
// pointer.
std::string configFile( const std::string& name )
{
    return std::string( getenv( "HOME" ) ) + "/.tarnwick/" + name;
}

// The bindings and the language are process-wide, so what one test changes would be seen by the
// next. SetUp clears the file and the language before a test, TearDown the bindings and the
// language after it.
class HotKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Does nothing when the file is absent. Without it, a file saved by an earlier test could
        // stand in for one the current test expects to be written.
        std::filesystem::remove( configFile( "tarnwick.key" ) );
        Translation::reset();
    }

    void TearDown() override
    {
        // A load starts from the defaults, so this drops whatever the test has bound, such as
        // Escape on "default down" or F5 on full screen. The file it may leave behind is removed
        // by the next SetUp.
        Game::HotKeysLoad( "" );
        Translation::reset();
    }
};
} // namespace

TEST_F( HotKeysTest, WithoutAFileTheDefaultsAreWritten )
{
    // SetUp has removed this file, so the load finds nothing to read and has to create it.
    Game::HotKeysLoad( configFile( "tarnwick.key" ) );
    EXPECT_EQ( Game::HotKeyGetFileContent(), DEFAULT_TEXT );
    EXPECT_EQ( readTextFile( configFile( "tarnwick.key" ) ), DEFAULT_TEXT );

    EXPECT_EQ( Game::getHotKeyForEvent( HotKeyEvent::GLOBAL_TOGGLE_FULLSCREEN ), Key::KEY_F4 );
    // The name looked up by id keeps the "hotkey|" prefix, which is also the message id in the
    // catalogue; the file shows only the part after the bar.
    EXPECT_STREQ( Game::getHotKeyEventNameByEventId( HotKeyEvent::DEFAULT_LEFT ), "hotkey|default left" );
    EXPECT_EQ( Game::getHotKeyNameByEventId( HotKeyEvent::DEFAULT_OKAY ), "RETURN" );
    const auto events = Game::getAllHotKeyEvents();
    // Six default actions and two global ones. It is an ASSERT because front() and back() below
    // are undefined on an empty list.
    ASSERT_EQ( events.size(), 8u );
    EXPECT_EQ( events.front().first, HotKeyEvent::DEFAULT_OKAY );
    EXPECT_EQ( events.back().first, HotKeyEvent::GLOBAL_TOGGLE_TEXT_SUPPORT_MODE );
    EXPECT_EQ( events.back().second, Game::HotKeyCategory::GLOBAL_EVENTS );
}

TEST_F( HotKeysTest, HandEditedFileIsReadAndRewrittenCanonically )
{
    const TempDirectory elsewhere;
    const std::string path = elsewhere.file( "tarnwick.key" );
    // Names match whatever their case, and runs of spaces count as one: "   DEFAULT    Left=a"
    // binds "default left" to A. An unknown key, an empty value, an unknown event and a line
    // without "=" are passed over without stopping the lines after them from being read.
    writeTextFile( path, "# my own notes\n"
                         "   DEFAULT    Left=a\n"
                         "Default Okay Event = escape   \n"
                         "default cancel event = Mouse backward\n"
                         "default right = NoSuchKey\n"
                         "default up =\n"
                         "default down = Escape\n"
                         "  # a comment\n"
                         "toggle fullscreen = f5\n"
                         "unknown event = F1\n"
                         "a line without a separator\n" );

    Game::HotKeysLoad( path );

    EXPECT_EQ( Game::getHotKeyForEvent( HotKeyEvent::DEFAULT_LEFT ), Key::KEY_A );
    EXPECT_EQ( Game::getHotKeyForEvent( HotKeyEvent::DEFAULT_OKAY ), Key::KEY_ESCAPE );
    EXPECT_EQ( Game::getHotKeyForEvent( HotKeyEvent::DEFAULT_CANCEL ), Key::MOUSE_BACKWARD );
    // "NoSuchKey" names no key, so the event keeps its default instead of losing its binding; the
    // empty value for "default up" ends the same way.
    EXPECT_EQ( Game::getHotKeyForEvent( HotKeyEvent::DEFAULT_RIGHT ), Key::KEY_RIGHT );
    EXPECT_EQ( Game::getHotKeyForEvent( HotKeyEvent::DEFAULT_UP ), Key::KEY_UP );
    // Escape is now on both "default okay event" and "default down": a key used twice is accepted,
    // and the later line does not take it from the earlier one.
    EXPECT_EQ( Game::getHotKeyForEvent( HotKeyEvent::DEFAULT_DOWN ), Key::KEY_ESCAPE );
    EXPECT_EQ( Game::getHotKeyForEvent( HotKeyEvent::GLOBAL_TOGGLE_FULLSCREEN ), Key::KEY_F5 );
    // The file does not mention this event, so its default stays.
    EXPECT_EQ( Game::getHotKeyForEvent( HotKeyEvent::GLOBAL_TOGGLE_TEXT_SUPPORT_MODE ), Key::KEY_F10 );

    // The rewrite comes from the table, not from the text that was read: the user's comments and
    // the unusable lines are gone, the events are back in table order, and "Mouse backward" has
    // become "MOUSE BACKWARD".
    const std::string expected = "# tarnwick hotkey file (saved by version " TARNWICK_EXPECTED_VERSION ")\n"
                                 "\n"
                                 "# Default Actions:\n"
                                 "default okay event = ESCAPE\n"
                                 "default cancel event = MOUSE BACKWARD\n"
                                 "default left = A\n"
                                 "default right = RIGHT\n"
                                 "default up = UP\n"
                                 "default down = ESCAPE\n"
                                 "\n"
                                 "# Global Actions:\n"
                                 "toggle fullscreen = F5\n"
                                 "toggle text support mode = F10\n";
    // The file is read where it was found and written to the configuration directory.
    EXPECT_EQ( readTextFile( configFile( "tarnwick.key" ) ), expected );

    // Loading again starts from the defaults: a file without a binding gives the default back.
    writeTextFile( path, "default left = \n" );
    // Five bindings of the first load differ from the defaults (okay, cancel, left, down and full
    // screen). Only "default left" is named in this file, so the other four return to their
    // defaults because the load resets the table first.
    Game::HotKeysLoad( path );
    EXPECT_EQ( readTextFile( configFile( "tarnwick.key" ) ), DEFAULT_TEXT );
}

// A hotkey file written on Windows (a carriage return before each newline), one written elsewhere and one mixing
// both give the same bindings and the same rewritten file.
TEST_F( HotKeysTest, EitherLineEndGivesTheSameBindings )
{
    // The last, empty entry adds a blank line at the end, which must be accepted with either line
    // end.
    const std::vector<std::string> lines = { "# my notes", "default left = a", "Toggle Fullscreen = F6",
                                             "default okay event = escape", "" };
    const TempDirectory elsewhere;
    const std::string path = elsewhere.file( "tarnwick.key" );
    std::vector<std::string> rewritten;
    // "mixed" is a marker, not a line end. With it, entries 0, 2 and 4 end in a carriage return
    // and newline, and entries 1 and 3 in a newline alone, so the bindings read come from both
    // kinds.
    for ( const char* lineEnd : { "\n", "\r\n", "mixed" } ) {
        SCOPED_TRACE( lineEnd );
        std::string text;
        for ( size_t i = 0; i < lines.size(); ++i ) {
            // The marker is compared as a std::string because comparing two char pointers would
            // compare addresses, not text.
            text += lines[i] + ( std::string( lineEnd ) != "mixed" ? lineEnd : ( i % 2 == 0 ? "\r\n" : "\n" ) );
        }
        writeTextFile( path, text );
        Game::HotKeysLoad( path );
        EXPECT_EQ( Game::getHotKeyForEvent( HotKeyEvent::DEFAULT_LEFT ), Key::KEY_A );
        EXPECT_EQ( Game::getHotKeyForEvent( HotKeyEvent::GLOBAL_TOGGLE_FULLSCREEN ), Key::KEY_F6 );
        EXPECT_EQ( Game::getHotKeyForEvent( HotKeyEvent::DEFAULT_OKAY ), Key::KEY_ESCAPE );
        // The same file is parsed again on its own to ask which lines are refused. A carriage
        // return left on a key name, or a blank line taken for a binding, could show up here.
        TinyConfig config( '=', '#' );
        ASSERT_TRUE( config.Load( path ) );
        EXPECT_TRUE( Game::findRefusedHotKeyLines( config ).empty() );
        // The next load overwrites this file, so its text is kept now for the comparison after the
        // loop.
        rewritten.push_back( readTextFile( configFile( "tarnwick.key" ) ) );
    }
    EXPECT_EQ( rewritten[0], rewritten[1] );
    EXPECT_EQ( rewritten[0], rewritten[2] );
}

TEST_F( HotKeysTest, TwoEventsOnOneKeyBothReact )
{
    // "default cancel event" is on Escape by default, so two events now share the key.
    Game::setHotKeyForEvent( HotKeyEvent::DEFAULT_DOWN, Key::KEY_ESCAPE );
    EventProcessing::EventEngine& engine = EventProcessing::EventEngine::instance();

    pushKey( SDL_KEYDOWN, SDLK_ESCAPE );
    // One call is one pass: it takes the key press from SDL's queue and makes it visible to the
    // hotkey queries.
    ASSERT_TRUE( engine.handleEvents() );
    EXPECT_TRUE( Game::HotKeyPressEvent( HotKeyEvent::DEFAULT_CANCEL ) );
    EXPECT_TRUE( Game::HotKeyPressEvent( HotKeyEvent::DEFAULT_DOWN ) );
    // "default okay event" is on Return, which shows that the press reaches only the events bound
    // to Escape.
    EXPECT_FALSE( Game::HotKeyPressEvent( HotKeyEvent::DEFAULT_OKAY ) );

    // The press lasts one pass, the hold until the key goes up.
    ASSERT_TRUE( engine.handleEvents() );
    EXPECT_FALSE( Game::HotKeyPressEvent( HotKeyEvent::DEFAULT_CANCEL ) );
    EXPECT_TRUE( Game::HotKeyHoldEvent( HotKeyEvent::DEFAULT_CANCEL ) );
    EXPECT_TRUE( Game::HotKeyHoldEvent( HotKeyEvent::DEFAULT_DOWN ) );
    EXPECT_FALSE( Game::HotKeyHoldEvent( HotKeyEvent::DEFAULT_UP ) );
}

TEST_F( HotKeysTest, TranslatedEventNamesAreWrittenAndRead )
{
    const TempDirectory directory;
    const std::string catalogue = directory.file( "de.mo" );
    std::string error;
    // Only two names are translated, so the test covers translated and untranslated events in one
    // file.
    ASSERT_TRUE( compileCatalogue( poText( "UTF-8", "",
                                           "msgid \"hotkey|default left\"\nmsgstr \"nach links\"\n\n"
                                           "msgid \"hotkey|toggle fullscreen\"\nmsgstr \"Vollbild\"\n" ),
                                   catalogue, error ) )
        << error;
    ASSERT_TRUE( Translation::setLanguage( "de", catalogue ) );

    const std::string path = directory.file( "tarnwick.key" );
    // The full screen event appears under its English name and its translated one, and the
    // translated line comes last. "Nach Links" and "vollbild" differ in case from the catalogue,
    // so matching ignores case for translated names too.
    writeTextFile( path, "Nach Links = a\ntoggle fullscreen = F6\nvollbild = F7\ndefault up = w\n" );
    Game::HotKeysLoad( path );

    EXPECT_EQ( Game::getHotKeyForEvent( HotKeyEvent::DEFAULT_LEFT ), Key::KEY_A );
    EXPECT_EQ( Game::getHotKeyForEvent( HotKeyEvent::GLOBAL_TOGGLE_FULLSCREEN ), Key::KEY_F7 );
    // The catalogue has no entry for this event, so its English name is still the one read and
    // written.
    EXPECT_EQ( Game::getHotKeyForEvent( HotKeyEvent::DEFAULT_UP ), Key::KEY_W );

    const std::string text = readTextFile( configFile( "tarnwick.key" ) );
    // The newlines on both sides tie the match to a whole line. The name is written in the
    // catalogue's spelling, not as the user typed it.
    EXPECT_NE( text.find( "\nnach links = A\n" ), std::string::npos ) << text;
    EXPECT_NE( text.find( "\nVollbild = F7\n" ), std::string::npos ) << text;
    EXPECT_NE( text.find( "\ndefault up = W\n" ), std::string::npos ) << text;
    EXPECT_EQ( text.find( "toggle fullscreen" ), std::string::npos ) << text;
}

TEST_F( HotKeysTest, FailedSaveKeepsTheOldFile )
{
    // The new text cannot replace the old file: a folder stands in its place.
    std::filesystem::create_directories( configFile( "tarnwick.key" ) );
    // A regular file cannot replace a directory, so the save has to report failure, leave the
    // folder standing and leave no ".tmp" file next to it.
    EXPECT_FALSE( Game::HotKeySave() );
    EXPECT_TRUE( std::filesystem::is_directory( configFile( "tarnwick.key" ) ) );
    EXPECT_FALSE( std::filesystem::exists( configFile( "tarnwick.key.tmp" ) ) );
    EXPECT_NE( environment->logText().find( "[ERROR]\tGame::HotKeySave:  Unable to open the hotkey settings file " +
                                            configFile( "tarnwick.key" ) + "\n" ),
               std::string::npos );
    // The folder must go before TearDown loads again, because a load writes to this same path.
    std::filesystem::remove( configFile( "tarnwick.key" ) );

    // HOME, the ignored signal and the file-size limit affect the whole process, and an
    // unprivileged process cannot raise a lowered hard limit again. A process of its own keeps
    // them away from the other tests.
    runInFreshProcess( []() {
        const TempDirectory home;
        setenv( "HOME", home.path().c_str(), 1 );
        const std::string path = home.file( ".tarnwick/tarnwick.key" );
        std::filesystem::create_directories( home.file( ".tarnwick" ) );
        // A save never writes the "# kept" line, so finding it afterwards proves that the file was
        // not rewritten. The file is written before the limit is set, or it would be cut short
        // itself.
        const std::string oldText = std::string( DEFAULT_TEXT ) + "# kept\n";
        writeTextFile( path, oldText );

        // A file-size limit makes the write fail after a few bytes, as a full disk would.
        std::signal( SIGXFSZ, SIG_IGN );
        // The hotkey text is longer than 64 bytes, so the save cannot finish. With SIGXFSZ
        // ignored, the write returns an error where the signal would otherwise end the process.
        rlimit limit{ 64, 64 };
        ASSERT_EQ( setrlimit( RLIMIT_FSIZE, &limit ), 0 );

        Game::setHotKeyForEvent( HotKeyEvent::DEFAULT_LEFT, Key::KEY_A );
        EXPECT_FALSE( Game::HotKeySave() );
        EXPECT_EQ( readTextFile( path ), oldText );
        EXPECT_FALSE( std::filesystem::exists( path + ".tmp" ) );
    } );
}

// The page's control, F4 and the display leaving full screen by itself (the browser's Escape) are one switch: each
// step starts from the display's state, and the setting saved is the display's. The control's press switches the
// display alone: in a browser it comes while the game's loop is paused, where neither drawing a frame nor saving a
// file can wait for the browser; the loop settles the setting once it runs again.
TEST_F( HotKeysTest, FullScreenSwitchFollowsTheDisplay )
{
    tarnwick::Settings& settings = tarnwick::Settings::instance();
    ASSERT_FALSE( settings.isFullScreen() );
    BaseRenderEngine& engine = Display::instance().engine();

    // PRESS is the page's control, SETTLE the game loop catching up, F4 the global key, and
    // DISPLAY_LEAVES a change the game is not told about.
    enum class Step
    {
        PRESS,
        SETTLE,
        F4,
        DISPLAY_LEAVES
    };
    // The expected values hold after the step. The state carries over from row to row, so a row
    // cannot be moved, added or removed without checking those after it.
    struct Case
    {
        const char* name;
        Step step;
        bool display;
        bool setting;
        // The setting in the file afterwards; nullptr where the step saves nothing.
        const char* saved;
    };
    // Display and setting may disagree until a settle: after the first press they are true and
    // false. Comparing them is not enough to decide on saving, though. In the last two rows the
    // display leaves and the control enters again, so both are already true, yet the settle still
    // has to save "on".
    const Case cases[] = {
        { "the control's press enters, saving nothing", Step::PRESS, true, false, nullptr },
        { "the loop settles the press: saved", Step::SETTLE, true, true, "on" },
        { "settling again saves nothing", Step::SETTLE, true, true, nullptr },
        { "the control's press leaves", Step::PRESS, false, true, nullptr },
        { "the loop settles the leave", Step::SETTLE, false, false, "off" },
        { "F4 enters and saves at once", Step::F4, true, true, "on" },
        { "settling after F4 saves nothing", Step::SETTLE, true, true, nullptr },
        { "the browser leaves by itself", Step::DISPLAY_LEAVES, false, true, nullptr },
        { "the change is settled and saved", Step::SETTLE, false, false, "off" },
        { "settling again changes nothing", Step::SETTLE, false, false, nullptr },
        { "the control enters again", Step::PRESS, true, false, nullptr },
        { "and is settled", Step::SETTLE, true, true, "on" },
        { "the browser leaves by itself again", Step::DISPLAY_LEAVES, false, true, nullptr },
        // Without the change being settled first, F4 still enters rather than saving what is already the case.
        { "F4 after a leave not settled", Step::F4, true, true, "on" },
        { "the browser leaves a third time", Step::DISPLAY_LEAVES, false, true, nullptr },
        { "the control after a leave not settled", Step::PRESS, true, true, nullptr },
        { "which the loop saves as on", Step::SETTLE, true, true, "on" },
    };

    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.name );
        // With the file removed before the step, its presence afterwards means that this very step
        // saved.
        std::filesystem::remove( configFile( "tarnwick.cfg" ) );
        switch ( testCase.step ) {
        case Step::PRESS:
            Game::switchFullScreen();
            break;
        case Step::SETTLE:
            Game::settleFullScreen();
            break;
        case Step::F4:
            Game::globalKeyDownEvent( Key::KEY_F4, EventProcessing::MOD_NONE );
            break;
        case Step::DISPLAY_LEAVES:
            // Called on the render engine directly, so neither the setting nor the file follows.
            // It is a toggle, and leaves only because the display is full screen in the rows that
            // use it.
            engine.toggleFullScreen();
            break;
        }
        EXPECT_EQ( engine.isFullScreen(), testCase.display );
        EXPECT_EQ( settings.isFullScreen(), testCase.setting );
        const bool isSaved = std::filesystem::exists( configFile( "tarnwick.cfg" ) );
        EXPECT_EQ( isSaved, testCase.saved != nullptr );
        // The EXPECT above does not stop the test, so both conditions are checked again before a
        // missing file is read or a null pointer is added to a string.
        if ( isSaved && testCase.saved != nullptr ) {
            EXPECT_NE( readTextFile( configFile( "tarnwick.cfg" ) )
                           .find( std::string( "\nfullscreen = " ) + testCase.saved + "\n" ),
                       std::string::npos );
        }
    }

    // Windowed again for the tests that follow.
    Game::toggleFullScreen();
    EXPECT_FALSE( engine.isFullScreen() );
    EXPECT_FALSE( settings.isFullScreen() );
}

TEST_F( HotKeysTest, GlobalKeysToggleAndSave )
{
    tarnwick::Settings& settings = tarnwick::Settings::instance();
    // The expected values below count toggles from a windowed start.
    ASSERT_FALSE( settings.isFullScreen() );

    // Expected values after the key, with the state carried over from the row before.
    struct Case
    {
        const char* name;
        Key key;
        int32_t modifiers;
        bool fullScreen;
        bool textSupportMode;
    };
    // Ctrl or Alt blocks the action, even together with Shift; Shift, Num Lock and Caps Lock do
    // not. So F4 turns full screen on, Ctrl+F4 and Alt+F4 leave it on, and Shift+F4 with Num Lock
    // turns it off.
    const Case cases[] = {
        { "F4", Key::KEY_F4, EventProcessing::MOD_NONE, true, false },
        { "Ctrl+F4", Key::KEY_F4, EventProcessing::MOD_CTRL, true, false },
        { "Alt+F4", Key::KEY_F4, EventProcessing::MOD_ALT, true, false },
        { "Shift+F4", Key::KEY_F4, EventProcessing::MOD_SHIFT | EventProcessing::MOD_NUM, false, false },
        { "F10", Key::KEY_F10, EventProcessing::MOD_NONE, false, true },
        { "Ctrl+Shift+F10", Key::KEY_F10, EventProcessing::MOD_CTRL | EventProcessing::MOD_SHIFT, false, true },
        { "F10 again", Key::KEY_F10, EventProcessing::MOD_CAPS, false, false },
        { "another key", Key::KEY_F5, EventProcessing::MOD_NONE, false, false },
    };

    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.name );
        Game::globalKeyDownEvent( testCase.key, testCase.modifiers );
        EXPECT_EQ( settings.isFullScreen(), testCase.fullScreen );
        EXPECT_EQ( Display::instance().engine().isFullScreen(), testCase.fullScreen );
        EXPECT_EQ( settings.isTextSupportModeEnabled(), testCase.textSupportMode );
        EXPECT_EQ( getTextSupportMode(), testCase.textSupportMode );
        // The file is not removed between rows, so a row that changes nothing finds the text saved
        // earlier, which must still agree with the settings.
        const std::string saved = readTextFile( configFile( "tarnwick.cfg" ) );
        EXPECT_NE( saved.find( std::string( "\nfullscreen = " ) + ( testCase.fullScreen ? "on" : "off" ) + "\n" ),
                   std::string::npos );
        EXPECT_NE(
            saved.find( std::string( "\ntext support mode = " ) + ( testCase.textSupportMode ? "on" : "off" ) + "\n" ),
            std::string::npos );
    }

    // A rebinding moves the action to the new key.
    Game::setHotKeyForEvent( HotKeyEvent::GLOBAL_TOGGLE_FULLSCREEN, Key::KEY_F5 );
    // Full screen is off at this point, so the old key would show at once if it still acted.
    Game::globalKeyDownEvent( Key::KEY_F4, EventProcessing::MOD_NONE );
    EXPECT_FALSE( settings.isFullScreen() );
    Game::globalKeyDownEvent( Key::KEY_F5, EventProcessing::MOD_NONE );
    EXPECT_TRUE( settings.isFullScreen() );
    // The second press returns to a window, which the full screen tests require at their start;
    // TearDown then puts the action back on F4.
    Game::globalKeyDownEvent( Key::KEY_F5, EventProcessing::MOD_NONE );
    EXPECT_FALSE( settings.isFullScreen() );
}
