#pragma once

#include <vector>

#include "datakit/picture_writer.h"

namespace datakit
{
// The frames of the sample cursor: a gold arrow with a dark outline and a soft shadow, its tip (the hot
// spot) on the top-left pixel of each frame at position (0, 0). Frame 1 adds a gleam along the edge.
std::vector<PaletteImage> makeCursorFrames();
} // namespace datakit
