/*
 * Keeps the key bound to each game action in one table indexed by event value; loading, saving and
 * the key queries all work on that table. Loading sets the defaults, lays the file's lines over
 * them and then writes the file anew, so the names and keys written have to be the ones the reader
 * looks up. The full-screen change runs in two steps that share a flag: one switches the display,
 * the other redraws if needed and saves the settings.
 */
#include "tarnwick/game/game_hotkeys.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <string.h>

#include "engine/check.h"
#include "engine/logging.h"
#include "engine/screen.h"
#include "engine/system.h"
#include "engine/tinyconfig.h"
#include "engine/tools.h"
#include "engine/translations.h"
#include "tarnwick/game/settings.h"
#include "tarnwick/game/version.h"

namespace
{
using EventProcessing::Key;
using Game::HotKeyCategory;
using Game::HotKeyEvent;

const char* const APPLICATION_NAME = "tarnwick";
const char* const HOTKEY_FILE_NAME = "tarnwick.key";
const char* const CONFIGURATION_FILE_NAME = "tarnwick.cfg";

// One row per event. The default stays beside the current key so that a load can start afresh and
// a refused line can name the key that is kept.
struct HotKeyEventInfo
{
    HotKeyCategory category;
    const char* name;
    Key defaultKey;
    Key key;
};

// NO_EVENT closes the enumeration and so gives the table its size. An event's value is its row
// number, so the rows must stand in the order of the enumerators.
constexpr size_t EVENT_COUNT = static_cast<size_t>( HotKeyEvent::NO_EVENT );

// Entry 0 (NONE) has no name and no category and is never written or read.
std::array<HotKeyEventInfo, EVENT_COUNT> hotKeyEventInfo = { {
    { HotKeyCategory::DEFAULT_EVENTS, "", Key::NONE, Key::NONE },
    { HotKeyCategory::DEFAULT_EVENTS, "hotkey|default okay event", Key::KEY_RETURN, Key::KEY_RETURN },
    { HotKeyCategory::DEFAULT_EVENTS, "hotkey|default cancel event", Key::KEY_ESCAPE, Key::KEY_ESCAPE },
    { HotKeyCategory::DEFAULT_EVENTS, "hotkey|default left", Key::KEY_LEFT, Key::KEY_LEFT },
    { HotKeyCategory::DEFAULT_EVENTS, "hotkey|default right", Key::KEY_RIGHT, Key::KEY_RIGHT },
    { HotKeyCategory::DEFAULT_EVENTS, "hotkey|default up", Key::KEY_UP, Key::KEY_UP },
    { HotKeyCategory::DEFAULT_EVENTS, "hotkey|default down", Key::KEY_DOWN, Key::KEY_DOWN },
    { HotKeyCategory::GLOBAL_EVENTS, "hotkey|toggle fullscreen", Key::KEY_F4, Key::KEY_F4 },
    { HotKeyCategory::GLOBAL_EVENTS, "hotkey|toggle text support mode", Key::KEY_F10, Key::KEY_F10 },
} };

// Null for NONE (row 0) and for NO_EVENT or beyond. A negative value turns into a huge size_t and
// fails the same upper bound.
HotKeyEventInfo* findEventInfo( HotKeyEvent event )
{
    const auto index = static_cast<size_t>( event );
    if ( !ENGINE_CHECK( index > 0 && index < EVENT_COUNT ) ) {
        return nullptr;
    }
    return &hotKeyEventInfo[index];
}

// The name under which the event stands in the hotkey file: its text in the current language.
const char* getEventFileName( HotKeyEvent event )
{
    const char* eventName = Translation::getText( Game::getHotKeyEventNameByEventId( event ) );
    ENGINE_CHECK( strlen( eventName ) > 0 );
    return eventName;
}

// Upper case on both sides, here and for the value read from the file, makes the letter case of a
// key name irrelevant.
std::string getKeyFileName( Key key )
{
    return toUpper( EventProcessing::EventEngine::getKeyName( key ) );
}

// Every key by its upper-case name; where two keys share a name, the first one keeps it.
std::map<std::string, Key> getKeysByFileName()
{
    std::map<std::string, Key> keys;
    for ( int32_t value = 0; value < static_cast<int32_t>( Key::LAST ); ++value ) {
        const auto key = static_cast<Key>( value );
        keys.try_emplace( getKeyFileName( key ), key );
    }
    return keys;
}

// Events in table order without NONE, so each value is a usable row number that needs no further
// check.
std::vector<HotKeyEvent> getEvents()
{
    std::vector<HotKeyEvent> events;
    for ( size_t index = 1; index < EVENT_COUNT; ++index ) {
        events.push_back( static_cast<HotKeyEvent>( index ) );
    }
    return events;
}

// A configuration that cannot be written (a read-only folder, a full disk) keeps the change for this run only; the
// old file stays as it was, and the player is told that the change will not last.
void saveSettingsOrWarn( const tarnwick::Settings& settings )
{
    if ( settings.save( CONFIGURATION_FILE_NAME ) ) {
        return;
    }
    const std::string path = concatPath( getConfigDirectory( APPLICATION_NAME ), CONFIGURATION_FILE_NAME );
    logError( "Game::globalKeyDownEvent", "Unable to save the settings file " + path );
    std::fprintf( stderr, "The settings could not be saved to %s: the change holds for this run only.\n",
                  path.c_str() );
}
} // namespace

