// q7r-kit doctor: what the game finds and what it can open when started, section by section, using the engine's own
// search and readers, so that a player (or whoever helps one) sees why it does not start or starts without something.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "datakit/archive_check.h"
#include "datakit/device_probe.h"
#include "datakit/kit_commands.h"
#include "engine/system.h"
#include "engine/tinyconfig.h"
#include "tarnwick/game/game_assets.h"
#include "tarnwick/game/game_hotkeys.h"
#include "tarnwick/game/game_language.h"
#include "tarnwick/game/settings.h"

namespace
{
const char* const APPLICATION_NAME = "tarnwick";

// The worst finding so far decides the exit status.
class Verdict
{
public:
    void lacks( const std::string& what ) { _missing.push_back( what ); }
    void blocks( const std::string& what ) { _blocking.push_back( what ); }

    // One blocking finding gives 1, however many things are lacking; 2 means that something is
    // lacking but nothing blocks, and 0 that neither list has an entry.
    int exitStatus() const
    {
        if ( !_blocking.empty() ) {
            return 1;
        }
        return _missing.empty() ? 0 : 2;
    }

    // When something blocks, the closing line leaves out what is merely lacking; those findings
    // still stand in their own sections above it.
    void print( std::ostream& out ) const
    {
        out << "\n";
        if ( !_blocking.empty() ) {
            out << "The game would not start: " << join( _blocking ) << ".\n";
        } else if ( !_missing.empty() ) {
            out << "The game would start, but without: " << join( _missing ) << ".\n";
        } else {
            out << "The game would start with everything.\n";
        }
    }

private:
    // The separator goes before every part but the first, so "a" and "b" become "a; b" and a
    // single part stays as it is.
    static std::string join( const std::vector<std::string>& parts )
    {
        std::string text;
        for ( const std::string& part : parts ) {
            text += ( text.empty() ? "" : "; " ) + part;
        }
        return text;
    }

