#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/resolution_info.h"
#include "engine/tinyconfig.h"

namespace tarnwick
{
// The user's choices, read from and written to "tarnwick.cfg", and the data-directory search.
class Settings
{
public:
    static Settings& instance();

    static constexpr int32_t MIN_VOLUME = 0;
    static constexpr int32_t MAX_VOLUME = 10;
    // Also what a resolution in the file that cannot be read stands for.
    static constexpr ResolutionInfo DEFAULT_RESOLUTION{ 800, 600, 800, 600 };

    Settings( const Settings& ) = delete;
    Settings& operator=( const Settings& ) = delete;

    // Reads the file and applies it. False when the file cannot be read; nothing changes then.
    [[nodiscard]] bool load( const std::string& path );
    // The lines of a configuration file, read as `load` reads it, that do not take effect as written: the reader's
    // own refusals, names that are no setting, and values that fall back; in file order. "debug" is carried but
    // not applied and "lang" is taken as written, so their values are not judged.
    static std::vector<TinyConfig::RefusedLine> findRefusedLines( const TinyConfig& config );
    // Writes the configuration file into the configuration directory, replacing the old one only
    // once the new text is completely on disk. False when the name is empty or writing failed.
    [[nodiscard]] bool save( const std::string& fileName = "tarnwick.cfg" ) const;
    // The text of the configuration file.
    std::string toString() const;
    // Brings every choice back to its default, and the display, the cursor, the log and the information overlay
    // with it. The program path and the data directories stay.
    void restoreDefaults();

    // Brings the window to the requested state, toggling the render engine when it differs.
    void setFullScreen( bool enable );
    // Takes the display's full-screen state when something other than the settings changed it (in a browser the
    // player leaves full screen with the browser's own key or gesture); true when the setting changed.
    bool followFullScreen();
    bool isFullScreen() const { return _choices.isFullScreen; }

    const std::string& programPath() const { return _programPath; }
    void setProgramPath( const std::string& path ) { _programPath = path; }

    const std::string& language() const { return _choices.language; }
    void setLanguage( const std::string& language ) { _choices.language = language; }

    int32_t soundVolume() const { return _choices.soundVolume; }
    void setSoundVolume( int32_t volume );
    int32_t musicVolume() const { return _choices.musicVolume; }
    void setMusicVolume( int32_t volume );

    const ResolutionInfo& resolutionInfo() const { return _choices.resolution; }
    void setResolutionInfo( const ResolutionInfo& resolution ) { _choices.resolution = resolution; }

    bool is3DAudioEnabled() const { return _choices.is3DAudioEnabled; }
    void set3DAudio( bool enable ) { _choices.is3DAudioEnabled = enable; }

    bool isTextSupportModeEnabled() const { return _choices.isTextSupportModeEnabled; }
    void setTextSupportMode( bool enable );

    bool isSystemInfoEnabled() const { return _choices.isSystemInfoEnabled; }
    void setSystemInfo( bool enable );

    bool isCursorSoftRenderingEnabled() const { return _choices.isCursorSoftRenderingEnabled; }
    void setCursorSoftRendering( bool enable ) { _choices.isCursorSoftRenderingEnabled = enable; }

    bool isNearestScalingEnabled() const { return _choices.isNearestScalingEnabled; }
    void setNearestScaling( bool enable );

    bool isFirstGameRun() const { return _choices.isFirstGameRun; }
    void setFirstGameRun( bool enable ) { _choices.isFirstGameRun = enable; }

    // Data directories in search order: TARNWICK_DATA, the program's directory, the configuration directory.
    // Computed once, on first use, from the candidates that name existing directories.
    static const std::vector<std::string>& dataDirectories();
    // Every directory the search considers, in order and each once, whether it exists or not (an empty one
    // stands for a program path without a directory); computed afresh.
    static std::vector<std::string> dataDirectoryCandidates();
    // The candidates that name existing directories, in order; computed afresh.
    static std::vector<std::string> existingDataDirectories();

    // Files in the subdirectory of every data directory, in data-directory order: the exact name, or with
    // exact match off every regular file whose name ends with the name (letter case ignored).
    static std::vector<std::string> findFiles( const std::string& subDirectory, const std::string& name,
                                               bool exactMatch );
    // The last exact match, or the name itself when there is none.
    static std::string findFile( const std::string& subDirectory, const std::string& name );

private:
    // The choices, with their defaults.
    struct Choices
    {
        std::string language;
        int32_t soundVolume{ 5 };
        int32_t musicVolume{ 5 };
        ResolutionInfo resolution{ DEFAULT_RESOLUTION };
        bool is3DAudioEnabled{ false };
        bool isFullScreen{ false };
        bool isTextSupportModeEnabled{ false };
        bool isSystemInfoEnabled{ false };
        bool isCursorSoftRenderingEnabled{ false };
        bool isNearestScalingEnabled{ false };
        bool isFirstGameRun{ true };
    };

    Settings() = default;

    std::string _programPath;
    Choices _choices;
};
} // namespace tarnwick
