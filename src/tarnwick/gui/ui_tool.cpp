/*
 * Draws overlays straight onto an image and puts the covered pixels back afterwards, both for a
 * line of text with the clock and frame rate and for sprites that move over the display. A flag in
 * each helper records whether there is still something to put back, so a second restore does
 * nothing. The render hooks do not own the overlay: they look up one shared record when they run
 * and call its callbacks while it is enabled. The frame rate comes from a history of frame
 * durations that each redraw extends and trims.
 */
#include "tarnwick/gui/ui_tool.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "engine/check.h"
#include "engine/screen.h"
#include "engine/system.h"
#include "engine/translations.h"
#include "tarnwick/gui/ui_text.h"

namespace
{
// The overlay's left edge and its height above the bottom of the frame.
constexpr int32_t TEXT_OFFSET_X = 26;
constexpr int32_t TEXT_OFFSET_FROM_BOTTOM = 30;

// The part of the rectangle inside the area; all zero when they do not overlap.
Rect intersect( const Rect& rect, const Rect& area )
{
    // The edges are computed in 64 bits because x + width can exceed the int32_t range. Rectangles
    // that merely touch, such as x 0 to 10 and x 10 to 20, count as not overlapping.
    const int64_t left = std::max<int64_t>( rect.x, area.x );
    const int64_t top = std::max<int64_t>( rect.y, area.y );
    const int64_t right =
        std::min<int64_t>( static_cast<int64_t>( rect.x ) + rect.width, static_cast<int64_t>( area.x ) + area.width );
    const int64_t bottom =
        std::min<int64_t>( static_cast<int64_t>( rect.y ) + rect.height, static_cast<int64_t>( area.y ) + area.height );
    if ( right <= left || bottom <= top ) {
        return {};
    }
    return { static_cast<int32_t>( left ), static_cast<int32_t>( top ), static_cast<int32_t>( right - left ),
             static_cast<int32_t>( bottom - top ) };
}

std::string getClockText( const std::time_t time )
{
    const tm local = getLocalTime( time );
    char text[16] = {};
    std::strftime( text, sizeof( text ), "%H:%M:%S", &local );
    return text;
}
} // namespace

