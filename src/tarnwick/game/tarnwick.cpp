// The program's entry point: start-up in a fixed order, the main loop, shutdown in reverse.

#include <exception>
#include <string>

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include "engine/core.h"
#include "engine/logging.h"
#include "engine/system.h"
#include "tarnwick/game/version.h"

namespace
{
const char* const APPLICATION_NAME = "tarnwick";

std::string getCaption()
{
    return "tarnwick engine, version: " + getVersion();
}

int runApplication( int /* argc */, char** /* argv */ )
{
    createDirectories( getConfigDirectory( APPLICATION_NAME ) );

    openLogFile();
    logPlainLine( getCaption() );

    const CoreInitializer coreInitializer( { CoreModule::AUDIO, CoreModule::VIDEO } );

    return 0;
}
} // namespace

int main( int argc, char** argv )
{
    SDL_SetMainReady();

    try {
        return runApplication( argc, argv );
    } catch ( const std::exception& ex ) {
        logError( "SDL_main", std::string( "Exception '" ) + ex.what() + "' occurred during application runtime." );
    } catch ( ... ) {
        logError( "SDL_main", "An unknown exception occurred during application runtime." );
    }

    return 1;
}
