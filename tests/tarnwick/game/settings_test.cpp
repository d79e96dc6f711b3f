/*
 * Checks how the game's settings are written to, read back from and refused in tarnwick.cfg, and
 * in which order the data directories are searched. The tests act on the one Settings singleton
 * and a HOME shared by the suite, so the settings, the file and TARNWICK_DATA are reset before
 * each test. Several tests compare the whole of toString() with DEFAULT_TEXT or with a text saved
 * earlier, so an entry that changes by accident shows up too. Hand-written files take two paths:
 * load() gives the values, and a separate TinyConfig passed to findRefusedLines() gives the lines
 * that are reported.
 */
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#if !defined( _WIN32 )
#include <sys/resource.h>
#endif
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/screen.h"
#include "engine/tinyconfig.h"
#include "engine/tools.h"
#include "support/fresh_process.h"
#include "support/temp_directory.h"
#include "tarnwick/game/settings.h"
#include "tarnwick/gui/ui_tool.h"

using tarnwick::Settings;

namespace
{
// Compared character by character, so the order of the entries, their comments and the space after
// "lang =" all count. The version macro has to be a string literal, because it is joined to its
// neighbours at compile time. Lines end in a plain newline here; the file on disk is compared
// after withSystemLineEnds().
const char* const DEFAULT_TEXT =
    "# tarnwick configuration file (saved by version " TARNWICK_EXPECTED_VERSION ")\n"
    "\n"
    "# !!! WARNING !!!\n"
    "# Only modify this file if you are absolutely sure of what you are doing!\n"
    "# !!! WARNING !!!\n"
    "\n"
    "# Resolution: in-game width x height : on-screen width x height\n"
    "resolution = 800x600:800x600\n"
    "\n"
    "# Sound volume: 0 - 10\n"
    "sound volume = 5\n"
    "\n"
    "# Music volume: 0 - 10\n"
    "music volume = 5\n"
    "\n"
    "# Toggle fullscreen mode: on/off\n"
    "fullscreen = off\n"
    "\n"
    "# Print debug messages (only for development, see src/engine/logging.h for possible values)\n"
    "debug = 5460\n"
    "\n"
    "# Game language (an empty value means English)\n"
    "lang = \n"
    "\n"
    "# Enable text support mode that outputs extra information in console window: on/off\n"
    "text support mode = off\n"
    "\n"
    "# Enable 3D audio for objects on Adventure Map: on/off\n"
    "3d audio = off\n"
    "\n"
    "# Display system information: on/off\n"
    "system info = off\n"
    "\n"
    "# Enable cursor software rendering: on/off\n"
    "cursor soft rendering = off\n"
    "\n"
    "# Screen scaling type: nearest or linear\n"
    "screen scaling type = linear\n"
    "\n"
    "# First time game run (show additional hints): on/off\n"
    "first time game run = on\n";

// One HOME for the whole test program, since the configuration directory is fixed at its first use; SDL video on
// the dummy driver and a 800 x 600 frame buffer. Every test starts from the default settings and no file.
class SettingsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        home = new TempDirectory;
        // Has to come before the first call that looks up the configuration directory; otherwise
        // the tests would write into the real HOME of whoever runs them.
        setenv( "HOME", home->path().c_str(), 1 );
        std::filesystem::create_directories( home->file( ".tarnwick" ) );
        SDL_Init( SDL_INIT_VIDEO );
        // The four numbers match the resolution line of DEFAULT_TEXT.
        Display::instance().setResolution( { 800, 600, 800, 600 } );
    }

    static void TearDownTestSuite()
    {
        SDL_Quit();
        delete home;
        // Cleared so that no dangling pointer remains if the suite is set up again in the same
        // process, as with a repeated run.
        home = nullptr;
    }

    void SetUp() override
    {
        // The data directory test sets this variable and leaves it set, so it is cleared here for
        // whichever test runs next.
        unsetenv( "TARNWICK_DATA" );
        Settings::instance().restoreDefaults();
        // Does nothing when the file is absent, so a test that never saved needs no special case.
        std::filesystem::remove( configPath() );
    }

    // Keeps the last test's values from reaching other suites in the same program, since the
    // settings are a singleton.
    void TearDown() override { Settings::instance().restoreDefaults(); }

    // Dereferences home, so it may be called only between SetUpTestSuite() and
    // TearDownTestSuite().
    static std::string configPath() { return home->file( ".tarnwick/tarnwick.cfg" ); }

    static TempDirectory* home;
};

