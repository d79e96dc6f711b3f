#pragma once

#include <cstdint>
#include <string>

#include "datakit/canvas.h"
#include "datakit/picture_writer.h"

namespace datakit
{
// Turns a painted layer into a palette image placed at (x, y).
// Rows are cut to the span from their first to their last visible pixel. Inside a span, invisible pixels
// take index 0, and so do near-black pixels of the alpha type (which the engine shows as black with
// their alpha: shadows); the other pixels take the nearest of at most 256 - transparentCount colours
// chosen by median cut. The alpha type stores each span pixel's alpha in 16 steps (shadows need a
// transparent count of at least 1); the plain types show a pixel when its alpha is at least one half and
// need a transparent count of at least 1 for holes inside a span.
PaletteImage makePaletteImage( const Canvas& canvas, int32_t x, int32_t y, PaletteImageType imageType,
                               uint16_t transparentCount, const std::string& name );

} // namespace datakit
