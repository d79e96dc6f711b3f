// The Windows program started as a child process that inherits HOME and TARNWICK_DATA from its parent, as a
// player's program inherits them from the desktop or a shortcut. A folder name in the ANSI code page (the test runs
// under 1252 and under 1251) is found; a name with a letter that the code page cannot hold is not used, and the
// program says so, naming the variable and what it uses instead. A folder with the look-alike name that a best-fit
// conversion would give ("Spiele A" for the Greek capital alpha) must never be taken for it.

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "support/temp_directory.h"

namespace
{
namespace fs = std::filesystem;

// A name that the ANSI code page holds: "Spiele Ä" under 1252, "Игры" (games) under 1251.
std::wstring heldName()
{
    return GetACP() == 1251 ? L"\u0418\u0433\u0440\u044B" : L"Spiele \u00C4";
}

// "Spiele" and the Greek capital alpha, which neither 1252 nor 1251 holds; best fit makes it a Latin A.
const wchar_t* const UNHELD_NAME = L"Spiele \u0391";
const wchar_t* const LOOK_ALIKE_NAME = L"Spiele A";

// The text of a path as the program writes it, in the ANSI code page.
std::string toLocal( const fs::path& path )
{
    const std::wstring& wide = path.native();
    const int size =
        WideCharToMultiByte( CP_ACP, 0, wide.data(), static_cast<int>( wide.size() ), nullptr, 0, nullptr, nullptr );
    std::string text( static_cast<size_t>( size > 0 ? size : 0 ), '\0' );
    WideCharToMultiByte( CP_ACP, 0, wide.data(), static_cast<int>( wide.size() ), text.data(), size, nullptr, nullptr );
    return text;
}

std::string readFile( const fs::path& path )
{
    std::ifstream stream( path, std::ios::binary );
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// A data folder as the program looks for it: the archives in its "data" folder. The archive here is damaged, so
// that the program names it when it finds it, and ends.
void makeDataFolder( const fs::path& folder )
{
    std::error_code error;
    fs::create_directories( folder / L"data", error );
    ASSERT_FALSE( error ) << error.message();
    std::ofstream( folder / L"data" / L"valdmoor.q7r", std::ios::binary ) << "not a game archive";
}

struct ChildResult
{
    bool hasEnded{ false };
    DWORD exitCode{ 0 };
    std::string errorOutput;
};

// The program beside this test program, started with this process's environment as it is now, its standard output
// and error in files of the folder.
ChildResult runGameProgram( const fs::path& outputFolder )
{
    wchar_t self[MAX_PATH] = {};
    const DWORD selfLength = GetModuleFileNameW( nullptr, self, MAX_PATH );
    const fs::path program = fs::path( std::wstring( self, selfLength ) ).parent_path() / L"tarnwick.exe";

    SECURITY_ATTRIBUTES inheritable{ sizeof( SECURITY_ATTRIBUTES ), nullptr, TRUE };
    const fs::path errorPath = outputFolder / L"stderr.txt";
    const fs::path outputPath = outputFolder / L"stdout.txt";
    HANDLE errorFile = CreateFileW( errorPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr );
    HANDLE outputFile = CreateFileW( outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr );

    ChildResult result;
    if ( errorFile != INVALID_HANDLE_VALUE && outputFile != INVALID_HANDLE_VALUE ) {
        STARTUPINFOW startup{};
        startup.cb = sizeof( startup );
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle( STD_INPUT_HANDLE );
        startup.hStdOutput = outputFile;
        startup.hStdError = errorFile;
        std::wstring commandLine = L"\"" + program.native() + L"\"";
        PROCESS_INFORMATION process{};
        // No environment block of its own: the child inherits this process's.
        if ( CreateProcessW( program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                             &process ) ) {
            result.hasEnded = WaitForSingleObject( process.hProcess, 120000 ) == WAIT_OBJECT_0;
            if ( !result.hasEnded ) {
                TerminateProcess( process.hProcess, 1 );
                WaitForSingleObject( process.hProcess, 10000 );
            }
            GetExitCodeProcess( process.hProcess, &result.exitCode );
            CloseHandle( process.hThread );
            CloseHandle( process.hProcess );
        }
    }
    if ( errorFile != INVALID_HANDLE_VALUE ) {
        CloseHandle( errorFile );
    }
    if ( outputFile != INVALID_HANDLE_VALUE ) {
        CloseHandle( outputFile );
    }
    result.errorOutput = readFile( errorPath );
    return result;
}

void setVariable( const wchar_t* name, const std::wstring& value )
{
    ASSERT_TRUE( SetEnvironmentVariableW( name, value.c_str() ) ) << GetLastError();
}

TEST( InheritedEnvironment, FoldersAreFoundOrTheRefusalIsReported )
{
    struct Case
    {
        const char* what;
        bool isHomeHeld;
        bool isDataHeld;
    };
    const Case cases[] = {
        { "both names held by the code page", true, true },
        { "HOME cannot be held", false, true },
        { "TARNWICK_DATA cannot be held", true, false },
        { "neither can be held", false, false },
    };
    const std::string homeRefusal =
        "The environment variable HOME names a folder whose name this system's code page cannot hold";
    const std::string dataRefusal =
        "The environment variable TARNWICK_DATA names a folder whose name this system's code page cannot hold";

    setVariable( L"SDL_VIDEODRIVER", L"dummy" );
    setVariable( L"SDL_AUDIODRIVER", L"dummy" );
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.what );
        const TempDirectory root;
        ASSERT_FALSE( root.path().empty() );
        const fs::path base( root.path() );

        const fs::path home = base / ( L"home " + ( test.isHomeHeld ? heldName() : std::wstring( UNHELD_NAME ) ) );
        const fs::path data = base / ( L"data " + ( test.isDataHeld ? heldName() : std::wstring( UNHELD_NAME ) ) );
        const fs::path lookAlikeHome = base / ( std::wstring( L"home " ) + LOOK_ALIKE_NAME );
        const fs::path lookAlikeData = base / ( std::wstring( L"data " ) + LOOK_ALIKE_NAME );
        const fs::path appData = base / L"appdata";
        std::error_code error;
        for ( const fs::path& folder : { home, lookAlikeHome, appData } ) {
            fs::create_directories( folder, error );
            ASSERT_FALSE( error ) << error.message();
        }
        makeDataFolder( data );
        makeDataFolder( lookAlikeData );

        setVariable( L"HOME", home.native() );
        setVariable( L"TARNWICK_DATA", data.native() );
        setVariable( L"APPDATA", appData.native() );

        const ChildResult result = runGameProgram( base );
        ASSERT_TRUE( result.hasEnded );
        const std::string& output = result.errorOutput;
        // The damaged or missing archive ends the program.
        EXPECT_EQ( result.exitCode, 1u ) << output;
        EXPECT_EQ( output.find( toLocal( lookAlikeData ) ), std::string::npos ) << output;
        EXPECT_FALSE( fs::exists( lookAlikeHome / L".tarnwick" ) );

        if ( test.isDataHeld ) {
            EXPECT_NE(
                output.find( "The game archive " + toLocal( data / L"data" / L"valdmoor.q7r" ) + " cannot be read" ),
                std::string::npos )
                << output;
            EXPECT_EQ( output.find( dataRefusal ), std::string::npos ) << output;
        } else {
            EXPECT_NE( output.find( dataRefusal ), std::string::npos ) << output;
            EXPECT_NE( output.find( "The game archives valdmoor.q7r and music.q7r were not found" ), std::string::npos )
                << output;
        }

        const fs::path settings = test.isHomeHeld ? home / L".tarnwick" : appData / L"tarnwick";
        EXPECT_TRUE( fs::exists( settings / L"tarnwick.cfg" ) ) << toLocal( settings );
        if ( test.isHomeHeld ) {
            EXPECT_FALSE( fs::exists( appData / L"tarnwick" ) );
            EXPECT_EQ( output.find( homeRefusal ), std::string::npos ) << output;
        } else {
            const std::string line =
                homeRefusal + ", so it is not used: the settings folder is " + toLocal( settings ) + " instead.";
            EXPECT_NE( output.find( line ), std::string::npos ) << output;
            // The log in the folder used instead tells it too.
            EXPECT_NE( readFile( settings / L"tarnwick.log" ).find( line ), std::string::npos );
        }
    }
    for ( const wchar_t* name : { L"HOME", L"TARNWICK_DATA", L"APPDATA" } ) {
        SetEnvironmentVariableW( name, nullptr );
    }
}
} // namespace