TempDirectory* SettingsTest::home = nullptr;
} // namespace

TEST_F( SettingsTest, DefaultFileHasItsExactText )
{
    EXPECT_EQ( Settings::instance().toString(), DEFAULT_TEXT );
    ASSERT_TRUE( Settings::instance().save() );
    // save() without an argument writes to this path, with the line ends of the system.
    EXPECT_EQ( readTextFile( configPath() ), withSystemLineEnds( DEFAULT_TEXT ) );
    EXPECT_FALSE( Settings::instance().save( "" ) );
}

TEST_F( SettingsTest, SavedFileLoadsBackToTheSameText )
{
    // The values set below all differ from the defaults, for example sound volume 3 against 5 and
    // scaling nearest against linear. An entry that load() skipped would therefore keep its
    // default and make the final text comparison fail.
    Settings& settings = Settings::instance();
    settings.setSoundVolume( 3 );
    settings.setMusicVolume( 9 );
    settings.setLanguage( "de" );
    settings.set3DAudio( true );
    settings.setSystemInfo( true );
    settings.setNearestScaling( true );
    settings.setFirstGameRun( false );
    settings.setTextSupportMode( true );
    settings.setCursorSoftRendering( true );
    ASSERT_TRUE( settings.save() );
    // Read as lines with plain newlines, because it is compared with toString(), whose line ends
    // are the same on every system.
    const std::string saved = readTextLines( configPath() );

    // Without this step the singleton would still hold the saved values, and the load below would
    // prove nothing.
    settings.restoreDefaults();
    EXPECT_EQ( settings.toString(), DEFAULT_TEXT );
    // Restoring has to reach the live objects outside Settings as well, here the system
    // information hooks and the render engine.
    EXPECT_FALSE( tarnwick::systemInfoHooks().isEnabled );
    EXPECT_FALSE( Display::instance().engine().isNearestScaling() );

    ASSERT_TRUE( settings.load( configPath() ) );
    EXPECT_EQ( settings.toString(), saved );
    EXPECT_TRUE( tarnwick::systemInfoHooks().isEnabled );
    EXPECT_TRUE( Display::instance().engine().isNearestScaling() );
    EXPECT_TRUE( Display::instance().cursor().isSoftwareEmulation() );
}

