/*
 * Collects from SDL the sizes a set of displays can show and the size they show now. The two
 * functions share no state, and both walk display indexes from 0 up to the count the caller
 * passes. A failed SDL query is logged with its return code and skipped, so one bad display does
 * not hide the others, and the result may be empty or 0 x 0.
 */
#include "engine/display_modes.h"

#include <algorithm>
#include <string>

#include <SDL.h>

#include "engine/logging.h"
#include "engine/sdl_failure.h"

// The unscaled sizes of every mode of every display.
std::set<ResolutionInfo> getDisplayModes( const int displayCount )
{
    std::set<ResolutionInfo> modes;

    for ( int displayIndex = 0; displayIndex < displayCount; ++displayIndex ) {
        const int modeCount = SDL_GetNumDisplayModes( displayIndex );
        // SDL reports failure as a negative count, so anything below 1 means there is no mode to
        // ask for.
        if ( modeCount < 1 ) {
            logError( "RenderEngine::getAvailableResolutions", "Failed to get the number of display modes for display" +
                                                                   std::to_string( displayIndex ) +
                                                                   describeSdlFailure( modeCount ) );
            continue;
        }

        for ( int modeIndex = 0; modeIndex < modeCount; ++modeIndex ) {
            SDL_DisplayMode mode;
            const int code = SDL_GetDisplayMode( displayIndex, modeIndex, &mode );
            // After a failure mode holds nothing usable, as it was declared without a value.
            if ( code != 0 ) {
                logError( "RenderEngine::getAvailableResolutions", "Failed to get display mode on display " +
                                                                       std::to_string( displayIndex ) +
                                                                       describeSdlFailure( code ) );
                continue;
            }
            // Sizes that compare equal collapse into one entry of the set.
            modes.emplace( mode.w, mode.h );
        }
    }

    return modes;
}

// The largest width and the largest height among the displays' current modes, each taken separately.
Size getDesktopSize( const int displayCount )
{
    Size size;

    for ( int displayIndex = 0; displayIndex < displayCount; ++displayIndex ) {
        SDL_DisplayMode mode;
        const int code = SDL_GetCurrentDisplayMode( displayIndex, &mode );
        if ( code != 0 ) {
            logError( "RenderEngine::getAvailableResolutions",
                      "Failed to retrieve the current display mode for display " + std::to_string( displayIndex ) +
                          describeSdlFailure( code ) );
            continue;
        }
        // Displays of 1920 x 1080 and 1080 x 1920 give 1920 x 1920, a size neither of them has.
        size.width = std::max( size.width, mode.w );
        size.height = std::max( size.height, mode.h );
    }

    return size;
}
