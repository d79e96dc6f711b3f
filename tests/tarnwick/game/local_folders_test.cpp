// Data and settings folders whose names hold letters beyond ASCII, in the local code page: on Windows letters of
// the ANSI code page (the test runs under 1252 and under 1251), elsewhere UTF-8.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#if defined( _WIN32 )
#include <windows.h>
#endif

#include "engine/logging.h"
#include "engine/system.h"
#include "support/sample_data.h"
#include "support/temp_directory.h"
#include "tarnwick/game/game_assets.h"
#include "tarnwick/game/settings.h"

namespace
{
// A folder name in the local code page: "Spiele Ä" under 1252, "Игры" (games) under 1251, "Spiele Ä" in UTF-8
// elsewhere.
std::string localFolderName()
{
#if defined( _WIN32 )
    // Each case gives the raw bytes of one single-byte code page, so a byte string is right only
    // under its own case: \xC4 is "Ä" in 1252 but a different letter in 1251.
    switch ( GetACP() ) {
    case 1252:
        return "Spiele \xC4";
    case 1251:
        return "\xC8\xE3\xF0\xFB";
    default:
        // Under other code pages the name is plain ASCII, so the tests still run but no longer
        // exercise letters beyond ASCII.
        return "Spiele";
    }
#else
    return "Spiele \xC3\x84";
#endif
}

// A unique_ptr does not call its deleter for a null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser
{
    void operator()( std::FILE* file ) const { std::fclose( file ); }
};

// Files are opened by their local-code-page names, as the engine opens them.
bool copyFile( const std::string& from, const std::string& to )
{
    // An empty source counts as a failed copy. The target is opened before that check, so a
    // failure can leave an empty file behind.
    const std::string bytes = readTextFile( from );
    const std::unique_ptr<std::FILE, FileCloser> file( std::fopen( to.c_str(), "wb" ) );
    return !bytes.empty() && file != nullptr &&
           std::fwrite( bytes.data(), 1, bytes.size(), file.get() ) == bytes.size();
}

// A file that cannot be opened gives an empty string, so the caller's search for text fails
// instead of crashing.
std::string readLocalFile( const std::string& path )
{
    const std::unique_ptr<std::FILE, FileCloser> file( std::fopen( path.c_str(), "rb" ) );
    std::string text;
    if ( file == nullptr ) {
        return text;
    }
    char buffer[4096];
    size_t count = 0;
    // Appends only the bytes just read, as the buffer has no terminator: 5000 bytes arrive as
    // 4096, then 904, then a count of 0 ends the loop.
    while ( ( count = std::fread( buffer, 1, sizeof( buffer ), file.get() ) ) > 0 ) {
        text.append( buffer, count );
    }
    return text;
}

// The whole program runs with HOME and TARNWICK_DATA in folders with such names: HOME/<name>/ holds the settings
// folder, TARNWICK_DATA is <name> data/ with the sample archives in its "data" folder.
class LocalFoldersEnvironment : public testing::Environment
{
public:
    // Runs once before the tests. A fatal failure here keeps googletest from running them, so they
    // can rely on both folders and the variables.
    void SetUp() override
    {
        std::string error;
        const std::string sample = sampleDataDirectory( error );
        ASSERT_FALSE( sample.empty() ) << error;

        home = concatPath( _root.path(), localFolderName() );
        data = concatPath( _root.path(), localFolderName() + " data" );
        ASSERT_TRUE( createDirectories( home ) );
        ASSERT_TRUE( createDirectories( concatPath( data, "data" ) ) );
        for ( const char* archive : { "valdmoor.q7r", "music.q7r" } ) {
            ASSERT_TRUE( copyFile( concatPath( concatPath( sample, "data" ), archive ),
                                   concatPath( concatPath( data, "data" ), archive ) ) );
        }

        // The last argument, 1, replaces an inherited value, which keeps the tests out of the
        // user's own folders.
        setenv( "HOME", home.c_str(), 1 );
        setenv( "TARNWICK_DATA", data.c_str(), 1 );
        // Must precede SDL_Init, which picks the video driver; the dummy one needs no display.
        setenv( "SDL_VIDEODRIVER", "dummy", 1 );
        ASSERT_EQ( SDL_Init( SDL_INIT_VIDEO ), 0 ) << SDL_GetError();
    }

