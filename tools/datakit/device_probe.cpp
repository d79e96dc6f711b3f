/*
 * Opens the display and the audio device for a moment and reports what came up, or why not, as an
 * outcome with a description. Each probe holds its SDL subsystem in a scoped object, so every
 * return path shuts it down again. The checks run from the subsystem to the device, and the first
 * one that fails ends the probe.
 */
#include "datakit/device_probe.h"

#include <memory>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio.h"
#include "engine/display_reach.h"
#include "engine/handles.h"

namespace
{
// One SDL subsystem for the length of a probe.
class Subsystem
{
public:
    explicit Subsystem( uint32_t flag ) : _flag( flag ), _isStarted( SDL_InitSubSystem( flag ) == 0 ) {}
    Subsystem( const Subsystem& ) = delete;
    Subsystem& operator=( const Subsystem& ) = delete;
    // Only a successful start is undone: SDL counts the starts of a subsystem, so an unmatched
    // quit could take it from another user.
    ~Subsystem()
    {
        if ( _isStarted ) {
            SDL_QuitSubSystem( _flag );
        }
    }

    bool isStarted() const { return _isStarted; }

private:
    uint32_t _flag;
    bool _isStarted;
};

// Must be called right after the SDL call that failed, since a later one may replace the error
// text. The text is copied into the result before the caller's locals are destroyed.
datakit::DeviceProbe failed( const std::string& what )
{
    return { datakit::DeviceProbe::Outcome::FAILED, what + SDL_GetError() };
}
} // namespace

namespace datakit
{
DeviceProbe probeDisplay()
{
    const Subsystem video( SDL_INIT_VIDEO );
    if ( !video.isStarted() ) {
        return failed( "SDL's video does not start: " );
    }

    const std::string driver = SDL_GetCurrentVideoDriver();
    const std::string problem = describeUnreachableDisplay();
    if ( !problem.empty() ) {
        return { DeviceProbe::Outcome::FAILED, problem };
    }
    // Reached only when the check above found no problem, so a windowless driver that it reports
    // counts as FAILED, not as NOT_TRIED.
    if ( isWindowlessVideoDriver( driver ) ) {
        return { DeviceProbe::Outcome::NOT_TRIED,
                 "SDL_VIDEODRIVER asks for the \"" + driver + "\" video driver, which shows no window" };
    }

    const WindowPtr window( SDL_CreateWindow( "tarnwick doctor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 800,
                                              600, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE ) );
    if ( !window ) {
        return failed( "video driver \"" + driver + "\": no window can be made: " );
    }
    // Locals are destroyed in reverse order: the renderer goes first, then its window, then the
    // video subsystem both depend on.
    const RendererPtr renderer( SDL_CreateRenderer( window.get(), -1, SDL_RENDERER_ACCELERATED ) );
    if ( !renderer ) {
        return failed( "video driver \"" + driver + "\": a window opens, but no accelerated renderer: " );
    }
    SDL_RendererInfo info;
    const std::string rendererName = SDL_GetRendererInfo( renderer.get(), &info ) == 0 ? info.name : "unknown";
    return { DeviceProbe::Outcome::OPENED,
             "video driver \"" + driver + "\", a window with the \"" + rendererName + "\" renderer" };
}

DeviceProbe probeAudioDevice()
{
    const Subsystem audio( SDL_INIT_AUDIO );
    if ( !audio.isStarted() ) {
        return failed( "SDL's audio does not start: " );
    }

    Audio::Init();
    if ( !Audio::isInitialized() ) {
        return failed( "no audio device opens: " );
    }
    int frequency = 0;
    uint16_t format = 0;
    int channels = 0;
    // Asks the mixer for the values the device really opened with, which may differ from those
    // requested.
    Mix_QuerySpec( &frequency, &format, &channels );
    const char* driver = SDL_GetCurrentAudioDriver();
    const std::string description = "audio driver \"" + std::string( driver != nullptr ? driver : "unknown" ) + "\", " +
                                    std::to_string( frequency ) + " Hz, " + std::to_string( channels ) + " channels";
    // The description is built before this, while the driver and the device are still open to be
    // asked.
    Audio::Quit();
    return { DeviceProbe::Outcome::OPENED, description };
}
} // namespace datakit
