/*
 * Works out which resolutions can be chosen and matches a request to one of them. The display
 * modes are first filtered by the minimum size, then topped up with small standard sizes, and
 * scaled pairs are derived from that unscaled set. Cutting the result down to the desktop and
 * finding the nearest entry are separate steps for the caller. No state is kept between calls.
 */
#include "engine/resolutions.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "engine/check.h"
#include "engine/screen.h"

namespace
{
// Unscaled sizes offered below the smallest display mode.
const ResolutionInfo standardResolutions[] = { { 800, 600 },   { 1024, 768 },  { 1152, 864 }, { 1280, 600 },
                                               { 1280, 720 },  { 1280, 768 },  { 1280, 960 }, { 1280, 1024 },
                                               { 1360, 768 },  { 1400, 1050 }, { 1440, 900 }, { 1600, 900 },
                                               { 1680, 1050 }, { 1920, 1080 } };

// Every exact integer scale-up of a game size of at least 800 x 600 onto the resolution's screen.
void addIntegerScales( const ResolutionInfo& resolution, std::set<ResolutionInfo>& offered )
{
    // The tighter side sets the limit: 3840 x 2160 allows min( 2160 / 600, 3840 / 800 ) = min( 3,
    // 4 ) = 3, which offers 1920 x 1080 and 1280 x 720 on that screen.
    const int32_t maxScale =
        std::min( resolution.gameHeight / Display::DEFAULT_HEIGHT, resolution.gameWidth / Display::DEFAULT_WIDTH );
    for ( int32_t scale = 2; scale <= maxScale; ++scale ) {
        if ( resolution.gameWidth % scale == 0 && resolution.gameHeight % scale == 0 ) {
            offered.emplace( resolution.gameWidth / scale, resolution.gameHeight / scale, resolution.gameWidth,
                             resolution.gameHeight );
        }
    }
}
} // namespace

std::set<ResolutionInfo> buildOfferedResolutions( const std::set<ResolutionInfo>& modes )
{
    std::set<ResolutionInfo> unscaled;
    for ( const ResolutionInfo& mode : modes ) {
        if ( mode.gameWidth >= Display::DEFAULT_WIDTH && mode.gameHeight >= Display::DEFAULT_HEIGHT ) {
            unscaled.insert( mode );
        }
    }

    if ( unscaled.empty() ) {
        return { ResolutionInfo( Display::DEFAULT_WIDTH, Display::DEFAULT_HEIGHT ) };
    }

    // The standard sizes that fit within the smallest mode fill in the small end.
    const ResolutionInfo smallest = *unscaled.begin();
    // Both sides must fit. With 1280 x 720 as the smallest mode, 800 x 600 and 1280 x 600 are
    // added, while 1024 x 768 is too high.
    for ( const ResolutionInfo& standard : standardResolutions ) {
        if ( standard.gameWidth <= smallest.gameWidth && standard.gameHeight <= smallest.gameHeight ) {
            unscaled.insert( standard );
        }
    }

    // Scaled pairs go into this copy, so the loop over unscaled below never meets one and scales
    // it again.
    std::set<ResolutionInfo> offered = unscaled;

    // The widest 600-high game size shown on the biggest screen.
    const ResolutionInfo& biggestResolution = *unscaled.rbegin();
    ENGINE_CHECK( biggestResolution.gameWidth == biggestResolution.screenWidth &&
                  biggestResolution.gameHeight == biggestResolution.screenHeight );
    if ( biggestResolution.gameWidth > Display::DEFAULT_WIDTH &&
         biggestResolution.gameWidth >= biggestResolution.gameHeight &&
         ENGINE_CHECK( biggestResolution.gameHeight >= Display::DEFAULT_HEIGHT ) ) {
        // Keeps the screen's aspect ratio, rounded down: 1920 x 1080 gives 1920 * 600 / 1080 =
        // 1066. The product is taken in 64 bits so that it can't overflow.
        const int64_t gameWidth = static_cast<int64_t>( biggestResolution.gameWidth ) * Display::DEFAULT_HEIGHT /
                                  biggestResolution.gameHeight;
        offered.emplace( static_cast<int32_t>( gameWidth ), Display::DEFAULT_HEIGHT, biggestResolution.gameWidth,
                         biggestResolution.gameHeight );
    }

    for ( const ResolutionInfo& resolution : unscaled ) {
        if ( ENGINE_CHECK( resolution.gameWidth == resolution.screenWidth &&
                           resolution.gameHeight == resolution.screenHeight ) ) {
            addIntegerScales( resolution, offered );
        }
    }

    return offered;
}

std::set<ResolutionInfo> limitToDesktopSize( std::set<ResolutionInfo> resolutions, const int32_t desktopWidth,
                                             const int32_t desktopHeight )
{
    if ( desktopWidth < Display::DEFAULT_WIDTH || desktopHeight < Display::DEFAULT_HEIGHT ) {
        return resolutions;
    }

    for ( auto it = resolutions.begin(); it != resolutions.end(); ) {
        // Only the screen size counts: a 1280 x 720 game shown on 2560 x 1440 is dropped on a 1920
        // x 1080 desktop. erase returns the next element, so the iterator advances in just one of
        // the branches.
        if ( it->screenWidth > desktopWidth || it->screenHeight > desktopHeight ) {
            it = resolutions.erase( it );
        } else {
            ++it;
        }
    }

    return resolutions;
}

ResolutionInfo getNearestResolution( const ResolutionInfo& requested, const std::vector<ResolutionInfo>& resolutions )
{
    if ( resolutions.empty() ) {
        return requested;
    }

    // These become divisors below, so they are kept at 1 or more. A screen size smaller than the
    // game size, such as an unset 0, is raised to it, which makes the request count as unscaled.
    const double gameWidth = std::max( requested.gameWidth, 1 );
    const double gameHeight = std::max( requested.gameHeight, 1 );
    const double screenWidth = std::max<double>( requested.screenWidth, gameWidth );
    const double screenHeight = std::max<double>( requested.screenHeight, gameHeight );

    // The distance is the sum of the four relative differences. For an unscaled 1280 x 720
    // request, 1024 x 768 scores 2 * ( 48 / 720 + 256 / 1280 ), about 0.53, and beats 1920 x 1080
    // with 2.
    const ResolutionInfo* nearest = nullptr;
    double nearestDistance = 0;

    for ( const ResolutionInfo& candidate : resolutions ) {
        // Summed in this order so that ties fall the same way everywhere.
        double distance = std::abs( candidate.gameHeight - gameHeight ) / gameHeight +
                          std::abs( candidate.gameWidth - gameWidth ) / gameWidth;
        distance += std::abs( candidate.screenWidth - screenWidth ) / screenWidth;
        distance += std::abs( candidate.screenHeight - screenHeight ) / screenHeight;

        if ( nearest == nullptr || distance < nearestDistance ) {
            nearest = &candidate;
            nearestDistance = distance;
        }
    }

    return *nearest;
}
