/*
 * Starts and stops SDL around a whole test program. SetUp chooses the video driver, redirects
 * HOME, opens the log, starts SDL and then runs the caller's hook; TearDown runs the other hook
 * before it releases the display and quits.
 */
#include "support/sdl_test_environment.h"

#include <cstdlib>
#include <utility>

#include "engine/logging.h"
#include "engine/screen.h"
#if defined( _WIN32 )
// Completes the forward-declared type, which the unique_ptr member needs for its destructor.
class XvfbServer
{};
#else
#include "support/xvfb_server.h"
#endif

SdlTestEnvironment::SdlTestEnvironment( Options options ) : _options( std::move( options ) ) {}

SdlTestEnvironment::~SdlTestEnvironment() = default;

void SdlTestEnvironment::SetUp()
{
    if ( _options.video == Video::XVFB ) {
#if defined( _WIN32 )
        FAIL() << "Real windows under Xvfb are tested in the Linux build only";
#else
        _server = std::make_unique<XvfbServer>();
        ASSERT_TRUE( _server->start( 1280, 1024 ) ) << _server->log();
        // SDL reads these variables when its video starts, so they must be set before SDL_Init.
        setenv( "DISPLAY", _server->display().c_str(), 1 );
        setenv( "SDL_VIDEODRIVER", "x11", 1 );
#endif
    } else {
        setenv( "SDL_VIDEODRIVER", "dummy", 1 );
    }

    // logText reads the log below _home, so HOME has to point there before the log is opened.
    setenv( "HOME", _home.path().c_str(), 1 );
    openLogFile();
    ASSERT_EQ( SDL_Init( _options.sdlFlags ), 0 ) << SDL_GetError();

    if ( _options.afterStart ) {
        _options.afterStart();
    }
}

void SdlTestEnvironment::TearDown()
{
    if ( _options.beforeQuit ) {
        _options.beforeQuit();
    }
    Display::instance().release();
    SDL_Quit();
}

std::string SdlTestEnvironment::logText() const
{
    return readTextLines( _home.file( ".tarnwick/tarnwick.log" ) );
}

SdlTestEnvironment* addSdlTestEnvironment( SdlTestEnvironment::Options options )
{
    auto* environment = new SdlTestEnvironment( std::move( options ) );
    testing::AddGlobalTestEnvironment( environment );
    return environment;
}