namespace Game
{
const char* getHotKeyCategoryName( HotKeyCategory category )
{
    switch ( category ) {
    case HotKeyCategory::DEFAULT_EVENTS:
        return "Default Actions";
    case HotKeyCategory::GLOBAL_EVENTS:
        return "Global Actions";
    default:
        ENGINE_CHECK( false );
        return "";
    }
}

// Event names are looked up in the current language, so the language must be chosen before this
// runs. The path given is only read; the save at the end goes to the file in the configuration
// directory.
void HotKeysLoad( const std::string& path )
{
    // Without this reset, an event the file doesn't mention would keep the key of an earlier load.
    for ( HotKeyEventInfo& info : hotKeyEventInfo ) {
        info.key = info.defaultKey;
    }

    // The separator and the comment sign must match what HotKeyGetFileContent writes.
    TinyConfig config( '=', '#' );
    if ( isRegularFile( path ) && config.Load( path ) ) {
        const std::map<std::string, Key> keys = getKeysByFileName();
        for ( const HotKeyEvent event : getEvents() ) {
            const std::string value = config.getString( getEventFileName( event ) );
            if ( value.empty() ) {
                continue;
            }
            const auto found = keys.find( toUpper( value ) );
            if ( found != keys.end() ) {
                setHotKeyForEvent( event, found->second );
            }
        }
    }

    // A file that cannot be written is logged by the save; the hotkeys just loaded stay in use.
    static_cast<void>( HotKeySave() );
}

// Gathers lines from three sources: those the parser refused, events whose value gives no known
// key, and names that belong to no event. The hotkey table is only read.
std::vector<TinyConfig::RefusedLine> findRefusedHotKeyLines( const TinyConfig& config )
{
    std::vector<TinyConfig::RefusedLine> refused = config.refusedLines();
    std::set<size_t> eventLines;
    const std::map<std::string, Key> keys = getKeysByFileName();
    for ( const HotKeyEvent event : getEvents() ) {
        const TinyConfig::Line line = config.lineOf( getEventFileName( event ) );
        // Number 0 stands for an event the file doesn't have, which is no error.
        if ( line.number == 0 ) {
            continue;
        }
        // Noted before the value is judged: a line with a bad key is still a known action and must
        // not be reported again by the loop below.
        eventLines.insert( line.number );
        const std::string value = config.getString( getEventFileName( event ) );
        if ( value.empty() || keys.count( toUpper( value ) ) == 0 ) {
            refused.push_back( { line, std::string( value.empty() ? "no key given" : "names no key" ) +
                                           "; the default " + getKeyFileName( findEventInfo( event )->defaultKey ) +
                                           " is kept" } );
        }
    }
    for ( const std::string& name : config.keys() ) {
        const TinyConfig::Line line = config.lineOf( name );
        if ( eventLines.count( line.number ) == 0 ) {
            refused.push_back( { line, "not an action of this version; ignored" } );
        }
    }
    // Stable, so that several remarks on one line number keep the order in which they were added.
    std::stable_sort( refused.begin(), refused.end(),
                      []( const TinyConfig::RefusedLine& first, const TinyConfig::RefusedLine& second ) {
                          return first.line.number < second.line.number;
                      } );
    return refused;
}

bool HotKeySave()
{
    const std::string path = concatPath( getConfigDirectory( APPLICATION_NAME ), HOTKEY_FILE_NAME );
    if ( !replaceFileContents( path, HotKeyGetFileContent() ) ) {
        logError( "Game::HotKeySave", "Unable to open the hotkey settings file " + path );
        return false;
    }
    return true;
}

// A heading is written whenever the category differs from the previous event's. With the present
// table that gives two: one above the six default events, one above the two global ones. Rows of
// one category must stay together, or its heading appears twice.
std::string HotKeyGetFileContent()
{
    std::string text = "# tarnwick hotkey file (saved by version " + getVersion() + ")\n\n";

    // The first event's category equals the starting value of previousCategory, so without this
    // flag the first heading would be left out.
    bool isFirstCategory = true;
    HotKeyCategory previousCategory = HotKeyCategory::DEFAULT_EVENTS;
    for ( const auto& [event, category] : getAllHotKeyEvents() ) {
        if ( isFirstCategory || category != previousCategory ) {
            if ( !isFirstCategory ) {
                text += "\n";
            }
            text += std::string( "# " ) + getHotKeyCategoryName( category ) + ":\n";
            isFirstCategory = false;
            previousCategory = category;
        }
        text += std::string( getEventFileName( event ) ) + " = " + getHotKeyNameByEventId( event ) + "\n";
    }
    return text;
}

bool HotKeyPressEvent( HotKeyEvent event )
{
    const EventProcessing::EventEngine& engine = EventProcessing::EventEngine::instance();
    return engine.isKeyPressed() && engine.getKeyValue() == getHotKeyForEvent( event );
}

bool HotKeyHoldEvent( HotKeyEvent event )
{
    const EventProcessing::EventEngine& engine = EventProcessing::EventEngine::instance();
    return engine.isKeyHeld() && engine.getKeyValue() == getHotKeyForEvent( event );
}

EventProcessing::Key getHotKeyForEvent( HotKeyEvent event )
{
    const HotKeyEventInfo* info = findEventInfo( event );
    return info != nullptr ? info->key : Key::NONE;
}

// Changes the table only; HotKeySave writes it out. Nothing stops two events from sharing a key.
void setHotKeyForEvent( HotKeyEvent event, EventProcessing::Key key )
{
    HotKeyEventInfo* info = findEventInfo( event );
    if ( info != nullptr ) {
        info->key = key;
    }
}

// The untranslated table text, including its "hotkey|" prefix; getEventFileName passes it through
// the translation.
const char* getHotKeyEventNameByEventId( HotKeyEvent event )
{
    const HotKeyEventInfo* info = findEventInfo( event );
    return info != nullptr ? info->name : "";
}

std::string getHotKeyNameByEventId( HotKeyEvent event )
{
    return getKeyFileName( getHotKeyForEvent( event ) );
}

std::vector<std::pair<HotKeyEvent, HotKeyCategory>> getAllHotKeyEvents()
{
    std::vector<std::pair<HotKeyEvent, HotKeyCategory>> events;
    for ( const HotKeyEvent event : getEvents() ) {
        events.emplace_back( event, hotKeyEventInfo[static_cast<size_t>( event )].category );
    }
    return events;
}

namespace
{
    // A switch of the page's control that is not saved yet.
    bool isFullScreenSaveDue = false;
} // namespace

// The settings are saved only by a later settleFullScreen, which the caller has to see to.
void switchFullScreen()
{
    // The display alone, from its own state (the player may have left full screen without the game): no frame is
    // drawn and nothing saved here.
    Display::instance().engine().toggleFullScreen();
    isFullScreenSaveDue = true;
}

void toggleFullScreen()
{
    switchFullScreen();
    settleFullScreen();
}

// Can be called when nothing was switched: with no change to follow and no save due, it neither
// draws nor saves.
void settleFullScreen()
{
    tarnwick::Settings& settings = tarnwick::Settings::instance();
    if ( settings.followFullScreen() ) {
        Display& display = Display::instance();
        display.render( { 0, 0, display.width(), display.height() } );
        isFullScreenSaveDue = true;
    }
    // Also true after switchFullScreen when the settings had nothing to follow, so the two reasons
    // lead to a single save.
    if ( isFullScreenSaveDue ) {
        // Cleared before the save, so a failing save warns once instead of at every later call.
        isFullScreenSaveDue = false;
        saveSettingsOrWarn( settings );
    }
}

void globalKeyDownEvent( EventProcessing::Key key, int32_t modifiers )
{
    // With the default keys, F4 switches full screen but Alt+F4 does nothing here. Other
    // modifiers, such as Shift, don't block the hotkeys.
    if ( ( modifiers & ( EventProcessing::MOD_ALT | EventProcessing::MOD_CTRL ) ) != 0 ) {
        return;
    }

    tarnwick::Settings& settings = tarnwick::Settings::instance();
    // If both events are bound to the same key, full screen wins and text support mode is not
    // reached.
    if ( key == getHotKeyForEvent( HotKeyEvent::GLOBAL_TOGGLE_FULLSCREEN ) ) {
        toggleFullScreen();
    } else if ( key == getHotKeyForEvent( HotKeyEvent::GLOBAL_TOGGLE_TEXT_SUPPORT_MODE ) ) {
        // The setting and the log's flag change together.
        settings.setTextSupportMode( !settings.isTextSupportModeEnabled() );
        saveSettingsOrWarn( settings );
    }
}
} // namespace Game
