// A process killed with SIGKILL while it saves its settings and hotkeys never leaves a torn file: each file holds,
// whole, either the text it had before or the text being saved. The saving process is stopped after each step of
// each file's save and killed there; a second test kills it at random moments instead.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/localevent.h"
#include "engine/screen.h"
#include "engine/system.h"
#include "support/temp_directory.h"
#include "tarnwick/game/game_hotkeys.h"
#include "tarnwick/game/settings.h"

using tarnwick::Settings;

namespace
{
constexpr int KILLS = 150;
// Long enough for a few saves, short enough that most kills land inside one.
constexpr int MOST_MICROSECONDS_BEFORE_KILL = 3000;

// The two states that the saving process switches between; each gives its own text of every file.
void applyState( const bool second )
{
    Settings::instance().setSoundVolume( second ? 7 : 3 );
    Settings::instance().setMusicVolume( second ? 1 : 9 );
    const Game::HotKeyEvent event = Game::getAllHotKeyEvents().front().first;
    Game::setHotKeyForEvent( event, second ? EventProcessing::Key::KEY_SPACE : EventProcessing::Key::KEY_ESCAPE );
}

// Both files of the state's text.
struct SavedTexts
{
    std::string settings;
    std::string hotkeys;
};

SavedTexts textsOf( const bool second )
{
    applyState( second );
    return { Settings::instance().toString(), Game::HotKeyGetFileContent() };
}

// Saves the two states in turn until killed; writes one byte to the pipe once the first save is done.
[[noreturn]] void saveForever( const int readyPipe )
{
    bool second = false;
    bool announced = false;
    for ( ;; ) {
        applyState( second );
        if ( !Settings::instance().save() || !Game::HotKeySave() ) {
            _exit( 2 );
        }
        if ( !announced ) {
            const char byte = 1;
            if ( write( readyPipe, &byte, 1 ) != 1 ) {
                _exit( 3 );
            }
            announced = true;
        }
        second = !second;
    }
}

// Where the saving process stops: after this step of the save of the file whose path ends with this name.
struct StopPoint
{
    FileReplaceStep step;
    std::string fileName;
};

StopPoint stopPoint;

bool endsWith( const std::string& text, const std::string& suffix )
{
    return text.size() >= suffix.size() && text.compare( text.size() - suffix.size(), suffix.size(), suffix ) == 0;
}

// Stops the process (SIGSTOP) at the stop point; the test then kills it there.
void stopAtStopPoint( const FileReplaceStep step, const std::string& path )
{
    if ( step == stopPoint.step && endsWith( path, stopPoint.fileName ) ) {
        raise( SIGSTOP );
    }
}

// Saves the second state once, stopping at the stop point; ends with status 0 when it never got there.
[[noreturn]] void saveUntilStopped()
{
    setFileReplaceObserver( stopAtStopPoint );
    applyState( true );
    if ( !Settings::instance().save() || !Game::HotKeySave() ) {
        _exit( 2 );
    }
    _exit( 0 );
}

class SavedFilesUnderKill : public testing::Test
{
protected:
    void SetUp() override
    {
        setenv( "HOME", home.path().c_str(), 1 );
        unsetenv( "TARNWICK_DATA" );
        std::filesystem::create_directories( home.file( ".tarnwick" ) );
        ASSERT_EQ( SDL_Init( SDL_INIT_VIDEO ), 0 );
        Display::instance().setResolution( { 800, 600, 800, 600 } );
    }
    void TearDown() override { SDL_Quit(); }

    std::string configPath() const { return home.file( ".tarnwick/tarnwick.cfg" ); }
    std::string hotkeyPath() const { return home.file( ".tarnwick/tarnwick.key" ); }

