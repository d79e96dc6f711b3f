// The program's entry point: start-up in a fixed order, the main menu, shutdown in reverse.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

// On Windows SDL's own entry point (WinMain of SDL2main) calls main with the arguments in UTF-8; elsewhere main is
// the process's entry point.
#if !defined( _WIN32 )
#define SDL_MAIN_HANDLED
#endif
#include <SDL.h>

#include "engine/core.h"
#include "engine/display_reach.h"
#include "engine/localevent.h"
#include "engine/logging.h"
#include "engine/resolutions.h"
#include "engine/screen.h"
#include "engine/system.h"
#include "tarnwick/audio/audio_manager.h"
#include "tarnwick/game/cursor.h"
#include "tarnwick/game/game_assets.h"
#include "tarnwick/game/game_hotkeys.h"
#include "tarnwick/game/game_language.h"
#include "tarnwick/game/game_mainmenu.h"
#include "tarnwick/game/settings.h"
#include "tarnwick/game/version.h"
#include "tarnwick/gui/ui_tool.h"

namespace
{
const char* const APPLICATION_NAME = "tarnwick";
const char* const CONFIGURATION_FILE_NAME = "tarnwick.cfg";
const char* const HOTKEY_FILE_NAME = "tarnwick.key";

std::string getCaption()
{
    return "tarnwick engine, version: " + getVersion();
}

void loadConfiguration()
{
    tarnwick::Settings& settings = tarnwick::Settings::instance();

    const std::string path = tarnwick::Settings::findFile( "", CONFIGURATION_FILE_NAME );
    if ( isRegularFile( path ) && settings.load( path ) ) {
        return;
    }

    // Without a writable configuration directory the game still plays, with the defaults.
    static_cast<void>( settings.save( CONFIGURATION_FILE_NAME ) );
    settings.setFullScreen( settings.isFullScreen() );
}

// Sets the display up from the settings and tears it down at exit.
class DisplayInitializer
{
public:
    DisplayInitializer()
    {
        Display& display = Display::instance();
        const ResolutionInfo resolution = tarnwick::Settings::instance().resolutionInfo();
        const Size screenSize{ resolution.screenWidth, resolution.screenHeight };
        if ( display.width() < 1 || display.height() < 1 || display.width() != resolution.gameWidth ||
             display.height() != resolution.gameHeight || display.screenSize() != screenSize ) {
            display.setResolution( resolution );
        }

        display.engine().setTitle( getCaption() );

        const int result = SDL_ShowCursor( SDL_DISABLE );
        if ( result < 0 ) {
            logError( "`anonymous-namespace'::DisplayInitializer::DisplayInitializer",
                      std::string( "Failed to hide system cursor. Error description: " ) + SDL_GetError() );
        }

        // Every render covers the whole frame while these hooks are installed, as the overlay needs.
        tarnwick::installSystemInfoHooks( display );

        _systemInfo = std::make_unique<tarnwick::SystemInfoRenderer>( display );
        tarnwick::SystemInfoHooks& hooks = tarnwick::systemInfoHooks();
        tarnwick::SystemInfoRenderer* systemInfo = _systemInfo.get();
        hooks.preRender = [systemInfo]() { systemInfo->redraw(); };
        hooks.postRender = [systemInfo]() { systemInfo->textRestorer().restore(); };

        display.cursor().setEmulationChangedCallback( &tarnwick::GameCursor::refresh );
    }

    DisplayInitializer( const DisplayInitializer& ) = delete;
    DisplayInitializer& operator=( const DisplayInitializer& ) = delete;

