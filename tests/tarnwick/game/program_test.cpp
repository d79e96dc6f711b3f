#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/archive_builder.h"
#include "support/file_bytes.h"
#include "support/gzip_bytes.h"
#include "support/process.h"
#include "support/temp_directory.h"
#include "support/text_lines.h"

namespace
{
using namespace std::chrono_literals;

const char* const BANNER = "tarnwick engine, version: " TARNWICK_EXPECTED_VERSION;

// The smallest data set the program starts on: two archives with one entry each.
void writeGameData( const TempDirectory& home )
{
    const std::string dataDirectory = home.file( ".tarnwick/data" );
    std::filesystem::create_directories( dataDirectory );
    writeFileBytes( dataDirectory + "/valdmoor.q7r",
                    ArchiveBuilder().addEntry( "sound.miscellaneous.button.q7d", gzipBytes( { 1, 0 } ) ).build() );
    writeFileBytes( dataDirectory + "/music.q7r",
                    ArchiveBuilder().addEntry( "sound.main_menu.q7d", gzipBytes( { 1, 0 } ) ).build() );
}

struct RunResult
{
    std::optional<int> status;
    std::string standardError;
};

// Runs the program with HOME in `home` on SDL's dummy drivers. A program that keeps running its main loop
// is asked to end with SIGTERM, which SDL turns into a quit event once it has installed its handler;
// before that the signal would kill the process, so the test waits for the handler on a slow machine.
// Variables named in `removed` are taken out of the child's environment, the defaults above included.
// A program that must end by itself (a failed start) gets no signal: it is waited for, however slow the machine.
enum class Ending
{
    ASKED_WITH_SIGTERM,
    BY_ITSELF
};

RunResult runProgram( const TempDirectory& home, const std::map<std::string, std::string>& extraEnvironment = {},
                      const std::vector<std::string>& removed = {}, const Ending ending = Ending::ASKED_WITH_SIGTERM )
{
    std::map<std::string, std::string> environment{ { "HOME", home.path() },
                                                    { "SDL_VIDEODRIVER", "dummy" },
                                                    { "SDL_AUDIODRIVER", "dummy" } };
    for ( const auto& [name, value] : extraEnvironment ) {
        environment[name] = value;
    }
    std::vector<std::string> removedNames{ "TARNWICK_DATA", "APPDATA" };
    if ( extraEnvironment.count( "DISPLAY" ) == 0 ) {
        removedNames.push_back( "DISPLAY" );
    }
    for ( const std::string& name : removed ) {
        environment.erase( name );
        removedNames.push_back( name );
    }

    const TempDirectory output;
    ChildProcess process;
    EXPECT_TRUE( process.start( TARNWICK_BINARY, {}, environment, removedNames, output.path() ) );

    if ( ending == Ending::BY_ITSELF ) {
        const std::optional<int> status = process.waitForExit( 300s );
        EXPECT_TRUE( process.hasExited() );
        return { status, process.standardError() };
    }

    waitUntil(
        [&process]() {
            return process.waitForExit( 0ms ).has_value() || process.hasExited() || process.catchesSignal( SIGTERM );
        },
        60s );
    std::optional<int> status = process.waitForExit( 1s );
    if ( !process.hasExited() ) {
        process.sendSignal( SIGTERM );
        status = process.waitForExit( 60s );
    }
    EXPECT_TRUE( process.hasExited() );
    return { status, process.standardError() };
}
} // namespace