TEST_F( SettingsTest, HandEditedValuesReadAsDocumented )
{
    struct Case
    {
        const char* line;
        std::function<void( const Settings& )> check;
        // Whether the line is reported as not taken as written: a value that falls back or is clamped.
        bool isRefused;
    };
    // Names are matched without regard to case or repeated spaces, but values are case-sensitive:
    // "On" and "Nearest" are refused. Numbers out of range are clamped, so 15 becomes 10 and -4
    // becomes 0. A word in place of the volume gives 0, not the default 5, while a refused on/off
    // value leaves the default standing.
    const std::vector<Case> cases = {
        { "sound volume = 15", []( const Settings& s ) { EXPECT_EQ( s.soundVolume(), 10 ); }, true },
        { "sound volume = -4", []( const Settings& s ) { EXPECT_EQ( s.soundVolume(), 0 ); }, true },
        { "sound volume = loud", []( const Settings& s ) { EXPECT_EQ( s.soundVolume(), 0 ); }, true },
        { "Music   VOLUME=7", []( const Settings& s ) { EXPECT_EQ( s.musicVolume(), 7 ); }, false },
        { "fullscreen = On", []( const Settings& s ) { EXPECT_FALSE( s.isFullScreen() ); }, true },
        { "first time game run = no", []( const Settings& s ) { EXPECT_TRUE( s.isFirstGameRun() ); }, true },
        { "first time game run = off", []( const Settings& s ) { EXPECT_FALSE( s.isFirstGameRun() ); }, false },
        { "lang = fr", []( const Settings& s ) { EXPECT_EQ( s.language(), "fr" ); }, false },
        { "screen scaling type = Nearest", []( const Settings& s ) { EXPECT_FALSE( s.isNearestScalingEnabled() ); },
          true },
        { "screen scaling type = nearest", []( const Settings& s ) { EXPECT_TRUE( s.isNearestScalingEnabled() ); },
          false },
        { "3d audio = on\r", []( const Settings& s ) { EXPECT_TRUE( s.is3DAudioEnabled() ); }, false },
        { "system info = yes", []( const Settings& s ) { EXPECT_FALSE( s.isSystemInfoEnabled() ); }, true },
        { "cursor soft rendering = on",
          []( const Settings& s ) {
              EXPECT_TRUE( s.isCursorSoftRenderingEnabled() );
              EXPECT_TRUE( Display::instance().cursor().isSoftwareEmulation() );
          },
          false },
        { "resolution = 0x0:0x0",
          []( const Settings& s ) {
              // Four zeros are taken as written; they are neither refused nor replaced by the
              // default size.
              EXPECT_EQ( s.resolutionInfo(), ( ResolutionInfo{ 0, 0, 0, 0 } ) );
          },
          false },
        { "resolution = 1024 x 768",
          []( const Settings& s ) {
              // With only one size given, it serves as both the in-game and the on-screen size.
              // Spaces around the "x" are allowed.
              EXPECT_EQ( s.resolutionInfo(), ( ResolutionInfo{ 1024, 768, 1024, 768 } ) );
          },
          false },
        { "resolution = 1024X768",
          []( const Settings& s ) {
              // A capital "X" does not separate the numbers, so the whole value falls back to
              // 800x600.
              EXPECT_EQ( s.resolutionInfo(), ( ResolutionInfo{ 800, 600, 800, 600 } ) );
          },
          true },
        { "volume = 3", []( const Settings& s ) { EXPECT_EQ( s.toString(), DEFAULT_TEXT ); }, true },
    };

    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.line );
        // Each case starts from the defaults, so that a value from the case before cannot pass for
        // one just read. The last case needs this most, as it expects the complete default text.
        Settings::instance().restoreDefaults();
        writeTextFile( configPath(), std::string( testCase.line ) + "\n" );
        // A refused line does not make load() fail: it returns true for each case here, and only
        // findRefusedLines() tells them apart.
        ASSERT_TRUE( Settings::instance().load( configPath() ) );
        testCase.check( Settings::instance() );

        TinyConfig config( '=', '#' );
        ASSERT_TRUE( config.Load( configPath() ) );
        const std::vector<TinyConfig::RefusedLine> refused = Settings::findRefusedLines( config );
        EXPECT_EQ( !refused.empty(), testCase.isRefused );
        if ( !refused.empty() ) {
            // The file has a single line, so a refused line must be number 1. Its text is reported
            // without surrounding blanks.
            EXPECT_EQ( refused.front().line.number, 1u );
            EXPECT_EQ( refused.front().line.text, trim( testCase.line ) );
        }
    }
}

