#pragma once

#include <memory>
#include <vector>

#include "engine/geometry.h"
#include "engine/image.h"
#include "engine/resolution_info.h"
#include "engine/screen.h"

// A render back end that keeps every area it was asked to render, a copy of the frame buffer at that moment (the
// software cursor is painted only then) and whether a window existed, and counts allocations and clears. By default
// no window ever comes up; with windowComesUp each allocate makes one, which lasts until the next clear.
class RecordingRenderEngine : public BaseRenderEngine
{
public:
    explicit RecordingRenderEngine( const bool windowComesUp = false ) : _windowComesUp( windowComesUp ) {}

    void render( const Display& display, const Rect& roi ) override
    {
        rendered.push_back( roi );
        renderedWithWindow.push_back( hasWindow );
        frames.emplace_back( display );
    }

    bool allocate( ResolutionInfo& /* info */, bool /* isFullScreen */ ) override
    {
        ++allocations;
        hasWindow = _windowComesUp;
        return _windowComesUp;
    }

    void clear() override
    {
        ++clears;
        hasWindow = false;
    }

    // Forgets the renders so far; the counters stay.
    void forget()
    {
        rendered.clear();
        renderedWithWindow.clear();
        frames.clear();
    }

    std::vector<Rect> rendered;
    std::vector<bool> renderedWithWindow;
    std::vector<Image> frames;
    int allocations{ 0 };
    int clears{ 0 };
    bool hasWindow{ false };

private:
    bool _windowComesUp{ false };
};

// Gives the display a new recording engine, which the display owns, and returns it.
inline RecordingRenderEngine* installRecordingEngine( const bool windowComesUp = false )
{
    auto engine = std::make_unique<RecordingRenderEngine>( windowComesUp );
    RecordingRenderEngine* const recording = engine.get();
    Display::instance().setEngine( std::move( engine ) );
    return recording;
}

// The same with the display's render hooks removed and its cursor hidden: only what a test draws is rendered.
inline RecordingRenderEngine* installQuietRecordingEngine()
{
    RecordingRenderEngine* const recording = installRecordingEngine();
    Display& display = Display::instance();
    display.setPreRenderHook( {} );
    display.setPostRenderHook( {} );
    display.cursor().show( false );
    return recording;
}
