#pragma once

#include "engine/handles.h"
#include "engine/screen.h"

// The SDL cursor: a system colour cursor made from the cursor image, or with software emulation the image alone,
// which the display paints.
class RenderCursor : public Cursor
{
public:
    // Hides the system cursor.
    RenderCursor();
    ~RenderCursor() override = default;

    void show( bool enable ) override;
    bool isVisible() const override;
    void update( const Image& image, int32_t hotX, int32_t hotY ) override;
    void enableSoftwareEmulation( bool enable ) override;

private:
    CursorPtr _systemCursor;
};
