#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "engine/resolution_info.h"

// Which pairs of game and screen size are offered, from the unscaled display modes (game size = screen size)
// that the displays report. Never empty: at worst 800 x 600 alone.
std::set<ResolutionInfo> buildOfferedResolutions( const std::set<ResolutionInfo>& modes );

// Drops every resolution whose screen size exceeds the desktop's; keeps all when the desktop size is unusable
// (zero, or below 800 x 600).
std::set<ResolutionInfo> limitToDesktopSize( std::set<ResolutionInfo> resolutions, int32_t desktopWidth,
                                             int32_t desktopHeight );

// The element of the list (largest first) nearest to the request; the earlier one on a tie.
// The request itself when the list is empty.
ResolutionInfo getNearestResolution( const ResolutionInfo& requested, const std::vector<ResolutionInfo>& resolutions );
