#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/base_cursor.h"
#include "engine/base_render_engine.h"
#include "engine/geometry.h"
#include "engine/image.h"
#include "engine/resolution_info.h"

// The one frame buffer of the program. Its size is the in-game resolution; only setResolution changes it.
class Display : public Image
{
public:
    static constexpr int32_t DEFAULT_WIDTH = 800;
    static constexpr int32_t DEFAULT_HEIGHT = 600;

    // Created on first use with an SDL render engine and cursor and an empty frame buffer.
    static Display& instance();

    Display( const Display& ) = delete;
    Display& operator=( const Display& ) = delete;
    ~Display() override;

    // The frame buffer cannot be resized through the image interface: this only checks that the size is unchanged.
    void resize( int32_t width_, int32_t height_ ) override;

    // (Re)creates the window and the frame buffer, cleared to 0. A request equal to the current resolution changes
    // nothing. When no window can be made the frame buffer still gets the requested size.
    void setResolution( ResolutionInfo info );

    // Shows the area of the frame buffer (clipped to it), together with the area of the previous render.
    void render( const Rect& roi );

    // Called before each render; true makes the render cover the whole frame. An empty callable removes it.
    void setPreRenderHook( std::function<bool()> hook ) { _preRenderHook = std::move( hook ); }
    // Called after each render, while the software cursor is still painted. An empty callable removes it.
    void setPostRenderHook( std::function<void()> hook ) { _postRenderHook = std::move( hook ); }

    // Destroys the window and the cursor and frees the frame buffer.
    void release();

    BaseRenderEngine& engine();
    Cursor& cursor();

    // Replaces the render back end (tests put one in that records what is rendered).
    void setEngine( std::unique_ptr<BaseRenderEngine> engine );

    bool isMouseCursorActive() { return engine().isMouseCursorActive(); }

    // Screen size of the current resolution.
    Size screenSize() const { return _screenSize; }

    // The area the previous render covered, as widened by the software cursor.
    Rect previousRenderArea() const { return _prevRoi; }
    // Makes the next render refresh the area too (clipped to the frame buffer): something drawn between renders,
    // such as an overlay, then reaches the screen with it.
    void addToNextRenderArea( const Rect& area );

private:
    Display();

    void _render( const Rect& roi );

    std::unique_ptr<BaseRenderEngine> _engine;
    std::unique_ptr<Cursor> _cursor;
    std::function<bool()> _preRenderHook;
    std::function<void()> _postRenderHook;
    Rect _prevRoi;
    Size _screenSize;
};
