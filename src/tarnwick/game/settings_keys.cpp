/*
 * Checks, reads and writes the keys of the configuration file from one constant table. Each row's
 * function pointers do the work: the judge explains a value that will not take effect as written,
 * the apply step moves the value from the TinyConfig into Settings, and the write step makes the
 * text to save. The judges change nothing, so their messages must be kept in step with the apply
 * steps. Row order is file order, while a separate number orders the applying. The lookups at the
 * end share one vector copied from the table and hand out pointers into it.
 */
#include "tarnwick/game/settings_keys.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "engine/logging.h"
#include "engine/screen.h"
#include "tarnwick/game/settings.h"

namespace
{
using tarnwick::Settings;

// The forms a value takes: how it is judged and written. Only the exact lower-case words count: "On" is not "on".
const char* onOff( bool value )
{
    // The table's writers wrap this pointer in std::string because a lambda converts to the row's
    // function pointer only when its return type is exactly std::string.
    return value ? "on" : "off";
}

bool isOn( const TinyConfig& config, const std::string& key )
{
    // Any other text, such as "On", "1" or an empty value, reads as off, which is what judgeSwitch
    // announces.
    return config.getString( key ) == "on";
}

std::string judgeSwitch( const std::string& value )
{
    return value == "on" || value == "off" ? std::string() : "only \"on\" and \"off\" are understood; read as off";
}

// Belongs with an apply step that acts on "off" alone: an unknown word such as "no" leaves the
// setting unchanged, where a judgeSwitch key would be turned off.
std::string judgeKeptSwitch( const std::string& value )
{
    return value == "on" || value == "off" ? std::string() : "only \"on\" and \"off\" are understood; left as it was";
}

std::string judgeVolume( const std::string& value )
{
    // Must come before std::stoi, which throws on text without a number and would read "12abc" as
    // 12.
    if ( !TinyConfig::isInteger( value ) ) {
        return "not a whole number; read as 0";
    }
    const int32_t volume = std::stoi( value );
    // With limits of 0 and 10, "15" clamps to 10, differs from the original and gives "outside 0
    // to 10; read as 10"; "7" clamps to itself and gives the empty string. The message spells the
    // limits out, so it has to change along with the constants.
    const int32_t clamped = std::clamp( volume, Settings::MIN_VOLUME, Settings::MAX_VOLUME );
    return volume == clamped ? std::string() : "outside 0 to 10; read as " + std::to_string( clamped );
}

std::string resolutionText( const ResolutionInfo& resolution )
{
    // Game size first, then screen size: { 800, 600, 1600, 1200 } gives "800x600:1600x1200". Both
    // halves are written even when they are equal.
    return std::to_string( resolution.gameWidth ) + "x" + std::to_string( resolution.gameHeight ) + ":" +
           std::to_string( resolution.screenWidth ) + "x" + std::to_string( resolution.screenHeight );
}

std::string judgeResolution( const std::string& value )
{
    return TinyConfig::isResolution( value ) ? std::string()
                                             : "not a resolution such as 1024x768 or 800x600:1600x1200; read as " +
                                                   resolutionText( Settings::DEFAULT_RESOLUTION );
}

std::string judgeScaling( const std::string& value )
{
    return value == "nearest" || value == "linear" ? std::string()
                                                   : "only \"nearest\" and \"linear\" are understood; read as linear";
}

std::string takeAsWritten( const std::string& /* value */ )
{
    return {};
}

// The file's resolution is the display's, as it is when the file is written.
std::string writeResolution( const Settings& /* settings */ )
{
    const Display& display = Display::instance();
    const Size screenSize = display.screenSize();
    return resolutionText( { display.width(), display.height(), screenSize.width, screenSize.height } );
}

// The keys in file order, each with its rules.
constexpr tarnwick::SettingKey KEYS[] = {
    { "resolution", "Resolution: in-game width x height : on-screen width x height", judgeResolution,
      []( Settings& settings, const TinyConfig& config, const std::string& key ) {
          // The fallback must stay the same default that judgeResolution names in its message.
          settings.setResolutionInfo( config.getResolution( key, Settings::DEFAULT_RESOLUTION ) );
      },
      writeResolution, 9 },
    { "sound volume", "Sound volume: 0 - 10", judgeVolume,
      []( Settings& settings, const TinyConfig& config, const std::string& key ) {
          // The number is handed over unclamped; judgeVolume only words the outcome and does not
          // alter the value.
          settings.setSoundVolume( config.getInt( key ) );
      },
      []( const Settings& settings ) { return std::to_string( settings.soundVolume() ); }, 7 },
    { "music volume", "Music volume: 0 - 10", judgeVolume,
      []( Settings& settings, const TinyConfig& config, const std::string& key ) {
          settings.setMusicVolume( config.getInt( key ) );
      },
      []( const Settings& settings ) { return std::to_string( settings.musicVolume() ); }, 6 },
    { "fullscreen", "Toggle fullscreen mode: on/off", judgeSwitch,
      []( Settings& settings, const TinyConfig& config, const std::string& key ) {
          settings.setFullScreen( isOn( config, key ) );
      },
      []( const Settings& settings ) { return std::string( onOff( settings.isFullScreen() ) ); }, 1 },
    // The mask belongs to the log; the file carries it for the developer who edits it.
    { "debug", "Print debug messages (only for development, see src/engine/logging.h for possible values)",
      takeAsWritten, nullptr, []( const Settings& /* settings */ ) { return std::to_string( getDebugMask() ); }, 0 },
    // Kept as written: the start-up loads its catalogue, and a later save must not drop it.
    { "lang", "Game language (an empty value means English)", takeAsWritten,
      []( Settings& settings, const TinyConfig& config, const std::string& key ) {
          settings.setLanguage( config.getString( key ) );
      },
      []( const Settings& settings ) { return settings.language(); }, 10 },
    { "text support mode", "Enable text support mode that outputs extra information in console window: on/off",
      judgeSwitch,
      []( Settings& settings, const TinyConfig& config, const std::string& key ) {
          settings.setTextSupportMode( isOn( config, key ) );
      },
      []( const Settings& settings ) { return std::string( onOff( settings.isTextSupportModeEnabled() ) ); }, 5 },
    { "3d audio", "Enable 3D audio for objects on Adventure Map: on/off", judgeSwitch,
      []( Settings& settings, const TinyConfig& config, const std::string& key ) {
          settings.set3DAudio( isOn( config, key ) );
      },
      []( const Settings& settings ) { return std::string( onOff( settings.is3DAudioEnabled() ) ); }, 8 },
    { "system info", "Display system information: on/off", judgeSwitch,
      []( Settings& settings, const TinyConfig& config, const std::string& key ) {
          settings.setSystemInfo( isOn( config, key ) );
      },
      []( const Settings& settings ) { return std::string( onOff( settings.isSystemInfoEnabled() ) ); }, 2 },
    // Read from the file, the choice also reaches the cursor at once.
    { "cursor soft rendering", "Enable cursor software rendering: on/off", judgeSwitch,
      []( Settings& settings, const TinyConfig& config, const std::string& key ) {
          settings.setCursorSoftRendering( isOn( config, key ) );
          // Runs after the setter because it reads the flag back from the settings.
          Display::instance().cursor().enableSoftwareEmulation( settings.isCursorSoftRenderingEnabled() );
      },
      []( const Settings& settings ) { return std::string( onOff( settings.isCursorSoftRenderingEnabled() ) ); }, 3 },
    { "screen scaling type", "Screen scaling type: nearest or linear", judgeScaling,
      []( Settings& settings, const TinyConfig& config, const std::string& key ) {
          // Every value but "nearest" selects linear, in agreement with judgeScaling.
          settings.setNearestScaling( config.getString( key ) == "nearest" );
      },
      []( const Settings& settings ) {
          return std::string( settings.isNearestScalingEnabled() ? "nearest" : "linear" );
      },
      4 },
    // Only "off" changes it: the hints stay until the player has seen them.
    { "first time game run", "First time game run (show additional hints): on/off", judgeKeptSwitch,
      []( Settings& settings, const TinyConfig& config, const std::string& key ) {
          // Both "on" and an unknown word fall through without touching the setting.
          if ( config.getString( key ) == "off" ) {
              settings.setFirstGameRun( false );
          }
      },
      []( const Settings& settings ) { return std::string( onOff( settings.isFirstGameRun() ) ); }, 11 },
};
} // namespace

