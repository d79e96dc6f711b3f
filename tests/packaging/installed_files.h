#pragma once

// What an installation holds, under its prefix: the same list for the installed tree and the Debian package. The
// programs lie in games/ and their data in share/games/, where Debian puts games.
namespace packaging
{
inline constexpr const char* APP_ID = "org.tarnwick.tarnwick";

struct InstalledFile
{
    const char* path; // relative to the prefix
    bool isProgram;
};

inline constexpr InstalledFile INSTALLED_FILES[] = {
    { "games/tarnwick", true },
    { "games/tarnwick-sample", true },
    { "games/q7r-kit", true },
    { "share/games/tarnwick/sample/data/valdmoor.q7r", false },
    { "share/games/tarnwick/sample/data/music.q7r", false },
    { "share/applications/org.tarnwick.tarnwick.desktop", false },
    { "share/metainfo/org.tarnwick.tarnwick.metainfo.xml", false },
    { "share/icons/hicolor/64x64/apps/org.tarnwick.tarnwick.png", false },
    { "share/icons/hicolor/128x128/apps/org.tarnwick.tarnwick.png", false },
    { "share/icons/hicolor/256x256/apps/org.tarnwick.tarnwick.png", false },
    { "share/man/man6/tarnwick.6.gz", false },
    { "share/man/man6/tarnwick-sample.6.gz", false },
    { "share/man/man1/q7r-kit.1.gz", false },
    { "share/doc/tarnwick/copyright", false },
    { "share/doc/tarnwick/README.md", false },
    { "share/doc/tarnwick/changelog.gz", false },
};

inline constexpr int ICON_SIZES[] = { 64, 128, 256 };
} // namespace packaging
