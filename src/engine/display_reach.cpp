/*
 * Builds the message for a player whose SDL video driver runs but shows no window. The version
 * without arguments gathers the running driver, SDL's driver hint and the environment; the other
 * one decides from those values alone, so it can be called without SDL running. An empty string
 * means there is nothing to report.
 */
#include "engine/display_reach.h"

#include <cstdlib>

#include <SDL.h>

#include "engine/tools.h"

bool isWindowlessVideoDriver( const std::string& driver )
{
    // "evdev" is the dummy driver with keyboard input from the kernel's event devices.
    const std::string name = toLower( driver );
    return name == "offscreen" || name == "dummy" || name == "evdev";
}

bool isVideoDriverRequested( const std::string& driver, const std::string& requestedDrivers )
{
    // Both sides are lowercased and spaces around list entries trimmed, so "x11, Dummy" names
    // "dummy".
    const std::string name = toLower( driver );
    for ( const std::string& requested : split( requestedDrivers, ',' ) ) {
        if ( toLower( trim( requested ) ) == name ) {
            return true;
        }
    }
    return false;
}

std::string describeDisplayVariables( const char* display, const char* waylandDisplay )
{
    std::string text;
    if ( display != nullptr ) {
        text = "DISPLAY is \"" + std::string( display ) + "\"";
    }
    if ( waylandDisplay != nullptr ) {
        // The comma appears only after a DISPLAY part: DISPLAY is ":99", WAYLAND_DISPLAY is
        // "wayland-0".
        text += ( text.empty() ? "" : ", " ) + std::string( "WAYLAND_DISPLAY is \"" ) + waylandDisplay + "\"";
    }
    return text.empty() ? "neither DISPLAY nor WAYLAND_DISPLAY is set" : text;
}

std::string describeUnreachableDisplay( const std::string& driver, const char* requestedDrivers, const char* display,
                                        const char* waylandDisplay )
{
    // The null test must come before the call, because a std::string cannot be built from a null
    // pointer.
    if ( !isWindowlessVideoDriver( driver ) ||
         ( requestedDrivers != nullptr && isVideoDriverRequested( driver, requestedDrivers ) ) ) {
        return {};
    }
    return "No display could be reached (" + describeDisplayVariables( display, waylandDisplay ) +
           "): SDL fell back to its \"" + driver +
           "\" video driver, which shows no window. Start the game in a desktop session, or set DISPLAY to a "
           "running display.";
}

std::string describeUnreachableDisplay()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL returns null until its video subsystem is initialised.
    if ( driver == nullptr ) {
        return {};
    }
    return describeUnreachableDisplay( driver, SDL_GetHint( SDL_HINT_VIDEODRIVER ), std::getenv( "DISPLAY" ),
                                       std::getenv( "WAYLAND_DISPLAY" ) );
}
