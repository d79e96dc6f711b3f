#include "engine/core.h"

#include <stdexcept>
#include <string>

#include <SDL.h>

#include "engine/audio.h"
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
    const uint32_t flags = getSdlFlags( modules );
    if ( SDL_Init( flags ) < 0 ) {
        const std::string error = SDL_GetError();
        logError( "`anonymous-namespace'::initCoreInternally", error );

        // A machine whose sound system cannot start still runs everything else, silently: the audio layer
        // reports the missing subsystem and stays closed. A platform that fails without the audio as well
        // (a video failure, which SDL meets first) cannot run.
        const uint32_t flagsWithoutAudio = flags & ~getSdlFlag( CoreModule::AUDIO );
        if ( flagsWithoutAudio == flags ) {
            return false;
        }
        if ( SDL_Init( flagsWithoutAudio ) < 0 ) {
            if ( error != SDL_GetError() ) {
                logError( "`anonymous-namespace'::initCoreInternally", SDL_GetError() );
            }
            return false;
        }
    }

    if ( modules.count( CoreModule::AUDIO ) > 0 ) {
        Audio::Init();
    }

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

    if ( isModuleInitialized( CoreModule::AUDIO ) ) {
        // Audio::Quit takes the audio lock itself and does nothing for a closed device.
        Audio::Quit();
    }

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
