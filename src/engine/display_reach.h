#pragma once

#include <string>

// SDL falls back to a video driver without windows ("offscreen") when no display can be reached, and then every
// window it makes stays invisible. These tell that case apart from a windowless driver the user asked for.

// True for SDL's video drivers that show no window.
bool isWindowlessVideoDriver( const std::string& driver );

// True when the SDL_VIDEODRIVER value (a driver name or a comma-separated list) names the driver; letter case does
// not matter, as SDL itself ignores it.
bool isVideoDriverRequested( const std::string& driver, const std::string& requestedDrivers );

// What the display variables say, for the player: DISPLAY ":99" or WAYLAND_DISPLAY "wayland-0" (both when both
// are set), or that neither is set. Null stands for an unset variable.
std::string describeDisplayVariables( const char* display, const char* waylandDisplay );

// The sentence for a player whose display cannot be reached: `driver` runs although nobody asked for it. Empty
// when the driver can show windows or was requested.
std::string describeUnreachableDisplay( const std::string& driver, const char* requestedDrivers, const char* display,
                                        const char* waylandDisplay );

// The same for SDL's running video driver and this process's environment; empty while video is not running.
std::string describeUnreachableDisplay();
