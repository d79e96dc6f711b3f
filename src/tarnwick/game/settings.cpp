/*
 * Applies a parsed configuration file to one shared settings object, writes that object back as
 * text, and finds data files across several directories. Loading, judging and saving all go
 * through the table of setting keys, so a key's name, parser and writer stay together. Some
 * setters also push their value into the display or other global state, so the stored choices and
 * the running program change together. The file search depends on the program path, which has to
 * be set before the first search because the directory list is then kept.
 */
#include "tarnwick/game/settings.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "engine/logging.h"
#include "engine/screen.h"
#include "engine/system.h"
#include "engine/tinyconfig.h"
#include "tarnwick/game/settings_keys.h"
#include "tarnwick/game/version.h"
#include "tarnwick/gui/ui_tool.h"

namespace
{
const char* const APPLICATION_NAME = "tarnwick";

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

    // Keys are applied in the table's own order, whatever their order in the file. A key the file
    // lacks keeps its current value; it is not reset to the default.
    for ( const SettingKey* key : settingKeysInApplyOrder() ) {
        if ( config.hasKey( key->name ) ) {
            key->apply( *this, config, key->name );
        }
    }
    return true;
}

std::vector<TinyConfig::RefusedLine> Settings::findRefusedLines( const TinyConfig& config )
{
    std::vector<TinyConfig::RefusedLine> refused = config.refusedLines();
    for ( const std::string& key : config.keys() ) {
        // A null entry means an unknown name; for a known one, an empty reason means the value is
        // accepted.
        const SettingKey* settingKey = findSettingKey( key );
        std::string reason = settingKey == nullptr ? "not a setting of this version; ignored"
                                                   : settingKey->judge( config.getString( key ) );
        if ( !reason.empty() ) {
            refused.push_back( { config.lineOf( key ), std::move( reason ) } );
        }
    }
    // Refusals from the reader and from the loop above are merged by line number; the stable sort
    // keeps the reader's first where two share a line.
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
    std::string text = "# tarnwick configuration file (saved by version " + getVersion() + ")\n";
    text += "\n# !!! WARNING !!!\n";
    text += "# Only modify this file if you are absolutely sure of what you are doing!\n";
    text += "# !!! WARNING !!!\n";
    for ( const SettingKey& key : settingKeys() ) {
        text += std::string( "\n# " ) + key.comment + "\n";
        text += std::string( key.name ) + " = " + key.write( *this ) + "\n";
    }
    return text;
}

void Settings::restoreDefaults()
{
    const Choices defaults;
    // This must come before the assignment below, because setFullScreen inverts the stored field.
    // Starting from full screen, it turns true into false; with the defaults copied first, false
    // would become true while the display is windowed.
    setFullScreen( defaults.isFullScreen );
    _choices = defaults;
    ::setTextSupportMode( defaults.isTextSupportModeEnabled );
    systemInfoHooks().isEnabled = defaults.isSystemInfoEnabled;
    Display::instance().cursor().enableSoftwareEmulation( defaults.isCursorSoftRenderingEnabled );
    setNearestScaling( defaults.isNearestScalingEnabled );
}

void Settings::setFullScreen( bool enable )
{
    Display& display = Display::instance();
    // The engine's state decides, not the stored field, so a repeated request neither toggles nor
    // redraws.
    if ( enable == display.engine().isFullScreen() ) {
        return;
    }

    display.engine().toggleFullScreen();
    display.render( { 0, 0, display.width(), display.height() } );

    // Inverted rather than set: the field follows the engine's state, both starting windowed (where something else
    // changes the engine's state, followFullScreen brings the field back to it).
    _choices.isFullScreen = !_choices.isFullScreen;
}

bool Settings::followFullScreen()
{
    const bool isFullScreen = Display::instance().engine().isFullScreen();
    if ( _choices.isFullScreen == isFullScreen ) {
        return false;
    }
    _choices.isFullScreen = isFullScreen;
    return true;
}

void Settings::setSoundVolume( int32_t volume )
{
    // Out-of-range values are pulled to the nearest limit: 15 becomes 10 and -3 becomes 0.
    _choices.soundVolume = std::clamp( volume, MIN_VOLUME, MAX_VOLUME );
}

void Settings::setMusicVolume( int32_t volume )
{
    _choices.musicVolume = std::clamp( volume, MIN_VOLUME, MAX_VOLUME );
}

void Settings::setTextSupportMode( bool enable )
{
    _choices.isTextSupportModeEnabled = enable;
    ::setTextSupportMode( enable );
}

void Settings::setSystemInfo( bool enable )
{
    _choices.isSystemInfoEnabled = enable;
    systemInfoHooks().isEnabled = enable;
}

void Settings::setNearestScaling( bool enable )
{
    _choices.isNearestScalingEnabled = enable;

    BaseRenderEngine& engine = Display::instance().engine();
    // The choice is stored in any case; the engine is called only when its state differs.
    if ( engine.isNearestScaling() != enable ) {
        engine.setNearestScaling( enable );
    }
}

std::vector<std::string> Settings::dataDirectoryCandidates()
{
    std::vector<std::string> candidates;
    // Keeps the first position of a repeated directory. The comparison is of plain text, so two
    // spellings of one directory both stay.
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

std::vector<std::string> Settings::existingDataDirectories()
{
    std::vector<std::string> existing;
    for ( const std::string& directory : dataDirectoryCandidates() ) {
        if ( !directory.empty() && isDirectory( directory ) ) {
            existing.push_back( directory );
        }
    }
    return existing;
}

const std::vector<std::string>& Settings::dataDirectories()
{
    // Filled at the first call and kept until the program ends: a program path set or a directory
    // created later has no effect on it.
    static const std::vector<std::string> directories = existingDataDirectories();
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
    // Later directories override earlier ones: a file present in both the program's and the
    // configuration directory is taken from the latter. A returned name therefore doesn't prove
    // that the file exists.
    return files.empty() ? name : files.back();
}
} // namespace tarnwick
