#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/localevent.h"
#include "engine/tinyconfig.h"

namespace Game
{
enum class HotKeyCategory : uint8_t
{
    DEFAULT_EVENTS = 0,
    GLOBAL_EVENTS = 1
};

// The game actions that keys are bound to; the values index the hotkey table and order the hotkey file.
enum class HotKeyEvent : int32_t
{
    NONE = 0,
    DEFAULT_OKAY,
    DEFAULT_CANCEL,
    DEFAULT_LEFT,
    DEFAULT_RIGHT,
    DEFAULT_UP,
    DEFAULT_DOWN,
    GLOBAL_TOGGLE_FULLSCREEN,
    GLOBAL_TOGGLE_TEXT_SUPPORT_MODE,
    NO_EVENT
};

// "Default Actions" or "Global Actions"; empty for any other value.
const char* getHotKeyCategoryName( HotKeyCategory category );

// Resets every binding to its default, reads the hotkey file of the path over them (when it exists) and writes
// the table back in the canonical form.
void HotKeysLoad( const std::string& path );

// The lines of a hotkey file, read as HotKeysLoad reads it, that do not take effect as written: the reader's own
// refusals, names that are no action, and values that name no key; in file order.
std::vector<TinyConfig::RefusedLine> findRefusedHotKeyLines( const TinyConfig& config );

// Writes "tarnwick.key" in the configuration directory, replacing the old file only once the new text is
// completely on disk. False (with an ERROR line) when that fails; the old file is then unchanged.
[[nodiscard]] bool HotKeySave();

// The text of the hotkey file.
std::string HotKeyGetFileContent();

// True when the event's key was pressed in this frame (HotKeyPressEvent) or is held (HotKeyHoldEvent).
bool HotKeyPressEvent( HotKeyEvent event );
bool HotKeyHoldEvent( HotKeyEvent event );

EventProcessing::Key getHotKeyForEvent( HotKeyEvent event );
void setHotKeyForEvent( HotKeyEvent event, EventProcessing::Key key );

// The event's message id, with its "hotkey|" context.
const char* getHotKeyEventNameByEventId( HotKeyEvent event );
// The upper-case name of the event's key, as the hotkey file writes it.
std::string getHotKeyNameByEventId( HotKeyEvent event );

// The events from DEFAULT_OKAY to GLOBAL_TOGGLE_TEXT_SUPPORT_MODE with their categories, in table order.
std::vector<std::pair<HotKeyEvent, HotKeyCategory>> getAllHotKeyEvents();

// The full-screen switch of the hotkey and of the browser page's control. switchFullScreen toggles the display's
// full screen alone: the page's control presses it while the game's loop is paused, where neither a frame can be
// drawn nor a file saved (each waits for the browser). settleFullScreen then brings the setting to the display's
// state, redraws the screen when it changed and saves the setting after a switch or such a change (the browser
// left full screen at the player's Escape or gesture); it does nothing when there is nothing to save.
// toggleFullScreen is the two at once: F4.
void switchFullScreen();
void settleFullScreen();
void toggleFullScreen();

// The event engine's key callback: the global actions. Full screen and the text support mode toggle and are
// saved to "tarnwick.cfg"; nothing happens while Ctrl or Alt is held.
void globalKeyDownEvent( EventProcessing::Key key, int32_t modifiers );
} // namespace Game