    ~DisplayInitializer()
    {
        tarnwick::SystemInfoHooks& hooks = tarnwick::systemInfoHooks();
        hooks.preRender = nullptr;
        hooks.postRender = nullptr;

        Display& display = Display::instance();
        tarnwick::removeSystemInfoHooks( display );
        display.release();
    }

private:
    // Destroyed after the display is released.
    std::unique_ptr<tarnwick::SystemInfoRenderer> _systemInfo;
};

// The main menu has pictures for three frame-buffer sizes only. A configured resolution that ends in another size
// (1280x720, say) gets the nearest offered resolution with one of those sizes, so that the player sees the menu
// rather than a black window; 800 x 600 is always offered.
void fitResolutionToMainMenu()
{
    Display& display = Display::instance();
    if ( Game::isMainMenuSize( display.width(), display.height() ) ) {
        return;
    }

    std::vector<ResolutionInfo> candidates;
    for ( const ResolutionInfo& resolution : display.engine().getAvailableResolutions() ) {
        if ( Game::isMainMenuSize( resolution.gameWidth, resolution.gameHeight ) ) {
            candidates.push_back( resolution );
        }
    }
    if ( candidates.empty() ) {
        candidates.emplace_back( Display::DEFAULT_WIDTH, Display::DEFAULT_HEIGHT );
    }

    const Size screenSize = display.screenSize();
    const ResolutionInfo current{ display.width(), display.height(), screenSize.width, screenSize.height };
    display.setResolution( getNearestResolution( current, candidates ) );
}

// Tells the player why the game cannot start: in the log, on standard error and, when a window can be shown,
// in a message box.
void reportMissingGameData( const std::string& problem )
{
    logError( "SDL_main", problem );
    std::fprintf( stderr, "%s\n", problem.c_str() );

    // Drivers without windows cannot show a message box (and the X11 fallback must not open one behind them).
    const char* driver = SDL_GetCurrentVideoDriver();
    if ( driver != nullptr && !isWindowlessVideoDriver( driver ) ) {
        SDL_ShowSimpleMessageBox( SDL_MESSAGEBOX_ERROR, "tarnwick", problem.c_str(), nullptr );
    }
}

// A player whose settings folder cannot be used would otherwise lose every change without a word. A program
// without a console (on Windows) has the log for it too, when the log could be opened elsewhere.
void warnIfNothingIsSaved( const std::string& configDirectory, const bool isLogOpen )
{
    std::string problem;
    if ( configDirectory.empty() ) {
        problem = "No settings folder could be found: settings, hotkeys and the log will not be saved.";
    } else if ( !isDirectory( configDirectory ) || !isLogOpen ) {
        problem = "The settings folder " + configDirectory +
                  " cannot be created or written to: settings, hotkeys and the log will not be saved.";
    }
    if ( !problem.empty() ) {
        logError( "SDL_main", problem );
        std::fprintf( stderr, "%s\n", problem.c_str() );
    }
}

// A variable whose value the system's code page cannot hold counts as not set (see getEnvironmentValue): the player
// is told which one, and what the game uses in its place, instead of finding the settings or the data elsewhere
// without a word.
void warnOfRefusedEnvironmentValues( const std::string& configDirectory )
{
    const char* const unholdable =
        " names a folder whose name this system's code page cannot hold, so it is not used: ";
    std::vector<std::string> problems;

    // The settings folder comes from HOME, else from APPDATA.
    const char* settingsVariable = nullptr;
    if ( isEnvironmentValueRefused( "HOME" ) ) {
        settingsVariable = "HOME";
    } else if ( !getEnvironmentValue( "HOME" ) && isEnvironmentValueRefused( "APPDATA" ) ) {
        settingsVariable = "APPDATA";
    }
    if ( settingsVariable != nullptr ) {
        problems.push_back( std::string( "The environment variable " ) + settingsVariable + unholdable +
                            ( configDirectory.empty() ? std::string( "no settings folder is used instead." )
                                                      : "the settings folder is " + configDirectory + " instead." ) );
    }

    if ( isEnvironmentValueRefused( "TARNWICK_DATA" ) ) {
        std::string searched;
        for ( const std::string& directory : tarnwick::Settings::dataDirectoryCandidates() ) {
            if ( !directory.empty() ) {
                searched += ( searched.empty() ? "" : ", " ) + directory;
            }
        }
        problems.push_back( std::string( "The environment variable TARNWICK_DATA" ) + unholdable +
                            "the game's data are looked for in " + ( searched.empty() ? "no folder" : searched ) +
                            " instead." );
    }

    for ( const std::string& problem : problems ) {
        logError( "SDL_main", problem );
        std::fprintf( stderr, "%s\n", problem.c_str() );
    }
}

// SDL falls back to a driver without windows when no display answers; the game would then run unseen.
bool reportUnreachableDisplay()
{
    const std::string problem = describeUnreachableDisplay();
    if ( problem.empty() ) {
        return false;
    }
    logError( "SDL_main", problem );
    std::fprintf( stderr, "%s\n", problem.c_str() );
    return true;
}

// True while the main menu runs. A library that ends the process from inside it (Xlib does so with exit() when the
// connection to the X server is lost) would otherwise run the destructors of the display and the audio layer, which
// talk to that dead connection and spin; the process then stops at once instead.
std::atomic<bool> isMainLoopRunning{ false };

void endAtOnceWhenEndedInsideMainLoop()
{
    if ( isMainLoopRunning ) {
        logError( "SDL_main", "The program was ended by a library while it ran (the connection to the display may be "
                              "lost); it stops without its shutdown." );
        std::_Exit( 1 );
    }
}

// Natively the game draws its cursor into the frame. In a browser the page's own cursor (the game's pointer image as
// a colour cursor) follows the mouse without a frame being drawn, where painting the cursor into the frame would
// redraw the canvas at every move; the software cursor stays for players whose settings ask for it.
bool isCursorDrawnIntoTheFrame()
{
#ifdef __EMSCRIPTEN__
    return tarnwick::Settings::instance().isCursorSoftRenderingEnabled();
#else
    return true;
#endif
}

// Everything before SDL starts: the program's path, the settings, the log and the texts' language.
void startSettingsAndLog( int argc, char** argv )
{
    if ( argc > 0 && argv[0] != nullptr ) {
        // Paths are held in the local code page.
        tarnwick::Settings::instance().setProgramPath( convertCodePage( argv[0], CodePageDirection::UTF8_TO_LOCAL ) );
    }

    const std::string configDirectory = getConfigDirectory( APPLICATION_NAME );
    // A folder that cannot be made is reported once the log is open, by warnIfNothingIsSaved.
    static_cast<void>( createDirectories( configDirectory ) );

    loadConfiguration();

    const bool isLogOpen = openLogFile();
    logPlainLine( getCaption() );
    warnIfNothingIsSaved( configDirectory, isLogOpen );
    warnOfRefusedEnvironmentValues( configDirectory );

    // The texts of the language that the settings name, before the hotkeys are read by their translated names.
    // Without its catalogue (logged) the texts stay English.
    static_cast<void>( tarnwick::loadLanguageCatalogue() );
}

// With the display up and the archives open: the sound, the cursor, the input and the hotkeys, then the main menu
// until the window closes.
void runMainMenu()
{
    const AudioManager::AudioInitializer audioInitializer;

    const tarnwick::CursorRestorer cursorRestorer( true, tarnwick::GameCursor::POINTER );
    Display::instance().cursor().enableSoftwareEmulation( isCursorDrawnIntoTheFrame() );

    EventProcessing::EventEngine& eventEngine = EventProcessing::EventEngine::instance();
    eventEngine.setMouseMotionCallback( &tarnwick::GameCursor::onMouseMotion );
    eventEngine.setKeyCallback( &Game::globalKeyDownEvent );
    watchPageFullScreen( &Game::switchFullScreen, &Game::settleFullScreen );

    Game::HotKeysLoad( tarnwick::Settings::findFile( "", HOTKEY_FILE_NAME ) );

    // Registered after every process-wide object that the main loop uses has been made, so that it runs before
    // their destructors.
    static const bool isExitGuardRegistered = std::atexit( &endAtOnceWhenEndedInsideMainLoop ) == 0;
    static_cast<void>( isExitGuardRegistered );
    isMainLoopRunning = true;
    Game::MainMenu();
    isMainLoopRunning = false;
}

int runApplication( int argc, char** argv )
{
    startSettingsAndLog( argc, argv );

    const CoreInitializer coreInitializer( { CoreModule::AUDIO, CoreModule::VIDEO } );
    if ( reportUnreachableDisplay() ) {
        return 1;
    }

    // The menu's pictures for the configured size are read and decoded while the window and the renderer are made.
    // Not before SDL starts: while the program has a single thread, the C library skips its locks, and SDL's start
    // reads the input method's tables a character at a time.
    const ResolutionInfo configured = tarnwick::Settings::instance().resolutionInfo();
    tarnwick::prefetchSprites( Game::getMainMenuPictures( configured.gameWidth, configured.gameHeight ) );
    const DisplayInitializer displayInitializer;
    fitResolutionToMainMenu();
    // Only now: the graphics driver's own start-up allocates and frees many large blocks while the renderer is
    // made, and takes them faster from the heap than as fresh mappings.
    returnLargeFreedBlocksAtOnce();

    std::string problem;
    if ( !tarnwick::openArchives( &problem ) ) {
        reportMissingGameData( problem );
        return 1;
    }

    runMainMenu();
    return 0;
}
} // namespace

int main( int argc, char** argv )
{
    SDL_SetMainReady();

#ifdef SIGXFSZ
    // A file-size limit makes a write that crosses it fail instead of killing the program: a failed save keeps
    // the old settings file and the game goes on.
    std::signal( SIGXFSZ, SIG_IGN );
#endif

    try {
        return runApplication( argc, argv );
    } catch ( const std::exception& ex ) {
        logError( "SDL_main", std::string( "Exception '" ) + ex.what() + "' occurred during application runtime." );
    } catch ( ... ) {
        logError( "SDL_main", "An unknown exception occurred during application runtime." );
    }

    return 1;
}