namespace tarnwick
{
const std::vector<SettingKey>& settingKeys()
{
    // Built once, on the first call, and never changed afterwards, so pointers to its elements
    // stay valid for the callers of the two functions below.
    static const std::vector<SettingKey> keys( std::begin( KEYS ), std::end( KEYS ) );
    return keys;
}

std::vector<const SettingKey*> settingKeysInApplyOrder()
{
    std::vector<const SettingKey*> applied;
    for ( const SettingKey& key : settingKeys() ) {
        // Leaves out "debug", which is written but not read back; its order number 0 therefore
        // never takes part in the sorting.
        if ( key.apply != nullptr ) {
            applied.push_back( &key );
        }
    }
    // Sorting pointers leaves the shared vector in file order. std::sort does not keep equal
    // elements in place, so the numbers of applied keys must be distinct: now 1 to 11, from
    // "fullscreen" through "resolution" at 9 and "lang" at 10 to "first time game run".
    std::sort( applied.begin(), applied.end(), []( const SettingKey* first, const SettingKey* second ) {
        return first->applyOrder < second->applyOrder;
    } );
    return applied;
}

const SettingKey* findSettingKey( const std::string& name )
{
    const std::vector<SettingKey>& keys = settingKeys();
    // Compares the characters, not the pointers, so the name must match exactly, including case
    // and inner spaces.
    const auto found =
        std::find_if( keys.begin(), keys.end(), [&name]( const SettingKey& key ) { return name == key.name; } );
    // The end iterator must not be dereferenced, hence the test first. A found row may still have
    // a null apply, as "debug" does, so check it before calling.
    return found == keys.end() ? nullptr : &*found;
}
} // namespace tarnwick