TEST( Program, FirstRunWritesDefaultConfigurationAndLogStartingWithBanner )
{
    const TempDirectory home;
    writeGameData( home );
    const RunResult result = runProgram( home );
    EXPECT_EQ( result.status, 0 ) << result.standardError;
    EXPECT_EQ( result.standardError.find( "will not be saved" ), std::string::npos ) << result.standardError;

    const std::vector<std::string> lines = splitLines( readTextFile( home.file( ".tarnwick/tarnwick.log" ) ) );
    ASSERT_FALSE( lines.empty() );
    EXPECT_EQ( lines.front(), BANNER );

    // Written before the display exists, so the resolution reads 0x0:0x0.
    const std::string configuration = readTextFile( home.file( ".tarnwick/tarnwick.cfg" ) );
    EXPECT_EQ(
        configuration.rfind( "# tarnwick configuration file (saved by version " TARNWICK_EXPECTED_VERSION ")\n", 0 ),
        0u )
        << configuration;
    EXPECT_NE( configuration.find( "\nresolution = 0x0:0x0\n" ), std::string::npos ) << configuration;
    EXPECT_NE( configuration.find( "\nfirst time game run = on\n" ), std::string::npos ) << configuration;
}

TEST( Program, ExistingConfigurationIsReadWhereverItIsFoundAndNotRewritten )
{
    struct Case
    {
        const char* where;
        bool inDataDirectory;
    };
    const Case cases[] = { { "in the configuration directory", false }, { "in TARNWICK_DATA only", true } };

    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.where );
        const TempDirectory home;
        const TempDirectory data;
        writeGameData( home );
        const std::string userText = "# the user's own settings\nsound volume = 2\n";
        const std::string path =
            testCase.inDataDirectory ? data.file( "tarnwick.cfg" ) : home.file( ".tarnwick/tarnwick.cfg" );
        writeTextFile( path, userText );

        EXPECT_EQ( runProgram( home, { { "TARNWICK_DATA", data.path() } } ).status, 0 );

        EXPECT_EQ( readTextFile( path ), userText );
        if ( testCase.inDataDirectory ) {
            // Found and read there: no default file is written.
            EXPECT_FALSE( std::filesystem::exists( home.file( ".tarnwick/tarnwick.cfg" ) ) );
        }
    }
}

TEST( Program, MissingGameDataEndsWithStatusOneAndSaysWhere )
{
    const TempDirectory home;
    const RunResult result = runProgram( home, {}, {}, Ending::BY_ITSELF );
    EXPECT_EQ( result.status, 1 );

    // The message names the archives and every "data" folder searched, the program's own and the user's.
    const std::string expected = "The game archives valdmoor.q7r and music.q7r were not found. Searched: ";
    const std::string programData = std::filesystem::path( TARNWICK_BINARY ).parent_path().string() + "/data";
    for ( const std::string& part : { expected, home.file( ".tarnwick/data" ), programData } ) {
        EXPECT_NE( result.standardError.find( part ), std::string::npos ) << result.standardError;
    }

    // The dummy video driver has no window, so the display's own errors may come first; the last line says why.
    const std::vector<std::string> lines = splitLines( readTextFile( home.file( ".tarnwick/tarnwick.log" ) ) );
    ASSERT_GE( lines.size(), 2u );
    EXPECT_EQ( lines.front(), BANNER );
    EXPECT_TRUE(
        std::regex_match( lines.back(), std::regex( R"(.{19}: \[ERROR\]\tSDL_main:  The game archives .*)" ) ) )
        << lines.back();
    EXPECT_NE( lines.back().find( expected ), std::string::npos );
}

TEST( Program, TwoRunsAppendToTheLog )
{
    const TempDirectory home;
    writeGameData( home );
    EXPECT_EQ( runProgram( home ).status, 0 );
    const size_t firstRunLines = splitLines( readTextFile( home.file( ".tarnwick/tarnwick.log" ) ) ).size();
    EXPECT_EQ( runProgram( home ).status, 0 );

    const std::vector<std::string> lines = splitLines( readTextFile( home.file( ".tarnwick/tarnwick.log" ) ) );
    ASSERT_GT( lines.size(), firstRunLines );
    EXPECT_EQ( lines.front(), BANNER );
    EXPECT_EQ( lines[firstRunLines], BANNER );
}

