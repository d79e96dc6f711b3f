// An installation into a temporary DESTDIR, made with the build's own CMake: the tree it leaves, the desktop
// files under their validators, the manual pages as man renders them, and the installed programs at work.
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "packaging/installed_files.h"
#include "support/file_bytes.h"
#include "support/frame_comparison.h"
#include "support/png_header.h"
#include "support/process.h"
#include "support/program_run.h"
#include "support/temp_directory.h"
#include "support/text_lines.h"
#include "support/x_tools.h"
#include "support/xvfb_server.h"
#include "tarnwick/game/game_hotkeys.h"
#include "tarnwick/game/version.h"

namespace
{
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto INSTALL_LIMIT = 600s;
constexpr auto TOOL_LIMIT = 120s;
// These limits bound a hung tool or window; they are not expected durations. WINDOW_LIMIT is spent
// separately on the window appearing, the menu being drawn and the launcher ending, so the
// launcher test can take several times 90 seconds before it fails.
constexpr auto WINDOW_LIMIT = 90s;

// Used both to make the installation and to find its files, and compared with the paths printed in
// the sample launcher's manual page. Changing it means that page must name the new prefix too.
const std::string PREFIX = "/usr";
const char* const WINDOW_TITLE = "tarnwick engine, version: ";
// Searched for as one exact substring of the engine's error output, so a change of wording or a
// line break inside the sentence has to be made here as well.
const char* const MISSING_DATA_ADVICE = "Put the game's valdmoor.q7r and music.q7r into one of these folders.";

// Every test process installs once, into a directory of its own, so the tests may run in parallel.
class InstallTreeTest : public testing::Test
{
protected:
    // GoogleTest calls this once before the first test of the suite. The install only copies what
    // TARNWICK_BUILD_DIR already holds, so the build has to be complete before the tests run.
    static void SetUpTestSuite()
    {
        _destination = new TempDirectory;
        // CMake puts DESTDIR in front of the prefix, so "games/tarnwick" lands in the temporary
        // folder under /usr/games and the real /usr is left alone. installed() rebuilds the same
        // path.
        _install = runProgram( TARNWICK_CMAKE_COMMAND, { "--install", TARNWICK_BUILD_DIR, "--prefix", PREFIX },
                               { { "DESTDIR", _destination->path() } }, INSTALL_LIMIT );
    }

    static void TearDownTestSuite()
    {
        delete _destination;
        _destination = nullptr;
    }

    // The install status is checked here rather than in SetUpTestSuite because a fatal failure in
    // SetUp makes GoogleTest skip the test body. After a failed install each test therefore
    // reports the install's output instead of a missing file.
    void SetUp() override { ASSERT_EQ( _install.status, 0 ) << _install.output << _install.errorOutput; }

    // The path of a file of the installation, given relative to the prefix.
    static std::string installed( const std::string& relative )
    {
        // Valid only between SetUpTestSuite and TearDownTestSuite, while _destination is set. An
        // empty argument gives the prefix folder itself with a trailing slash, which serves as the
        // root of the tree walk.
        return _destination->path() + PREFIX + "/" + relative;
    }

    // The page as man shows it on an 80-column terminal; man's warnings go to the error output.
    static ProgramResult renderManPage( const std::string& relative )
    {
        // The -l option reads the given file instead of searching the manual path, and cat as
        // pager keeps man from waiting for a key. The fixed width and locale keep the layout the
        // same on every machine, which manSection and hasEntry depend on.
        return runProgram( "man", { "--warnings", "-P", "cat", "-l", installed( relative ) },
                           { { "MANWIDTH", "80" }, { "LC_ALL", "C.UTF-8" } }, TOOL_LIMIT );
    }