    TempDirectory home;
};

TEST_F( SavedFilesUnderKill, KillAfterEachStepLeavesTheOldTextUntilTheRename )
{
    const SavedTexts first = textsOf( false );
    const SavedTexts second = textsOf( true );
    ASSERT_NE( first.settings, second.settings );
    ASSERT_NE( first.hotkeys, second.hotkeys );

    struct Case
    {
        FileReplaceStep step;
        const char* stepName;
        // Whether the file that is being saved holds the new text after the step.
        bool isReplaced;
    };
    const Case steps[] = {
        { FileReplaceStep::TEMPORARY_OPENED, "temporary file opened", false },
        { FileReplaceStep::CONTENTS_WRITTEN, "contents written", false },
        { FileReplaceStep::CONTENTS_SYNCED, "contents synced", false },
        { FileReplaceStep::TEMPORARY_CLOSED, "temporary file closed", false },
        { FileReplaceStep::RENAMED, "renamed over the old file", true },
    };

    // The settings are saved first, then the hotkeys.
    for ( const bool isHotkeyFile : { false, true } ) {
        for ( const Case& testCase : steps ) {
            SCOPED_TRACE( std::string( isHotkeyFile ? "hotkeys" : "settings" ) + ", " + testCase.stepName );
            writeTextFile( configPath(), first.settings );
            writeTextFile( hotkeyPath(), first.hotkeys );
            std::filesystem::remove( configPath() + ".tmp" );
            std::filesystem::remove( hotkeyPath() + ".tmp" );
            stopPoint = { testCase.step, isHotkeyFile ? "tarnwick.key" : "tarnwick.cfg" };

            const pid_t child = fork();
            ASSERT_GE( child, 0 );
            if ( child == 0 ) {
                saveUntilStopped();
            }
            int status = 0;
            ASSERT_EQ( waitpid( child, &status, WUNTRACED ), child );
            const bool stopped = WIFSTOPPED( status );
            if ( stopped ) {
                ASSERT_EQ( ::kill( child, SIGKILL ), 0 );
                ASSERT_EQ( waitpid( child, &status, 0 ), child );
            }
            ASSERT_TRUE( stopped ) << "the save never reached the step, status " << status;

            const std::string& savedPath = isHotkeyFile ? hotkeyPath() : configPath();
            const std::string& oldText = isHotkeyFile ? first.hotkeys : first.settings;
            const std::string& newText = isHotkeyFile ? second.hotkeys : second.settings;
            EXPECT_EQ( readTextFile( savedPath ), testCase.isReplaced ? newText : oldText );
            // Before the rename the new text waits in the temporary file; afterwards that is gone.
            EXPECT_EQ( std::filesystem::exists( savedPath + ".tmp" ), !testCase.isReplaced );
            // The file saved before is whole and new; the one saved after is untouched.
            EXPECT_EQ( readTextFile( configPath() ),
                       isHotkeyFile || testCase.isReplaced ? second.settings : first.settings );
            EXPECT_EQ( readTextFile( hotkeyPath() ),
                       isHotkeyFile && testCase.isReplaced ? second.hotkeys : first.hotkeys );
        }
    }
}

TEST_F( SavedFilesUnderKill, EachFileIsTheOldTextOrTheNewOneUnderRandomKills )
{
    const SavedTexts first = textsOf( false );
    const SavedTexts second = textsOf( true );
    ASSERT_NE( first.settings, second.settings );
    ASSERT_NE( first.hotkeys, second.hotkeys );
    writeTextFile( configPath(), first.settings );
    writeTextFile( hotkeyPath(), first.hotkeys );

    std::mt19937 random( 20261216 );
    std::uniform_int_distribution<int> delay( 0, MOST_MICROSECONDS_BEFORE_KILL );
    int killsInsideASave = 0;
    for ( int kill = 0; kill < KILLS; ++kill ) {
        SCOPED_TRACE( "kill " + std::to_string( kill ) );
        std::filesystem::remove( configPath() + ".tmp" );
        std::filesystem::remove( hotkeyPath() + ".tmp" );
        int readyPipe[2];
        ASSERT_EQ( pipe( readyPipe ), 0 );
        const pid_t child = fork();
        ASSERT_GE( child, 0 );
        if ( child == 0 ) {
            close( readyPipe[0] );
            saveForever( readyPipe[1] );
        }
        close( readyPipe[1] );
        char byte = 0;
        const bool ready = read( readyPipe[0], &byte, 1 ) == 1;
        close( readyPipe[0] );

        usleep( static_cast<useconds_t>( delay( random ) ) );
        ASSERT_EQ( ::kill( child, SIGKILL ), 0 );
        int status = 0;
        ASSERT_EQ( waitpid( child, &status, 0 ), child );
        ASSERT_TRUE( ready ) << "the saving process ended before its first save, status " << status;
        ASSERT_TRUE( WIFSIGNALED( status ) && WTERMSIG( status ) == SIGKILL ) << "status " << status;

        // A temporary file left behind shows that the kill came in the middle of a save.
        if ( std::filesystem::exists( configPath() + ".tmp" ) || std::filesystem::exists( hotkeyPath() + ".tmp" ) ) {
            ++killsInsideASave;
        }
        const std::string settingsText = readTextFile( configPath() );
        ASSERT_TRUE( settingsText == first.settings || settingsText == second.settings ) << "torn settings:\n"
                                                                                         << settingsText;
        const std::string hotkeyText = readTextFile( hotkeyPath() );
        ASSERT_TRUE( hotkeyText == first.hotkeys || hotkeyText == second.hotkeys ) << "torn hotkeys:\n" << hotkeyText;
    }

    // Saving is nearly all the saving process does, so nearly every kill lands inside one.
    EXPECT_GT( killsInsideASave, 0 );
    RecordProperty( "killsInsideASave", killsInsideASave );
}
} // namespace