TEST( Program, PlatformThatCannotStartEndsWithStatusOneAndTwoErrors )
{
    const TempDirectory home;
    const RunResult result = runProgram( home, { { "SDL_VIDEODRIVER", "no-such-driver" } }, {}, Ending::BY_ITSELF );
    EXPECT_EQ( result.status, 1 );

    const std::vector<std::string> lines = splitLines( readTextFile( home.file( ".tarnwick/tarnwick.log" ) ) );
    ASSERT_EQ( lines.size(), 3u ) << readTextFile( home.file( ".tarnwick/tarnwick.log" ) );
    EXPECT_EQ( lines[0], BANNER );
    EXPECT_TRUE( std::regex_match(
        lines[1], std::regex( R"(.{19}: \[ERROR\]\t`anonymous-namespace'::initCoreInternally:  .+)" ) ) )
        << lines[1];
    EXPECT_TRUE( std::regex_match( lines[2],
                                   std::regex( R"(.{19}: \[ERROR\]\tSDL_main:  Exception 'Core module )"
                                               R"(initialization failed\.' occurred during application runtime\.)" ) ) )
        << lines[2];
}

TEST( Program, UnreachableDisplayEndsWithStatusOneAndSaysWhich )
{
    // No X server answers on this display and no video driver is asked for: SDL falls back to one without windows.
    const TempDirectory home;
    writeGameData( home );
    const RunResult result =
        runProgram( home, { { "DISPLAY", ":4321" } }, { "SDL_VIDEODRIVER", "WAYLAND_DISPLAY" }, Ending::BY_ITSELF );
    EXPECT_EQ( result.status, 1 ) << result.standardError;

    const std::string expected = "No display could be reached (DISPLAY is \":4321\")";
    EXPECT_NE( result.standardError.find( expected ), std::string::npos ) << result.standardError;

    const std::vector<std::string> lines = splitLines( readTextFile( home.file( ".tarnwick/tarnwick.log" ) ) );
    ASSERT_EQ( lines.size(), 2u ) << readTextFile( home.file( ".tarnwick/tarnwick.log" ) );
    EXPECT_EQ( lines[0], BANNER );
    EXPECT_TRUE(
        std::regex_match( lines[1], std::regex( R"(.{19}: \[ERROR\]\tSDL_main:  No display could be reached .*)" ) ) )
        << lines[1];
    EXPECT_NE( lines[1].find( expected ), std::string::npos ) << lines[1];
    EXPECT_NE( result.standardError.find( lines[1].substr( lines[1].find( "No display" ) ) ), std::string::npos );
}

TEST( Program, BlockedSettingsFolderIsReportedOnStandardErrorAndTheGameStillRuns )
{
    struct Case
    {
        const char* rule;
        bool readOnlyFolder;
    };
    // A file where the folder should be, and a folder whose log cannot be opened.
    const Case cases[] = { { "a file named .tarnwick", false }, { "a read-only .tarnwick", true } };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.rule );
        const TempDirectory home;
        const TempDirectory data;
        writeGameData( data );
        const std::string folder = home.file( ".tarnwick" );
        if ( testCase.readOnlyFolder ) {
            std::filesystem::create_directories( folder );
            std::filesystem::permissions( folder,
                                          std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec );
            if ( std::ofstream( folder + "/probe" ).is_open() ) {
                // A user for whom permissions are not enforced (root) can write there anyway.
                std::cout << "skipped: " << testCase.rule << ": file permissions are not enforced for this user\n";
                continue;
            }
        } else {
            writeTextFile( folder, "not a folder" );
        }

        const RunResult result = runProgram( home, { { "TARNWICK_DATA", data.file( ".tarnwick" ) } } );
        std::filesystem::permissions( folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add );
        EXPECT_EQ( result.status, 0 ) << result.standardError;
        const std::string expected =
            "The settings folder " + folder +
            " cannot be created or written to: settings, hotkeys and the log will not be saved.\n";
        EXPECT_NE( result.standardError.find( expected ), std::string::npos ) << result.standardError;
    }
}
