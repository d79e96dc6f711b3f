#pragma once

#include <vector>

#include "engine/geometry.h"
#include "engine/image.h"
#include "engine/screen.h"

// A render back end without a window that keeps every area it was asked to render and a copy of the frame
// buffer at that moment (the software cursor is painted only then).
class RecordingRenderEngine : public BaseRenderEngine
{
public:
    void render( const Display& display, const Rect& roi ) override
    {
        rendered.push_back( roi );
        frames.emplace_back( display );
    }

    bool allocate( ResolutionInfo& /* info */, bool /* isFullScreen */ ) override { return false; }

    void forget()
    {
        rendered.clear();
        frames.clear();
    }

    std::vector<Rect> rendered;
    std::vector<Image> frames;
};
