#include "tarnwick/game/settings.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "engine/logging.h"
#include "engine/screen.h"
#include "engine/system.h"
#include "engine/tinyconfig.h"
#include "tarnwick/game/version.h"
#include "tarnwick/gui/ui_tool.h"

namespace
{
const char* const APPLICATION_NAME = "tarnwick";

// Configuration keys, in the order the file lists them.
const std::string KEY_RESOLUTION = "resolution";
const std::string KEY_SOUND_VOLUME = "sound volume";
const std::string KEY_MUSIC_VOLUME = "music volume";
const std::string KEY_FULLSCREEN = "fullscreen";
const std::string KEY_DEBUG = "debug";
const std::string KEY_LANGUAGE = "lang";
const std::string KEY_TEXT_SUPPORT_MODE = "text support mode";
const std::string KEY_3D_AUDIO = "3d audio";
const std::string KEY_SYSTEM_INFO = "system info";
const std::string KEY_CURSOR_SOFT_RENDERING = "cursor soft rendering";
const std::string KEY_SCREEN_SCALING_TYPE = "screen scaling type";
const std::string KEY_FIRST_TIME_GAME_RUN = "first time game run";

constexpr int32_t MIN_VOLUME = 0;
constexpr int32_t MAX_VOLUME = 10;

const char* onOff( bool value )
{
    return value ? "on" : "off";
}

std::string keyLine( const std::string& key, const std::string& value )
{
    return key + " = " + value + "\n";
}

// Why a value of the key does not take effect as written; empty when it does.
std::string judgeValue( const std::string& key, const std::string& value )
{
    if ( key == KEY_FULLSCREEN || key == KEY_SYSTEM_INFO || key == KEY_CURSOR_SOFT_RENDERING ||
         key == KEY_TEXT_SUPPORT_MODE || key == KEY_3D_AUDIO ) {
        return value == "on" || value == "off" ? std::string() : "only \"on\" and \"off\" are understood; read as off";
    }
    if ( key == KEY_FIRST_TIME_GAME_RUN ) {
        return value == "on" || value == "off" ? std::string()
                                               : "only \"on\" and \"off\" are understood; left as it was";
    }
    if ( key == KEY_SOUND_VOLUME || key == KEY_MUSIC_VOLUME ) {
        if ( !TinyConfig::isInteger( value ) ) {
            return "not a whole number; read as 0";
        }
        const int32_t volume = std::stoi( value );
        return volume < MIN_VOLUME || volume > MAX_VOLUME
                   ? "outside 0 to 10; read as " + std::to_string( std::clamp( volume, MIN_VOLUME, MAX_VOLUME ) )
                   : std::string();
    }
    if ( key == KEY_RESOLUTION ) {
        return TinyConfig::isResolution( value ) ? std::string()
                                                 : "not a resolution such as 1024x768 or 800x600:1600x1200; read as "
                                                   "800x600:800x600";
    }
    if ( key == KEY_SCREEN_SCALING_TYPE ) {
        return value == "nearest" || value == "linear"
                   ? std::string()
                   : "only \"nearest\" and \"linear\" are understood; read as linear";
    }
    if ( key == KEY_DEBUG || key == KEY_LANGUAGE ) {
        return {};
    }
    return "not a setting of this version; ignored";
}

std::string getProgramDirectory( const std::string& programPath )
{
    return getParentDirectory( programPath );
}
} // namespace