    void TearDown() override { SDL_Quit(); }

    // Full paths in the local code page, empty until SetUp fills them; the tests build their
    // expected paths from these.
    std::string home;
    std::string data;

private:
    TempDirectory _root;
};

// Registered during static initialization, before the tests start. Googletest owns the object, so
// it must not be deleted through this pointer.
LocalFoldersEnvironment* environment =
    static_cast<LocalFoldersEnvironment*>( testing::AddGlobalTestEnvironment( new LocalFoldersEnvironment ) );
} // namespace

TEST( LocalFolders, TheSystemServicesSeeTheFolders )
{
    const std::string dataFolder = concatPath( environment->data, "data" );
    EXPECT_TRUE( isDirectory( environment->home ) );
    EXPECT_TRUE( isDirectory( dataFolder ) );

    std::vector<std::string> archives;
    listFilesBySuffix( dataFolder, ".q7r", archives );
    ASSERT_EQ( archives.size(), 2U );
    for ( const std::string& archive : archives ) {
        SCOPED_TRACE( archive );
        // The listing has to return full paths that begin with the folder's exact bytes, not bare
        // file names.
        EXPECT_EQ( archive.compare( 0, dataFolder.size(), dataFolder ), 0 );
        EXPECT_TRUE( isRegularFile( archive ) );
    }
}

TEST( LocalFolders, TheArchivesAreFoundAndOpened )
{
    const tarnwick::ArchivePaths paths = tarnwick::findArchivePaths();
    // The whole path is compared, so a letter changed by a conversion on the way from
    // TARNWICK_DATA fails here.
    EXPECT_EQ( paths.main, concatPath( concatPath( environment->data, "data" ), "valdmoor.q7r" ) );
    EXPECT_EQ( paths.music, concatPath( concatPath( environment->data, "data" ), "music.q7r" ) );

    std::string problem;
    EXPECT_TRUE( tarnwick::openArchives( &problem ) ) << problem;
    EXPECT_FALSE( tarnwick::getAudio( tarnwick::AudioId::BUTTON ).empty() );
}

TEST( LocalFolders, SettingsAreWrittenAndReadBack )
{
    const std::string settingsFolder = getConfigDirectory( "tarnwick" );
    EXPECT_EQ( settingsFolder, concatPath( environment->home, ".tarnwick" ) );
    // SetUp makes only the home folder, so the settings folder is created before saving into it.
    ASSERT_TRUE( createDirectories( settingsFolder ) );

    tarnwick::Settings& settings = tarnwick::Settings::instance();
    // Picks a volume that differs from the current one: 3 becomes 7, anything else becomes 3.
    const int32_t volume = settings.soundVolume() == 3 ? 7 : 3;
    settings.setSoundVolume( volume );
    ASSERT_TRUE( settings.save() );

    const std::string path = concatPath( settingsFolder, "tarnwick.cfg" );
    EXPECT_TRUE( isRegularFile( path ) );
    // Changes the value in memory after saving, so the final check passes only if load restores
    // it: with 7 saved, memory holds 3 until the file is read.
    settings.setSoundVolume( volume == 3 ? 7 : 3 );
    ASSERT_TRUE( settings.load( path ) );
    EXPECT_EQ( settings.soundVolume(), volume );
}

TEST( LocalFolders, TheLogIsWritten )
{
    ASSERT_TRUE( openLogFile() );
    logError( "LocalFolders", "a line in the settings folder" );

    const std::string log = readLocalFile( concatPath( concatPath( environment->home, ".tarnwick" ), "tarnwick.log" ) );
    // The search skips whatever precedes the source name on the line, and tolerates other lines in
    // the log.
    EXPECT_NE( log.find( "LocalFolders:  a line in the settings folder" ), std::string::npos ) << log;
}