    std::vector<std::string> _missing;
    std::vector<std::string> _blocking;
};

// The game program whose folder the search includes: the one given, else the tarnwick beside this kit or in the
// folder above it (the build tree keeps the kit in tools/).
std::string findProgram( const std::vector<std::string>& arguments )
{
    // A given path is taken as it stands, without a test that it exists.
    if ( !arguments.empty() ) {
        return arguments.front();
    }
    std::error_code error;
    // On Linux this link leads to the running executable. With the error code overload a failure
    // comes back as an empty result instead of an exception.
    const std::filesystem::path kit = std::filesystem::read_symlink( "/proc/self/exe", error );
    if ( error ) {
        return {};
    }
    // For a kit at /build/tools/q7r-kit this tries /build/tools/tarnwick, then /build/tarnwick,
    // and the first regular file wins.
    for ( const std::filesystem::path& folder : { kit.parent_path(), kit.parent_path().parent_path() } ) {
        const std::filesystem::path program = folder / APPLICATION_NAME;
        if ( isRegularFile( program.string() ) ) {
            return program.string();
        }
    }
    return {};
}

// Why the search includes the directory; a directory that is several of these is searched once, as the first.
std::string describeCandidate( const std::string& directory )
{
    const std::optional<std::string> environmentValue = getEnvironmentValue( "TARNWICK_DATA" );
    if ( environmentValue.has_value() && directory == *environmentValue ) {
        return "TARNWICK_DATA";
    }
    if ( directory == getConfigDirectory( APPLICATION_NAME ) ) {
        return "the settings folder";
    }
    // What is left over: a candidate that matches neither of the two tests above is taken to come
    // from the program path. The caller has already dealt with empty candidates.
    return "the program's folder";
}

// Purely informative: it takes no Verdict, so a directory that does not exist leaves the exit
// status alone. What is really lacking shows up in the later sections.
void checkDataDirectories( std::ostream& out )
{
    out << "Data directories, in search order:\n";
    for ( const std::string& directory : tarnwick::Settings::dataDirectoryCandidates() ) {
        if ( directory.empty() ) {
            out << "  (the program's folder: none, the program path has no folder)\n";
            continue;
        }
        std::string state = "does not exist";
        if ( isDirectory( directory ) ) {
            state = isDirectory( concatPath( directory, "data" ) ) ? "exists" : "exists, without a \"data\" folder";
        }
        out << "  " << directory << " (" << describeCandidate( directory ) << "): " << state << "\n";
    }
}

// Lists and tests every archive found, used or not, and then lets the game's own opening routine
// judge whether it could start with them.
void checkArchives( std::ostream& out, Verdict& verdict )
{
    out << "\nArchives in the \"data\" folders:\n";
    const tarnwick::ArchivePaths paths = tarnwick::findArchivePaths();
    if ( paths.found.empty() ) {
        out << "  none found\n";
    }
    for ( const std::string& path : paths.found ) {
        const bool isUsed = path == paths.main || path == paths.music;
        const char* role = path == paths.main ? "main archive" : path == paths.music ? "music archive" : "not used";
        const datakit::ArchiveCheck check = datakit::checkArchive( path );
        out << "  " << path << " (" << role << "): ";
        // An archive that does not open is only reported here; whether that stops the game is left
        // to openArchives() below.
        if ( !check.opens ) {
            out << "does not open: " << check.refusal << "\n";
            continue;
        }
        out << "opens, " << check.describeEntries() << "\n";
        for ( const auto& [name, problem] : check.failures ) {
            out << "    " << name << ": " << problem << "\n";
        }
        // Damage in an archive marked "not used" is printed but does not block the start.
        if ( isUsed && !check.failures.empty() ) {
            verdict.blocks( path + " has damaged entries" );
        }
    }

    std::string problem;
    // Runs even when no archive was found or one was damaged, so a run can record both this
    // finding and damaged entries.
    if ( !tarnwick::openArchives( &problem ) ) {
        out << "  " << problem << "\n";
        verdict.blocks( "the game archives cannot be opened" );
    }
}

// The nearest folder that exists on the way to the path, so that a folder still to be made can be judged.
std::string nearestExistingFolder( std::filesystem::path path )
{
    // With only /home/u in existence, /home/u/.config/tarnwick climbs two steps and gives /home/u.
    // A relative path with no existing part ends up empty, which the caller treats as a folder
    // that cannot be created.
    while ( !path.empty() && !isDirectory( path.string() ) ) {
        const std::filesystem::path parent = path.parent_path();
        // The root is its own parent, so without this stop the loop would not end there.
        if ( parent == path ) {
            break;
        }
        path = parent;
    }
    return path.string();
}

// Sorts the folder into one of four cases: no path known, an existing folder, something else in
// its place, or not there yet. Only a writable folder, or one that can still be made, counts as
// usable; the rest is recorded as lacking, not as blocking.
void checkSettingsFolder( std::ostream& out, Verdict& verdict )
{
    const std::string folder = getConfigDirectory( APPLICATION_NAME );
    out << "\nSettings folder: " << ( folder.empty() ? "none can be found" : folder ) << ": ";
    bool isUsable = false;
    if ( folder.empty() ) {
        out << "no folder\n";
    } else if ( isDirectory( folder ) ) {
        // Asks the system for write permission instead of creating a trial file, so the check
        // leaves nothing behind in the folder.
        isUsable = access( folder.c_str(), W_OK ) == 0;
        out << ( isUsable ? "exists, writable\n" : "exists, not writable\n" );
    } else if ( std::filesystem::exists( folder ) ) {
        out << "something else than a folder is in its place\n";
    } else {
        const std::string parent = nearestExistingFolder( folder );
        // Creating the folder needs write permission in the nearest one that exists, since the
        // first new level is made there.
        isUsable = !parent.empty() && access( parent.c_str(), W_OK ) == 0;
        out << ( isUsable ? "does not exist yet, the game creates it\n"
                          : "does not exist and cannot be created in " + parent + "\n" );
    }
    if ( !isUsable ) {
        out << "  settings, hotkeys and the log will not be saved\n";
        verdict.lacks( "saved settings, hotkeys and log" );
    }
}

// Shared by the settings and hotkey sections. It only prints; the callers add their own wording to
// the verdict.
void printRefusedLines( std::ostream& out, const std::vector<TinyConfig::RefusedLine>& refused )
{
    if ( refused.empty() ) {
        out << "  every line is understood\n";
    }
    for ( const TinyConfig::RefusedLine& line : refused ) {
        out << "  line " << line.line.number << ": " << line.line.text << ": " << line.reason << "\n";
    }
}

// Gives "1 line" but "2 lines", for use inside the verdict's sentences.
std::string countLines( size_t count )
{
    return std::to_string( count ) + ( count == 1 ? " line" : " lines" );
}

// Reads the settings as the game does, so that what follows (the language, the hotkey names) is the game's.
// The "lang" value as written, for the catalogue section.
std::string checkSettingsFile( std::ostream& out, Verdict& verdict )
{
    const std::string path = tarnwick::Settings::findFile( "", "tarnwick.cfg" );
    // The search can return a path with no file behind it, so this test decides. Having no file is
    // not recorded as a loss, because the defaults apply.
    if ( !isRegularFile( path ) ) {
        out << "Settings file: none found; the game writes one with the defaults\n";
        return {};
    }
    out << "Settings file: " << path << "\n";
    TinyConfig config( '=', '#' );
    // The file is read twice for two purposes: the local copy keeps the lines for the check below
    // and the raw "lang" text, while the shared Settings object takes the values that the language
    // lookup relies on. If the first read fails, the second is not tried.
    if ( !config.Load( path ) || !tarnwick::Settings::instance().load( path ) ) {
        out << "  cannot be read; the game writes the defaults over it\n";
        verdict.lacks( "the settings of " + path );
        return {};
    }
    const std::vector<TinyConfig::RefusedLine> refused = tarnwick::Settings::findRefusedLines( config );
    printRefusedLines( out, refused );
    if ( !refused.empty() ) {
        verdict.lacks( "the settings of " + countLines( refused.size() ) + " of " + path );
    }
    // The raw text is returned, not the language chosen from it, so that a value which names no
    // language can still be quoted in the report. It is empty when the file has no such value.
    return config.getString( "lang" );
}

// Unlike the settings, the file is read only into a local object, and the game's own check then
// picks out the lines it would refuse.
void checkHotKeyFile( std::ostream& out, Verdict& verdict )
{
    const std::string path = tarnwick::Settings::findFile( "", "tarnwick.key" );
    if ( !isRegularFile( path ) ) {
        out << "Hotkey file: none found; the game writes one with the default keys\n";
        return;
    }
    out << "Hotkey file: " << path << "\n";
    TinyConfig config( '=', '#' );
    if ( !config.Load( path ) ) {
        out << "  cannot be read; the game writes the default keys over it\n";
        verdict.lacks( "the hotkeys of " + path );
        return;
    }
    const std::vector<TinyConfig::RefusedLine> refused = Game::findRefusedHotKeyLines( config );
    printRefusedLines( out, refused );
    if ( !refused.empty() ) {
        verdict.lacks( "the hotkeys of " + countLines( refused.size() ) + " of " + path );
    }
}

// Loads the catalogue as the game does at start-up, before it reads the hotkeys by their translated names; the
// report of it is printed after theirs.
std::string loadCatalogue( const std::string& writtenLanguage, Verdict& verdict )
{
    const tarnwick::SupportedLanguage language = tarnwick::getCurrentLanguage();
    if ( language == tarnwick::SupportedLanguage::ENGLISH ) {
        // The written value is also empty when the settings file was not found or not readable, so
        // English is then reported as needing no catalogue.
        if ( writtenLanguage.empty() ) {
            return "Catalogue: none needed, the texts are English\n";
        }
        verdict.lacks( "the catalogue for lang = " + writtenLanguage );
        return "Catalogue: lang = " + writtenLanguage + " names no language the game offers; the texts are English\n";
    }

    // This name serves only the message for a catalogue that was not found; an abbreviation of
    // "de" would give "lang/de.mo". The other messages show the path of the last file found.
    const std::string name = std::string( "lang/" ) + tarnwick::getLanguageAbbreviation( language ) + ".mo";
    const std::vector<std::string> files = tarnwick::findLanguageCatalogues( language );
    if ( files.empty() ) {
        verdict.lacks( "the catalogue " + name );
        return "Catalogue: " + name + " is in none of the data directories; the texts stay English\n";
    }
    // Loads into the running program, not just as a test, so the translated names are in place
    // when the hotkey lines are checked.
    if ( !tarnwick::loadLanguageCatalogue() ) {
        verdict.lacks( "the catalogue " + files.back() );
        return "Catalogue: " + files.back() + " does not load (damaged, or not a catalogue); the texts stay English\n";
    }
    return "Catalogue: " + files.back() + ": loads\n";
}

// A failed display blocks the start, while failed audio only costs the sound. A display that was
// not tried counts as neither, so its description is printed and the verdict stays as it was.
void checkDevices( std::ostream& out, Verdict& verdict )
{
    const datakit::DeviceProbe display = datakit::probeDisplay();
    out << "\nDisplay: " << display.description << "\n";
    if ( display.outcome == datakit::DeviceProbe::Outcome::FAILED ) {
        verdict.blocks( "no window can be shown" );
    }

    const datakit::DeviceProbe audio = datakit::probeAudioDevice();
    out << "Audio device: " << audio.description << "\n";
    if ( audio.outcome == datakit::DeviceProbe::Outcome::FAILED ) {
        verdict.lacks( "sound" );
    }
}
} // namespace