    // The installed engine started on no game data, with a fresh home folder and no window.
    static ProgramResult runWithoutGameData( const TempDirectory& home )
    {
        // The dummy drivers let SDL start without a display or sound device. Leak detection is off
        // because in a sanitizer build a leak report would replace the exit status that a test
        // compares with 1. The last list names variables that must not reach the engine from the
        // tester's own environment.
        return runProgram( installed( "games/tarnwick" ), {},
                           { { "HOME", home.path() },
                             { "SDL_VIDEODRIVER", "dummy" },
                             { "SDL_AUDIODRIVER", "dummy" },
                             { "LSAN_OPTIONS", "detect_leaks=0" } },
                           TOOL_LIMIT, { "TARNWICK_DATA", "APPDATA" } );
    }

private:
    static TempDirectory* _destination;
    static ProgramResult _install;
};

TempDirectory* InstallTreeTest::_destination = nullptr;
ProgramResult InstallTreeTest::_install;

// The lines of the rendered page from the heading to the next heading (headings start in the first column).
std::string manSection( const std::string& page, const std::string& heading )
{
    // Stays empty when the heading is absent or directly followed by another line in the first
    // column. A blank line under the heading is kept as a newline, so it already makes the section
    // non-empty.
    std::string text;
    bool inside = false;
    for ( const std::string& line : splitLines( page ) ) {
        if ( !line.empty() && line[0] != ' ' ) {
            // The whole line must equal the heading. The page's title and footer lines also start
            // in the first column, so the footer closes the last section and its text is never
            // taken as part of it.
            inside = line == heading;
            continue;
        }
        if ( inside ) {
            text += line + "\n";
        }
    }
    return text;
}

// True when the section has an entry (an indented tag line) that starts with the text.
bool hasEntry( const std::string& section, const std::string& start )
{
    for ( const std::string& line : splitLines( section ) ) {
        // man indents the tags of a section by seven columns and their descriptions further. A
        // description line has another space where the text should begin, so a word in the
        // description does not count as an entry. Searching backwards from position 0 is a plain
        // "starts with" test.
        if ( line.rfind( "       " + start, 0 ) == 0 ) {
            return true;
        }
    }
    return false;
}

TEST_F( InstallTreeTest, HoldsTheProgramsTheSampleSetTheDesktopFilesAndTheManualPagesAndNothingElse )
{
    std::set<std::string> expected;
    for ( const packaging::InstalledFile& file : packaging::INSTALLED_FILES ) {
        SCOPED_TRACE( file.path );
        expected.insert( file.path );
        const fs::path path = installed( file.path );
        // Fatal, because reading the permissions of a missing file would say nothing useful; the
        // trace names the path.
        ASSERT_TRUE( fs::is_regular_file( path ) );
        const bool isExecutable = ( fs::status( path ).permissions() & fs::perms::owner_exec ) != fs::perms::none;
        // Checked in both directions: a program without the owner's execute bit fails, and so does
        // a data file that has it.
        EXPECT_EQ( isExecutable, file.isProgram );
    }

    std::vector<std::string> unexpected;
    for ( const fs::directory_entry& entry : fs::recursive_directory_iterator( installed( "" ) ) ) {
        const std::string relative = fs::relative( entry.path(), installed( "" ) ).string();
        // Folders themselves are not compared, only what lies in them. A new installed file
        // therefore fails here until INSTALLED_FILES lists it.
        if ( !entry.is_directory() && expected.count( relative ) == 0 ) {
            unexpected.push_back( relative );
        }
    }
    // GoogleTest evaluates the streamed message only when the check fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE( unexpected.empty() ) << "first of " << unexpected.size() << ": " << unexpected.front();

    // The sample set is the one the build wrote.
    for ( const std::string archive : { "valdmoor.q7r", "music.q7r" } ) {
        SCOPED_TRACE( archive );
        const std::vector<uint8_t> built =
            readFileBytes( std::string( TARNWICK_BUILD_DIR ) + "/sample/data/" + archive );
        // Without this check two empty results would compare equal and the test would pass with no
        // archive at all.
        ASSERT_FALSE( built.empty() );
        // Compared inside EXPECT_TRUE so that a mismatch does not print archive bytes into the
        // test log.
        EXPECT_TRUE( readFileBytes( installed( "share/games/tarnwick/sample/data/" + archive ) ) == built );
    }
}

TEST_F( InstallTreeTest, IconsAreRgbaPngsOfTheirSizeUnderTheNameOfTheDesktopEntry )
{
    for ( const int size : packaging::ICON_SIZES ) {
        SCOPED_TRACE( size );
        // For 64 the name is "64x64", giving
        // share/icons/hicolor/64x64/apps/org.tarnwick.tarnwick.png. The theme folder promises the
        // size, so the picture's own header has to agree with it.
        const std::string name = std::to_string( size ) + "x" + std::to_string( size );
        const std::optional<PngHeader> header =
            readPngHeader( installed( "share/icons/hicolor/" + name + "/apps/" + packaging::APP_ID + ".png" ) );
        ASSERT_TRUE( header.has_value() );
        EXPECT_EQ( header->width, static_cast<uint32_t>( size ) );
        EXPECT_EQ( header->height, static_cast<uint32_t>( size ) );
        // In the PNG standard colour type 6 is truecolour with an alpha channel.
        EXPECT_EQ( header->colorType, 6 );
    }

    const std::string entry =
        readTextFile( installed( std::string( "share/applications/" ) + packaging::APP_ID + ".desktop" ) );
    // The newlines on both sides tie the match to a whole line: a longer key ending in "Icon" or a
    // value with ".png" added does not match. Desktops look the icon up by this bare name in the
    // theme folders.
    EXPECT_NE( entry.find( std::string( "\nIcon=" ) + packaging::APP_ID + "\n" ), std::string::npos ) << entry;
}

TEST_F( InstallTreeTest, DesktopEntryAndMetadataPassTheirValidatorsAndNameTheInstalledPrograms )
{
    const std::string entryPath = installed( std::string( "share/applications/" ) + packaging::APP_ID + ".desktop" );
    const ProgramResult entryCheck = runProgram( "desktop-file-validate", { entryPath }, {}, TOOL_LIMIT );
    EXPECT_EQ( entryCheck.status, 0 );
    // The validator can print warnings and hints and still exit with 0, so silence is required as
    // well as the status.
    EXPECT_EQ( entryCheck.output + entryCheck.errorOutput, "" );

    const std::string metadataPath =
        installed( std::string( "share/metainfo/" ) + packaging::APP_ID + ".metainfo.xml" );
    // Without --no-net the validator would try to reach the web addresses in the file, and the
    // result would depend on the network.
    const ProgramResult metadataCheck =
        runProgram( "appstreamcli", { "validate", "--no-net", metadataPath }, {}, TOOL_LIMIT );
    EXPECT_EQ( metadataCheck.status, 0 ) << metadataCheck.output << metadataCheck.errorOutput;
    EXPECT_NE( metadataCheck.output.find( "Validation was successful" ), std::string::npos ) << metadataCheck.output;

    // Each Exec line starts an installed program, found on the PATH that holds Debian's games folder.
    size_t execLines = 0;
    for ( const std::string& line : splitLines( readTextFile( entryPath ) ) ) {
        if ( line.rfind( "Exec=", 0 ) == 0 ) {
            ++execLines;
            // "Exec=tarnwick %f" has its first space at 13, so 13 - 5 = 8 characters from position
            // 5 give "tarnwick". With no space, npos - 5 is still larger than the line and substr
            // stops at its end. An Exec line must hold a bare program name, since it is appended
            // to games/.
            const std::string program = line.substr( 5, line.find( ' ' ) - 5 );
            EXPECT_TRUE( fs::is_regular_file( installed( "games/" + program ) ) ) << line;
        }
    }
    // The exact count also keeps the loop from passing when no Exec line was found.
    EXPECT_EQ( execLines, 2u );

    const std::string metadata = readTextFile( metadataPath );
    // Each element is spelled as a std::string so that the list has a single type. The release,
    // content rating and screenshot parts stop before the tag is closed or filled, leaving further
    // attributes and contents free.
    for ( const std::string& part :
          { std::string( "<id>" ) + packaging::APP_ID + "</id>",
            std::string( "<launchable type=\"desktop-id\">" ) + packaging::APP_ID + ".desktop</launchable>",
            "<release version=\"" + getVersion() + "\"", std::string( "<metadata_license>CC0-1.0</metadata_license>" ),
            std::string( "<project_license>GPL-2.0-or-later</project_license>" ),
            std::string( "<content_rating type=\"oars-1.1\"" ), std::string( "<screenshot type=\"default\">" ) } ) {
        EXPECT_NE( metadata.find( part ), std::string::npos ) << part;
    }
}

struct ManPageCase
{
    const char* path;
    const char* title;
    // Sections that must exist with some text below them; their order is not checked, and further
    // sections do not fail the test.
    std::vector<std::string> headings;
};

TEST_F( InstallTreeTest, ManualPagesRenderWithoutWarnings )
{
    const ManPageCase cases[] = {
        { "share/man/man6/tarnwick.6.gz",
          "TARNWICK(6)",
          { "NAME", "SYNOPSIS", "DESCRIPTION", "DATA DIRECTORIES", "FILES", "SETTINGS", "HOTKEYS", "ENVIRONMENT",
            "EXIT STATUS", "SEE ALSO" } },
        { "share/man/man6/tarnwick-sample.6.gz",
          "TARNWICK-SAMPLE(6)",
          { "NAME", "SYNOPSIS", "DESCRIPTION", "FILES", "ENVIRONMENT", "EXIT STATUS", "SEE ALSO" } },
        { "share/man/man1/q7r-kit.1.gz",
          "Q7R-KIT(1)",
          { "NAME", "SYNOPSIS", "DESCRIPTION", "COMMANDS", "EXIT STATUS", "SEE ALSO" } },
    };
    for ( const ManPageCase& page : cases ) {
        SCOPED_TRACE( page.path );
        const ProgramResult rendered = renderManPage( page.path );
        EXPECT_EQ( rendered.status, 0 );
        // Formatter warnings leave man's exit status at 0, so the error output has to be checked
        // separately.
        EXPECT_EQ( rendered.errorOutput, "" );
        const std::vector<std::string> lines = splitLines( rendered.output );
        ASSERT_FALSE( lines.empty() );
        EXPECT_EQ( lines.front().rfind( page.title, 0 ), 0u ) << lines.front();
        // The last line is the page footer, which must carry the version the test was built with.
        EXPECT_NE( lines.back().find( "tarnwick " + getVersion() ), std::string::npos ) << lines.back();
        for ( const std::string& heading : page.headings ) {
            EXPECT_FALSE( manSection( rendered.output, heading ).empty() ) << heading;
        }
    }
}

TEST_F( InstallTreeTest, SampleLauncherPageNamesTheInstalledSampleSet )
{
    const std::string section = manSection( renderManPage( "share/man/man6/tarnwick-sample.6.gz" ).output, "FILES" );
    size_t named = 0;
    for ( const std::string& line : splitLines( section ) ) {
        // A blank line has no character other than spaces, and substr with npos would throw.
        // Starting at line.size() instead gives an empty entry, which the prefix test below skips.
        const std::string entry = line.substr(
            line.find_first_not_of( ' ' ) == std::string::npos ? line.size() : line.find_first_not_of( ' ' ) );
        if ( entry.rfind( PREFIX + "/", 0 ) == 0 ) {
            ++named;
            // Cutting PREFIX.size() + 1 = 5 characters turns "/usr/share/..." into "share/...",
            // the relative form installed() takes.
            EXPECT_TRUE( fs::is_regular_file( installed( entry.substr( PREFIX.size() + 1 ) ) ) ) << entry;
        }
    }
    EXPECT_EQ( named, 2u ) << section;
}

TEST_F( InstallTreeTest, KitPageDescribesEveryCommandOfTheKitsUsage )
{
    const ProgramResult usage = runProgram( installed( "games/q7r-kit" ), {}, {}, TOOL_LIMIT );
    // Started without arguments the kit prints its usage to the error output and exits with 2; the
    // command names are read from there.
    EXPECT_EQ( usage.status, 2 );
    std::vector<std::string> commands;
    for ( const std::string& line : splitLines( usage.errorOutput ) ) {
        std::istringstream words( line );
        std::string program;
        std::string command;
        // Only lines whose first word is exactly "q7r-kit" count, and their second word is the
        // command. Lines with fewer than two words end the condition early.
        if ( words >> program >> command && program == "q7r-kit" ) {
            commands.push_back( command );
        }
    }
    // A floor rather than an exact count, so new commands need no change here, while a usage text
    // in another layout fails instead of leaving the loop below with nothing to check.
    ASSERT_GE( commands.size(), 6u ) << usage.errorOutput;

    const ProgramResult rendered = renderManPage( "share/man/man1/q7r-kit.1.gz" );
    const std::string section = manSection( rendered.output, "COMMANDS" );
    for ( const std::string& command : commands ) {
        // The added space ends the command name, so a longer command with the same beginning
        // cannot stand in for it. It also means the page's tag must have something after the name.
        EXPECT_TRUE( hasEntry( section, command + " " ) ) << command << " is missing from:\n" << section;
    }
}

TEST_F( InstallTreeTest, ProgramWithoutGameDataSaysWhereToPutTheArchives )
{
    const TempDirectory home;
    const ProgramResult run = runWithoutGameData( home );
    EXPECT_EQ( run.status, 1 );
    EXPECT_NE( run.errorOutput.find( MISSING_DATA_ADVICE ), std::string::npos ) << run.errorOutput;
    // The advice must name the folder under the HOME of this run, which shows that the path is
    // worked out at run time.
    EXPECT_NE( run.errorOutput.find( home.file( ".tarnwick/data" ) ), std::string::npos ) << run.errorOutput;
}

TEST_F( InstallTreeTest, EnginePageNamesEverySettingThatTheProgramWrites )
{
    const TempDirectory home;
    // Run only for the settings file it leaves behind: the engine writes its settings even though
    // it then ends for lack of game data.
    runWithoutGameData( home );
    const std::string settings = readTextFile( home.file( ".tarnwick/tarnwick.cfg" ) );
    std::vector<std::string> keys;
    for ( const std::string& line : splitLines( settings ) ) {
        const size_t separator = line.find( " = " );
        if ( !line.empty() && line[0] != '#' && separator != std::string::npos ) {
            // The key may contain spaces: "music volume = 0" has its separator at 12 and yields
            // "music volume".
            keys.push_back( line.substr( 0, separator ) );
        }
    }
    ASSERT_GE( keys.size(), 12u ) << settings;

    const std::string section = manSection( renderManPage( "share/man/man6/tarnwick.6.gz" ).output, "SETTINGS" );
    for ( const std::string& key : keys ) {
        // Only the key and the separator are compared, so the value shown in the page is free.
        EXPECT_TRUE( hasEntry( section, key + " = " ) ) << key << " is missing from:\n" << section;
    }
}

TEST_F( InstallTreeTest, EnginePageNamesEveryHotkeyWithItsDefaultKey )
{
    // The hotkey file as the engine writes it with the default keys: "action = KEY" lines under comments.
    std::vector<std::string> bindings;
    // Called inside the test process, where no hotkey file has been loaded, rather than in the
    // installed engine.
    for ( const std::string& line : splitLines( Game::HotKeyGetFileContent() ) ) {
        if ( !line.empty() && line[0] != '#' && line.find( " = " ) != std::string::npos ) {
            // The whole line is kept, unlike the settings above, because the page must give the
            // same default key and not just the action.
            bindings.push_back( line );
        }
    }
    ASSERT_GE( bindings.size(), 8u );

    const std::string section = manSection( renderManPage( "share/man/man6/tarnwick.6.gz" ).output, "HOTKEYS" );
    for ( const std::string& binding : bindings ) {
        EXPECT_TRUE( hasEntry( section, binding ) ) << binding << " is missing from:\n" << section;
    }
}

// The fraction of pixels that are not black.
double litFraction( const Image& shot )
{
    // Compares the picture with an all-black one of the same size, so the number of differing
    // pixels is the number of lit ones.
    const FrameDifference lit =
        compareFrames( shot, filledImage( shot.width(), shot.height(), 0 ), { COLOUR_BITS, {} } );
    // An empty picture would divide by zero and counts as unlit. For 800 x 600, 456000 lit pixels
    // of 480000 give 0.95. The width becomes a double first, so the product cannot overflow an
    // integer.
    return shot.empty() ? 0.0
                        : static_cast<double>( lit.count ) / ( static_cast<double>( shot.width() ) * shot.height() );
}

TEST_F( InstallTreeTest, SampleLauncherShowsTheMainMenuAndEndsNormally )
{
    // Declared before the launcher, as are the two folders, so that they are destroyed after it
    // and the display outlives the program's handle.
    XvfbServer server;
    ASSERT_TRUE( server.start() ) << server.log();
    const TempDirectory home;
    const TempDirectory output;
    ChildProcess launcher;
    // The launcher alone must find the sample set: no data folder is named to it.
    ASSERT_TRUE( launcher.start( installed( "games/tarnwick-sample" ), {},
                                 { { "HOME", home.path() },
                                   { "DISPLAY", server.display() },
                                   { "SDL_AUDIODRIVER", "dummy" },
                                   { "LSAN_OPTIONS", "detect_leaks=0" } },
                                 { "SDL_VIDEODRIVER", "TARNWICK_DATA", "APPDATA" }, output.path() ) );
    // A function rather than a string, so that the output and the log are read at the moment a
    // check fails and show the latest state.
    const auto describe = [&]() {
        return "launcher output: " + launcher.standardError() +
               " log: " + readTextFile( home.file( ".tarnwick/tarnwick.log" ) );
    };

    std::string problem;
    const std::optional<uint64_t> found = waitForWindow( server.display(), WINDOW_TITLE, WINDOW_LIMIT, problem );
    ASSERT_TRUE( found ) << problem << "; " << describe();
    const uint64_t window = *found;

    // The window is black until the menu is drawn; the menu picture covers all of it.
    double lit = 0;
    // The last measured fraction is kept outside the wait so that a timeout can report how far the
    // drawing got.
    const bool isDrawn = waitUntil(
        [&]() {
            const std::optional<Image> shot = takeWindowScreenshot( server.display(), window, TOOL_LIMIT );
            // A screenshot that could not be taken counts as black and is simply tried again until
            // the limit.
            lit = shot ? litFraction( *shot ) : 0;
            return lit > 0.95;
        },
        WINDOW_LIMIT );
    EXPECT_TRUE( isDrawn ) << lit << " of the window is lit; " << describe();
    // Checked before the close request, so that a program that ended by itself is not mistaken for
    // one that closed when asked.
    EXPECT_FALSE( launcher.hasExited() ) << describe();

    ASSERT_TRUE( requestWindowClose( server.display(), window ) );
    EXPECT_EQ( launcher.waitForExit( WINDOW_LIMIT ), 0 ) << describe();
    // Read after the exit, so errors logged during shutdown count too.
    EXPECT_EQ( readTextFile( home.file( ".tarnwick/tarnwick.log" ) ).find( "[ERROR]" ), std::string::npos )
        << describe();
}
} // namespace
