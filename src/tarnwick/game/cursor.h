#pragma once

#include <cstdint>

#include "engine/geometry.h"

namespace tarnwick
{
// Which cursor image the game shows and where its hot spot lies. Moves the software-emulated cursor.
class GameCursor
{
public:
    static constexpr int32_t NONE = 0;
    static constexpr int32_t POINTER = 1;

    static GameCursor& instance();

    GameCursor( const GameCursor& ) = delete;
    GameCursor& operator=( const GameCursor& ) = delete;

    int32_t type() const { return _type; }

    // Only the pointer can be set. Rebuilds the cursor image when the type changes or when forced.
    void setType( int32_t type, bool force );

    // Places the emulated cursor image for a pointer at (x, y).
    void move( int32_t x, int32_t y );

    // The event engine's motion callback: moves the emulated cursor and returns the area to render.
    static Rect onMouseMotion( int32_t x, int32_t y );

    // The display cursor's emulation-changed callback: rebuilds the image in the new mode.
    static void refresh();

private:
    GameCursor() = default;

    int32_t _type{ NONE };
    // Where the image's top-left corner lies relative to the pointer: the negated hot spot.
    Point _offset;
};

// Selects a cursor for the lifetime of a scope and restores the previous one afterwards.
class CursorRestorer
{
public:
    CursorRestorer();
    CursorRestorer( bool visible, int32_t type );
    CursorRestorer( const CursorRestorer& ) = delete;
    CursorRestorer& operator=( const CursorRestorer& ) = delete;
    ~CursorRestorer();

private:
    int32_t _type;
    bool _isVisible;
};
} // namespace tarnwick
