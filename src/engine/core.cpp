#include "engine/core.h"

#include <stdexcept>
#include <string>

#include <SDL.h>

#include "engine/check.h"
#include "engine/localevent.h"
#include "engine/logging.h"

uint32_t getSdlFlag( CoreModule module )
{
    switch ( module ) {
    case CoreModule::AUDIO:
        return SDL_INIT_AUDIO;
    case CoreModule::VIDEO:
        return SDL_INIT_VIDEO;
    case CoreModule::GAME_CONTROLLER:
        return SDL_INIT_GAMECONTROLLER;
    }

    ENGINE_CHECK( false && "unknown core module" );
    return 0;
}

namespace
{
uint32_t getSdlFlags( const std::set<CoreModule>& modules )
{
    uint32_t flags = 0;
    for ( const CoreModule module : modules ) {
        flags |= getSdlFlag( module );
    }
    return flags;
}
} // namespace

bool initCoreInternally( const std::set<CoreModule>& modules )
{
    if ( SDL_Init( getSdlFlags( modules ) ) < 0 ) {
        logError( "`anonymous-namespace'::initCoreInternally", SDL_GetError() );
        return false;
    }

    // FIXME: the audio device opens here once the audio layer exists.

    EventProcessing::EventEngine& eventEngine = EventProcessing::EventEngine::instance();
    if ( modules.count( CoreModule::GAME_CONTROLLER ) > 0 ) {
        eventEngine.initController();
    }
    eventEngine.setEventProcessingStates();
    eventEngine.initTouchpad();

    return true;
}

bool isModuleInitialized( CoreModule module )
{
    const uint32_t flag = getSdlFlag( module );
    return flag != 0 && SDL_WasInit( flag ) == flag;
}

void deinitCoreInternally()
{
    if ( isModuleInitialized( CoreModule::GAME_CONTROLLER ) ) {
        EventProcessing::EventEngine::instance().closeController();
    }

    // FIXME: the audio device closes here once the audio layer exists.

    SDL_Quit();
}

CoreInitializer::CoreInitializer( std::set<CoreModule> modules ) : _modules( std::move( modules ) )
{
    if ( !initCoreInternally( _modules ) ) {
        // The destructor does not run for a guard that failed to construct.
        deinitCoreInternally();
        throw std::logic_error( "Core module initialization failed." );
    }
}

CoreInitializer::~CoreInitializer()
{
    deinitCoreInternally();
}