namespace tarnwick
{
Settings& Settings::instance()
{
    static Settings settings;
    return settings;
}

bool Settings::load( const std::string& path )
{
    TinyConfig config( '=', '#' );
    if ( !config.Load( path ) ) {
        return false;
    }

    // Only the exact lower-case words count: "On" leaves a switch off.
    auto isOn = [&config]( const std::string& key ) { return config.getString( key ) == "on"; };

    if ( config.hasKey( KEY_FULLSCREEN ) ) {
        setFullScreen( isOn( KEY_FULLSCREEN ) );
    }
    if ( config.hasKey( KEY_SYSTEM_INFO ) ) {
        setSystemInfo( isOn( KEY_SYSTEM_INFO ) );
    }
    if ( config.hasKey( KEY_CURSOR_SOFT_RENDERING ) ) {
        _isCursorSoftRenderingEnabled = isOn( KEY_CURSOR_SOFT_RENDERING );
        Display::instance().cursor().enableSoftwareEmulation( _isCursorSoftRenderingEnabled );
    }
    if ( config.hasKey( KEY_SCREEN_SCALING_TYPE ) ) {
        setNearestScaling( config.getString( KEY_SCREEN_SCALING_TYPE ) == "nearest" );
    }
    if ( config.hasKey( KEY_TEXT_SUPPORT_MODE ) ) {
        setTextSupportMode( isOn( KEY_TEXT_SUPPORT_MODE ) );
    }
    if ( config.hasKey( KEY_MUSIC_VOLUME ) ) {
        setMusicVolume( config.getInt( KEY_MUSIC_VOLUME ) );
    }
    if ( config.hasKey( KEY_SOUND_VOLUME ) ) {
        setSoundVolume( config.getInt( KEY_SOUND_VOLUME ) );
    }
    if ( config.hasKey( KEY_3D_AUDIO ) ) {
        _is3DAudioEnabled = isOn( KEY_3D_AUDIO );
    }
    if ( config.hasKey( KEY_RESOLUTION ) ) {
        _resolution = config.getResolution( KEY_RESOLUTION, ResolutionInfo{ 800, 600, 800, 600 } );
    }
    // The language is kept as written: the start-up loads its catalogue, and a later save must not drop it.
    if ( config.hasKey( KEY_LANGUAGE ) ) {
        setLanguage( config.getString( KEY_LANGUAGE ) );
    }
    if ( config.hasKey( KEY_FIRST_TIME_GAME_RUN ) && config.getString( KEY_FIRST_TIME_GAME_RUN ) == "off" ) {
        _isFirstGameRun = false;
    }

    return true;
}

std::vector<TinyConfig::RefusedLine> Settings::findRefusedLines( const TinyConfig& config )
{
    std::vector<TinyConfig::RefusedLine> refused = config.refusedLines();
    for ( const std::string& key : config.keys() ) {
        std::string reason = judgeValue( key, config.getString( key ) );
        if ( !reason.empty() ) {
            refused.push_back( { config.lineOf( key ), std::move( reason ) } );
        }
    }
    std::stable_sort( refused.begin(), refused.end(),
                      []( const TinyConfig::RefusedLine& first, const TinyConfig::RefusedLine& second ) {
                          return first.line.number < second.line.number;
                      } );
    return refused;
}

bool Settings::save( const std::string& fileName ) const
{
    if ( fileName.empty() ) {
        return false;
    }

    return replaceFileContents( concatPath( getConfigDirectory( APPLICATION_NAME ), fileName ), toString() );
}

std::string Settings::toString() const
{
    const Display& display = Display::instance();
    const Size screenSize = display.screenSize();

    std::string text = "# tarnwick configuration file (saved by version " + getVersion() + ")\n";
    text += "\n# !!! WARNING !!!\n";
    text += "# Only modify this file if you are absolutely sure of what you are doing!\n";
    text += "# !!! WARNING !!!\n";

    text += "\n# Resolution: in-game width x height : on-screen width x height\n";
    text +=
        keyLine( KEY_RESOLUTION, std::to_string( display.width() ) + "x" + std::to_string( display.height() ) + ":" +
                                     std::to_string( screenSize.width ) + "x" + std::to_string( screenSize.height ) );

    text += "\n# Sound volume: 0 - 10\n";
    text += keyLine( KEY_SOUND_VOLUME, std::to_string( _soundVolume ) );

    text += "\n# Music volume: 0 - 10\n";
    text += keyLine( KEY_MUSIC_VOLUME, std::to_string( _musicVolume ) );

    text += "\n# Toggle fullscreen mode: on/off\n";
    text += keyLine( KEY_FULLSCREEN, onOff( _isFullScreen ) );

    text += "\n# Print debug messages (only for development, see src/engine/logging.h for possible values)\n";
    text += keyLine( KEY_DEBUG, std::to_string( getDebugMask() ) );

    text += "\n# Game language (an empty value means English)\n";
    text += keyLine( KEY_LANGUAGE, _language );

    text += "\n# Enable text support mode that outputs extra information in console window: on/off\n";
    text += keyLine( KEY_TEXT_SUPPORT_MODE, onOff( _isTextSupportModeEnabled ) );

    text += "\n# Enable 3D audio for objects on Adventure Map: on/off\n";
    text += keyLine( KEY_3D_AUDIO, onOff( _is3DAudioEnabled ) );

    text += "\n# Display system information: on/off\n";
    text += keyLine( KEY_SYSTEM_INFO, onOff( _isSystemInfoEnabled ) );

    text += "\n# Enable cursor software rendering: on/off\n";
    text += keyLine( KEY_CURSOR_SOFT_RENDERING, onOff( _isCursorSoftRenderingEnabled ) );

    text += "\n# Screen scaling type: nearest or linear\n";
    text += keyLine( KEY_SCREEN_SCALING_TYPE, _isNearestScalingEnabled ? "nearest" : "linear" );

    text += "\n# First time game run (show additional hints): on/off\n";
    text += keyLine( KEY_FIRST_TIME_GAME_RUN, onOff( _isFirstGameRun ) );

    return text;
}

void Settings::setFullScreen( bool enable )
{
    Display& display = Display::instance();
    if ( enable == display.engine().isFullScreen() ) {
        return;
    }

    display.engine().toggleFullScreen();
    display.render( { 0, 0, display.width(), display.height() } );

    // Inverted rather than set: the field follows the engine's state, both starting windowed.
    _isFullScreen = !_isFullScreen;
}

void Settings::setSoundVolume( int32_t volume )
{
    _soundVolume = std::clamp( volume, MIN_VOLUME, MAX_VOLUME );
}

void Settings::setMusicVolume( int32_t volume )
{
    _musicVolume = std::clamp( volume, MIN_VOLUME, MAX_VOLUME );
}

void Settings::setTextSupportMode( bool enable )
{
    _isTextSupportModeEnabled = enable;
    ::setTextSupportMode( enable );
}

void Settings::setSystemInfo( bool enable )
{
    _isSystemInfoEnabled = enable;
    systemInfoHooks().isEnabled = enable;
}

void Settings::setNearestScaling( bool enable )
{
    _isNearestScalingEnabled = enable;

    BaseRenderEngine& engine = Display::instance().engine();
    if ( engine.isNearestScaling() != enable ) {
        engine.setNearestScaling( enable );
    }
}

std::vector<std::string> Settings::dataDirectoryCandidates()
{
    std::vector<std::string> candidates;
    auto addOnce = [&candidates]( const std::string& directory ) {
        if ( std::find( candidates.begin(), candidates.end(), directory ) == candidates.end() ) {
            candidates.push_back( directory );
        }
    };

    if ( const std::optional<std::string> dataDirectory = getEnvironmentValue( "TARNWICK_DATA" ) ) {
        addOnce( *dataDirectory );
    }
    addOnce( getProgramDirectory( instance().programPath() ) );
    addOnce( getConfigDirectory( APPLICATION_NAME ) );
    addOnce( getDataDirectory( APPLICATION_NAME ) );
    return candidates;
}

const std::vector<std::string>& Settings::dataDirectories()
{
    static const std::vector<std::string> directories = []() {
        std::vector<std::string> existing;
        for ( const std::string& directory : dataDirectoryCandidates() ) {
            if ( !directory.empty() && isDirectory( directory ) ) {
                existing.push_back( directory );
            }
        }
        return existing;
    }();

    return directories;
}

std::vector<std::string> Settings::findFiles( const std::string& subDirectory, const std::string& name,
                                              bool exactMatch )
{
    std::vector<std::string> files;

    for ( const std::string& directory : dataDirectories() ) {
        const std::string base = subDirectory.empty() ? directory : concatPath( directory, subDirectory );
        if ( !isDirectory( base ) ) {
            continue;
        }

        if ( exactMatch ) {
            const std::string path = concatPath( base, name );
            if ( isRegularFile( path ) ) {
                files.push_back( path );
            }
        } else {
            listFilesBySuffix( base, name, files );
        }
    }

    return files;
}

std::string Settings::findFile( const std::string& subDirectory, const std::string& name )
{
    const std::vector<std::string> files = findFiles( subDirectory, name, true );
    return files.empty() ? name : files.back();
}
} // namespace tarnwick
