#pragma once

#include <cstdint>
#include <set>

// Platform-layer subsystems; each is one SDL subsystem.
enum class CoreModule : int
{
    AUDIO = 0,
    VIDEO = 1,
    GAME_CONTROLLER = 2
};

// Starts SDL for the modules; false (with an ERROR line) when SDL cannot start.
bool initCoreInternally( const std::set<CoreModule>& modules );
bool isModuleInitialized( CoreModule module );
void deinitCoreInternally();

uint32_t getSdlFlag( CoreModule module );

// Scope guard of the platform layer.
class CoreInitializer
{
public:
    // Throws std::logic_error("Core module initialization failed.") when SDL cannot start.
    explicit CoreInitializer( std::set<CoreModule> modules );
    CoreInitializer( const CoreInitializer& ) = delete;
    CoreInitializer& operator=( const CoreInitializer& ) = delete;
    ~CoreInitializer();

private:
    std::set<CoreModule> _modules;
};
