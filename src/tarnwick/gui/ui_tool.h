#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "engine/geometry.h"
#include "engine/image.h"

class Display;

namespace tarnwick
{
class TextBase;

// The record through which the display's render hooks reach the system-information overlay.
// The settings switch `isEnabled` from "system info".
struct SystemInfoHooks
{
    std::function<void()> preRender;
    std::function<void()> postRender;
    bool isEnabled{ false };
};

SystemInfoHooks& systemInfoHooks();

// Installs the display's render hooks that call the record's preRender and postRender while it is enabled; the
// pre-render hook makes every render cover the whole frame, enabled or not.
void installSystemInfoHooks( Display& display );
void removeSystemInfoHooks( Display& display );

// A text drawn over an image that can put back the pixels it covered.
class TextRestorer
{
public:
    explicit TextRestorer( Image& output );
    TextRestorer( const TextRestorer& ) = delete;
    TextRestorer& operator=( const TextRestorer& ) = delete;
    ~TextRestorer();

    void setText( std::unique_ptr<TextBase> text );

    // Puts back what the previous text covered, then draws the text on one line 26 pixels from the left edge at
    // the height y, limited to the area, after saving the pixels it covers.
    void draw( int32_t y, const Rect& area );

    // Puts back the covered pixels unless that has been done already.
    void restore();

    bool isRestored() const { return _isRestored; }
    Rect backupArea() const { return _backup.rect(); }

private:
    Image& _output;
    RegionBackup _backup;
    std::unique_ptr<TextBase> _text;
    bool _isRestored{ true };
};

// Where the overlay reads the time: the frame clock that times frames and the calendar clock that it shows. Tests
// step clocks of their own.
struct SystemInfoClocks
{
    std::function<std::chrono::steady_clock::time_point()> frame = std::chrono::steady_clock::now;
    std::function<std::time_t()> calendar = [] { return std::time( nullptr ); };
};

// The clock and the frame rate in the bottom-left corner of every rendered frame, drawn by `redraw` before the
// frame is shown and taken away by `textRestorer().restore()` after it.
class SystemInfoRenderer
{
public:
    explicit SystemInfoRenderer( Display& display, SystemInfoClocks clocks = {} );
    SystemInfoRenderer( const SystemInfoRenderer& ) = delete;
    SystemInfoRenderer& operator=( const SystemInfoRenderer& ) = delete;

    void redraw();

    TextRestorer& textRestorer() { return _text; }

    // Takes the newest frame duration (seconds) at the front, keeps the newest frames that together just pass one
    // second, and gives their rate: whole numbers from 10 on, one decimal below ("60", "5.0").
    static std::string getFrameRateText( std::deque<double>& frameDurations, double newestDuration );

private:
    Display& _display;
    SystemInfoClocks _clocks;
    std::chrono::steady_clock::time_point _startTime;
    TextRestorer _text;
    std::deque<double> _frameDurations;
};

// A sprite on the display that puts back the pixels it covered when it moves, hides or goes away.
class MovableSprite : public Sprite
{
public:
    MovableSprite();
    explicit MovableSprite( const Sprite& sprite );
    MovableSprite( int32_t width, int32_t height, int32_t x, int32_t y );
    MovableSprite( const MovableSprite& ) = delete;
    MovableSprite& operator=( const MovableSprite& ) = delete;
    ~MovableSprite() override;

    // Takes the sprite's pixels and position and saves the pixels under its new place.
    MovableSprite& operator=( const Sprite& sprite );

    void show();
    void hide();
    void setPosition( int32_t x, int32_t y ) override;

    bool isHidden() const { return _isHidden; }

private:
    RegionBackup _restorer;
    bool _isHidden{ true };
};
} // namespace tarnwick