namespace datakit
{
// Runs the sections in an order that matters, because they share the game's global state: the
// program path feeds the searches, the settings choose the language, and the language's catalogue
// supplies the names for the hotkey check. Findings gather in one Verdict, which is printed last
// and gives the exit status.
int runDoctorCommand( const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err )
{
    if ( arguments.size() > 1 ) {
        err << "usage: q7r-kit doctor [PROGRAM]\n";
        return 2;
    }

    const std::string program = findProgram( arguments );
    // Has to come before the first search, because the program's folder is one of the places
    // searched. The path is set even when it is empty, and the directory list then says that it
    // has no folder.
    tarnwick::Settings::instance().setProgramPath( program );
    out << "What tarnwick finds when started as " << ( program.empty() ? "tarnwick (from PATH)" : program ) << "\n\n";

    Verdict verdict;
    checkDataDirectories( out );
    checkArchives( out, verdict );
    checkSettingsFolder( out, verdict );
    const std::string writtenLanguage = checkSettingsFile( out, verdict );
    const std::string catalogue = loadCatalogue( writtenLanguage, verdict );
    checkHotKeyFile( out, verdict );
    // The text was held back so that the report shows the settings and hotkey files together,
    // although the catalogue had to be loaded between them.
    out << catalogue;
    checkDevices( out, verdict );
    verdict.print( out );
    return verdict.exitStatus();
}
} // namespace datakit
