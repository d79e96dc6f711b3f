#pragma once

#include <set>

#include "engine/geometry.h"
#include "engine/resolution_info.h"

// What SDL reports about the displays' modes. A display whose modes cannot be read is logged and skipped.

// The unscaled sizes of every mode of every display.
std::set<ResolutionInfo> getDisplayModes( int displayCount );

// The largest width and the largest height among the displays' current modes, each taken separately.
Size getDesktopSize( int displayCount );
