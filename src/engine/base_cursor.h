#pragma once

#include <cstdint>

#include "engine/image.h"

// The mouse cursor: a system cursor, or with software emulation an image that the display paints into
// the frame buffer for each render. The base class keeps the state and touches no system cursor.
class Cursor
{
public:
    Cursor() = default;
    Cursor( const Cursor& ) = delete;
    Cursor& operator=( const Cursor& ) = delete;
    virtual ~Cursor() = default;

    virtual void show( const bool enable ) { _show = enable; }
    virtual bool isVisible() const { return _show; }

    // Takes a new cursor image whose hot spot is at (hotX, hotY) of the image.
    virtual void update( const Image& image, int32_t hotX, int32_t hotY );

    virtual void enableSoftwareEmulation( bool /* enable */ ) {}

    bool isSoftwareEmulation() const { return _emulation; }

    // The emulated cursor's image; its position is the screen position of its top-left corner.
    const Sprite& image() const { return _image; }
    void setPosition( const int32_t x, const int32_t y ) { _image.setPosition( x, y ); }

    // Called after software emulation was switched, so that the cursor image can be rebuilt for the new mode.
    void setEmulationChangedCallback( void ( *callback )() ) { _emulationChanged = callback; }

protected:
    Sprite _image;
    void ( *_emulationChanged )(){ nullptr };
    bool _emulation{ false };
    bool _show{ false };
};