// A settings file written on Windows (a carriage return before each newline), one written elsewhere and one mixing
// both give the same settings, and none of their lines is reported as not taken.
TEST_F( SettingsTest, EitherLineEndGivesTheSameSettings )
{
    const std::vector<std::string> lines = { "# my notes", "sound volume = 3", "music volume = 8",
                                             "lang = de",  "3d audio = on",    "" };
    std::vector<std::string> loaded;
    for ( const char* lineEnd : { "\n", "\r\n", "mixed" } ) {
        SCOPED_TRACE( lineEnd );
        std::string text;
        for ( size_t i = 0; i < lines.size(); ++i ) {
            // "mixed" is a marker, not a line end: lines with an even index get a carriage return
            // and a newline, those with an odd index only a newline. So "sound volume" ends in
            // "\n" and "music volume" in "\r\n".
            text += lines[i] + ( std::string( lineEnd ) != "mixed" ? lineEnd : ( i % 2 == 0 ? "\r\n" : "\n" ) );
        }
        writeTextFile( configPath(), text );
        Settings& settings = Settings::instance();
        settings.restoreDefaults();
        ASSERT_TRUE( settings.load( configPath() ) );
        EXPECT_EQ( settings.soundVolume(), 3 );
        EXPECT_EQ( settings.musicVolume(), 8 );
        EXPECT_EQ( settings.language(), "de" );
        EXPECT_TRUE( settings.is3DAudioEnabled() );
        TinyConfig config( '=', '#' );
        ASSERT_TRUE( config.Load( configPath() ) );
        EXPECT_TRUE( Settings::findRefusedLines( config ).empty() );
        loaded.push_back( settings.toString() );
    }
    // Comparing whole texts also catches a carriage return left inside a value that is not checked
    // on its own above.
    EXPECT_EQ( loaded[0], loaded[1] );
    EXPECT_EQ( loaded[0], loaded[2] );
}

TEST_F( SettingsTest, MissingFileLoadsNothing )
{
    EXPECT_FALSE( Settings::instance().load( home->file( "missing.cfg" ) ) );
    // A failed load must leave the settings as they were, here the defaults from SetUp().
    EXPECT_EQ( Settings::instance().toString(), DEFAULT_TEXT );
}

// The full disk is stood in for by a POSIX file-size limit, which Windows does not have.
#if !defined( _WIN32 )
TEST_F( SettingsTest, SaveThatFailsPartWayKeepsTheOldFile )
{
    // These 43 bytes fit under the limit of 64 set below, whereas the text that save() writes is
    // far longer and is cut off.
    const std::string oldText = "# the user's own settings\nsound volume = 2\n";
    writeTextFile( configPath(), oldText );

    // A file-size limit makes the write fail after a few bytes, as a full disk would; root is not exempt.
    std::signal( SIGXFSZ, SIG_IGN );
    // SIGXFSZ has to be ignored while the limit is in force: its default action ends the process,
    // but when it is ignored the write returns an error that save() can report.
    rlimit previous{};
    ASSERT_EQ( getrlimit( RLIMIT_FSIZE, &previous ), 0 );
    // Only the soft limit is lowered. A process without privileges could not raise the hard limit
    // again afterwards.
    rlimit limit{ 64, previous.rlim_max };
    ASSERT_EQ( setrlimit( RLIMIT_FSIZE, &limit ), 0 );
    // The result is kept and checked only after the limit is lifted, so that a failed expectation
    // cannot leave the rest of the test program unable to write files.
    const bool saved = Settings::instance().save();
    ASSERT_EQ( setrlimit( RLIMIT_FSIZE, &previous ), 0 );
    std::signal( SIGXFSZ, SIG_DFL );

    EXPECT_FALSE( saved );
    EXPECT_EQ( readTextFile( configPath() ), oldText );
    // The failed save also has to remove its own temporary file.
    EXPECT_FALSE( std::filesystem::exists( configPath() + ".tmp" ) );
}
#endif

