#pragma once

#include <cstdint>
#include <vector>

#include "datakit/sound_writer.h"

namespace datakit
{
// The button click: a short wooden knock, 8-bit mono.
RawSound makeButtonClick();

// The menu music: a few bars of plucked strings over a soft pad, 16-bit mono samples at
// MENU_MUSIC_SAMPLE_RATE. The tails of the last notes wrap round to the start, so the loop has no seam.
std::vector<int16_t> makeMenuMusic();
} // namespace datakit