namespace tarnwick
{
SystemInfoHooks& systemInfoHooks()
{
    static SystemInfoHooks hooks;
    return hooks;
}

void installSystemInfoHooks( Display& display )
{
    // The lambda captures nothing and reads the record on each call, so a changed switch or
    // callback takes effect without installing the hooks again.
    display.setPreRenderHook( []() {
        const SystemInfoHooks& hooks = systemInfoHooks();
        if ( hooks.isEnabled && hooks.preRender ) {
            hooks.preRender();
        }
        return true;
    } );
    display.setPostRenderHook( []() {
        const SystemInfoHooks& hooks = systemInfoHooks();
        if ( hooks.isEnabled && hooks.postRender ) {
            hooks.postRender();
        }
    } );
}

void removeSystemInfoHooks( Display& display )
{
    display.setPreRenderHook( nullptr );
    display.setPostRenderHook( nullptr );
}

TextRestorer::TextRestorer( Image& output ) : _output( output ), _backup( output, 0, 0, 0, 0 ) {}

// Defined here because the unique_ptr needs the complete TextBase to delete it, and the header
// only declares that class.
TextRestorer::~TextRestorer() = default;

void TextRestorer::setText( std::unique_ptr<TextBase> text )
{
    _text = std::move( text );
}

void TextRestorer::draw( int32_t y, const Rect& area )
{
    // The old text must go before the new backup is taken, or its pixels would be saved as
    // background.
    if ( !_isRestored ) {
        _backup.restore();
        _isRestored = true;
    }
    if ( !ENGINE_CHECK( _text != nullptr ) ) {
        return;
    }

    const Rect textArea = _text->area();
    Rect r{ textArea.x + TEXT_OFFSET_X, textArea.y + y, textArea.width, textArea.height };
    int32_t shift = 0;
    // A text that starts above the area is moved down to its top edge. With area.y 0, r.y -5 and
    // height 12, the shift is 5 and the height becomes 17, so the intersection still has 12 rows.
    if ( r.y < area.y ) {
        shift = area.y - r.y;
        r.height += shift;
    }

    const Rect q = intersect( r, area );
    _backup.update( q );
    _text->drawInRoi( TEXT_OFFSET_X, y + shift, _output, q );
    _isRestored = false;
}

void TextRestorer::restore()
{
    if ( !_isRestored ) {
        _backup.restore();
        _isRestored = true;
    }
}

// The start time is read through _clocks, so _clocks must stay declared before _startTime. The
// first redraw measures from construction.
SystemInfoRenderer::SystemInfoRenderer( Display& display, SystemInfoClocks clocks )
    : _display( display ), _clocks( std::move( clocks ) ), _startTime( _clocks.frame() ), _text( display )
{}

std::string SystemInfoRenderer::getFrameRateText( std::deque<double>& frameDurations, double newestDuration )
{
    frameDurations.push_front( newestDuration );

    // Keep the newest frames up to the one with which they pass one second.
    double sum = 0;
    size_t kept = 0;
    // Five durations of 0.2 s give 1.0, which is not above the limit, so a sixth is kept and the
    // rate is 6 / 1.2 = 5.
    while ( kept < frameDurations.size() ) {
        sum += frameDurations[kept];
        ++kept;
        if ( sum > 1.0 ) {
            break;
        }
    }
    frameDurations.resize( kept );

    // Frames that took no measurable time give no rate.
    const double fps = sum > 0 ? static_cast<double>( kept ) / sum + 0.05 : 0.0;
    // The added 0.05 makes the truncated decimal a rounded one: 4.97 becomes 5.02 and reads "5.0".
    // The cap keeps the conversion to int64_t in range when durations are tiny.
    const auto shown = static_cast<int64_t>( std::min( fps, 1e9 ) );
    std::string text = std::to_string( shown );
    if ( shown < 10 ) {
        text += "." + std::to_string( static_cast<int64_t>( ( fps - static_cast<double>( shown ) ) * 10 ) );
    }
    return text;
}

void SystemInfoRenderer::redraw()
{
    const int32_t y = _display.height() - TEXT_OFFSET_FROM_BOTTOM;

    const std::chrono::steady_clock::time_point now = _clocks.frame();
    const double duration = std::chrono::duration<double>( now - _startTime ).count();
    _startTime = now;

    const std::string text = getClockText( _clocks.calendar() ) + Translation::getText( ", FPS: " ) +
                             getFrameRateText( _frameDurations, duration );
    auto drawn = std::make_unique<Text>( text, FontType( FontSize::NORMAL, 0 ) );
    // Must be read before the move below, which leaves the pointer empty.
    const Rect textArea = drawn->area();
    _text.setText( std::move( drawn ) );
    _text.draw( y, { 0, 0, _display.width(), _display.height() } );

    // Drawn outside a render, the overlay still reaches the screen with the next one.
    _display.addToNextRenderArea( { textArea.x + TEXT_OFFSET_X, textArea.y + y, textArea.width, textArea.height } );
}

MovableSprite::MovableSprite() : _restorer( Display::instance(), 0, 0, 0, 0 ) {}

MovableSprite::MovableSprite( const Sprite& sprite )
    : Sprite( sprite ), _restorer( Display::instance(), 0, 0, 0, 0 ), _isHidden( false )
{}

MovableSprite::MovableSprite( int32_t width, int32_t height, int32_t x, int32_t y )
    : Sprite( width, height, x, y ), _restorer( Display::instance(), x, y, width, height ),
      _isHidden( width == 0 && height == 0 )
{}

MovableSprite::~MovableSprite()
{
    if ( !_isHidden ) {
        _restorer.restore();
    }
}

MovableSprite& MovableSprite::operator=( const Sprite& sprite )
{
    Sprite::operator=( sprite );
    _restorer.update( _x, _y, width(), height() );
    return *this;
}

void MovableSprite::show()
{
    // Saving again while shown would take the sprite's own pixels for background.
    if ( _isHidden ) {
        _restorer.update( _x, _y, width(), height() );
        blit( *this, Display::instance(), _x, _y );
        _isHidden = false;
    }
}

void MovableSprite::hide()
{
    if ( !_isHidden ) {
        _restorer.restore();
        _isHidden = true;
    }
}

void MovableSprite::setPosition( int32_t x, int32_t y )
{
    if ( _isHidden ) {
        Sprite::setPosition( x, y );
        return;
    }

    // Restoring comes first because the old and new places may overlap; otherwise the backup would
    // contain the sprite itself and leave a trail.
    _restorer.restore();
    Sprite::setPosition( x, y );
    _restorer.update( _x, _y, width(), height() );
    blit( *this, Display::instance(), _x, _y );
}
} // namespace tarnwick
