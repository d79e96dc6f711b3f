#include "support/sample_data.h"

#include <cstdlib>
#include <filesystem>

#include <SDL.h>

#include "engine/logging.h"
#include "engine/screen.h"
#include "tarnwick/game/game_assets.h"

#include "datakit/sample_set.h"
#include "support/temp_directory.h"

namespace
{
// The build writes the sample set once (the sample_data target, on which every test depends), so that a test
// program reads that one instead of spending seconds writing its own; a test program run outside its build tree
// writes its own copy.
bool isBuiltSampleSetPresent()
{
    std::error_code error;
    return std::filesystem::is_regular_file( TARNWICK_BUILD_DIR "/sample/data/valdmoor.q7r", error ) &&
           std::filesystem::is_regular_file( TARNWICK_BUILD_DIR "/sample/data/music.q7r", error );
}
} // namespace

std::string sampleDataDirectory( std::string& error )
{
    if ( isBuiltSampleSetPresent() ) {
        return TARNWICK_BUILD_DIR "/sample";
    }

    static const TempDirectory directory;
    static std::string writeError;
    static const bool isWritten = datakit::writeSampleSet( directory.path(), writeError );

    if ( !isWritten ) {
        error = writeError;
        return {};
    }
    return directory.path();
}

void SampleDataEnvironment::SetUp()
{
    std::string error;
    const std::string dataDirectory = sampleDataDirectory( error );
    ASSERT_FALSE( dataDirectory.empty() ) << error;

    setenv( "HOME", _home.path().c_str(), 1 );
    setenv( "TARNWICK_DATA", dataDirectory.c_str(), 1 );
    setenv( "SDL_VIDEODRIVER", "dummy", 1 );
    openLogFile();
    ASSERT_EQ( SDL_Init( SDL_INIT_VIDEO ), 0 ) << SDL_GetError();
    ASSERT_TRUE( tarnwick::openArchives() );
}

void SampleDataEnvironment::TearDown()
{
    Display::instance().release();
    SDL_Quit();
}

std::string SampleDataEnvironment::logText() const
{
    return readTextLines( _home.file( ".tarnwick/tarnwick.log" ) );
}