TEST_F( SettingsTest, DataDirectoriesKeepTheirOrderWithoutDuplicates )
{
    struct Case
    {
        const char* name;
        bool dataDirectoryExists;
        bool dataDirectoryIsProgramDirectory;
    };
    const Case cases[] = { { "TARNWICK_DATA names a missing directory", false, false },
                           { "TARNWICK_DATA names the program's directory", true, true },
                           { "TARNWICK_DATA names its own directory", true, false } };

    const TempDirectory other;
    const std::string programDirectory = other.file( "program" );
    std::filesystem::create_directories( programDirectory );
    // Only the directory part matters; no program file is created there.
    Settings::instance().setProgramPath( programDirectory + "/tarnwick" );
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.name );
        std::string dataDirectory = other.file( testCase.dataDirectoryExists ? "data" : "missing" );
        if ( testCase.dataDirectoryExists ) {
            // Only "data" is ever created, so the path ending in "missing" stays absent for the
            // first case.
            std::filesystem::create_directories( dataDirectory );
        }
        if ( testCase.dataDirectoryIsProgramDirectory ) {
            dataDirectory = programDirectory;
        }
        setenv( "TARNWICK_DATA", dataDirectory.c_str(), 1 );

        // The order is TARNWICK_DATA, the program's directory, then the configuration directory.
        // The first two cases expect just the last two entries, because a missing directory is
        // skipped and a repeated one is listed once; the third case expects all three.
        std::vector<std::string> expected;
        if ( testCase.dataDirectoryExists && !testCase.dataDirectoryIsProgramDirectory ) {
            expected.push_back( dataDirectory );
        }
        expected.push_back( programDirectory );
        expected.push_back( home->file( ".tarnwick" ) );
        // The environment is looked at anew on each call, which is why the cases can follow one
        // another in one process.
        EXPECT_EQ( Settings::existingDataDirectories(), expected );
    }
    // Later tests should not search this temporary directory, which belongs to this test alone.
    Settings::instance().setProgramPath( "" );
}

// The data directories are fixed at their first use in a process: this one runs in a fresh process of its own.
TEST_F( SettingsTest, LastDataDirectoryWinsWhenFindingAFile )
{
    runInFreshProcess( []() {
        const TempDirectory data;
        // Must be set before the first search below, which fixes the directories.
        setenv( "TARNWICK_DATA", data.path().c_str(), 1 );
        writeTextFile( data.file( "tarnwick.cfg" ), "sound volume = 1\n" );
        writeTextFile( configPath(), "sound volume = 2\n" );
        std::filesystem::create_directories( data.file( "data" ) );
        std::filesystem::create_directories( home->file( ".tarnwick/data" ) );
        writeTextFile( data.file( "data/valdmoor.q7r" ), "a" );
        writeTextFile( home->file( ".tarnwick/data/MUSIC.Q7R" ), "b" );

        // Found files are named with the system's own separators.
        const auto native = []( const std::string& path ) {
            return std::filesystem::path( path ).make_preferred().string();
        };
        // Both directories hold the file; the configuration directory comes later in the order, so
        // its copy wins.
        EXPECT_EQ( Settings::findFile( "", "tarnwick.cfg" ), native( configPath() ) );
        // All matches are returned in directory order, so the one that findFile() picks is the
        // last.
        EXPECT_EQ( Settings::findFiles( "", "tarnwick.cfg", true ),
                   ( std::vector<std::string>{ native( data.file( "tarnwick.cfg" ) ), native( configPath() ) } ) );
        // A name found nowhere comes back unchanged instead of as an empty string.
        EXPECT_EQ( Settings::findFile( "", "tarnwick.key" ), "tarnwick.key" );
        // With false as the last argument the name is matched as an ending and without regard to
        // case, so "MUSIC.Q7R" is found by ".q7r".
        EXPECT_EQ( Settings::findFiles( "data", ".q7r", false ),
                   ( std::vector<std::string>{ native( data.file( "data/valdmoor.q7r" ) ),
                                               native( home->file( ".tarnwick/data/MUSIC.Q7R" ) ) } ) );
    } );
}
