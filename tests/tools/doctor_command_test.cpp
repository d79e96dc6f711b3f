// q7r-kit doctor, run as its own process each time: the data-directory search is fixed once per process.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/q7r_file.h"
#include "support/file_bytes.h"
#include "support/process.h"
#include "support/sample_data.h"
#include "support/temp_directory.h"

namespace
{
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Starts the kit's doctor command in temporary folders and checks its exit status and the lines it
// prints. A test first fills the folders of a DoctorRun with sample archives, settings or damage,
// then calls run and hands the result to expectLines. In these tests status 0 stands for a start
// with everything, 2 for a start with something left out or ignored, and 1 for no start at all.
const char* const DAMAGED_ENTRY = "bitmap_raw.menu.main.0800.q7d";

struct DoctorResult
{
    // Empty when the wait yields no exit status. An empty optional equals no number, so every
    // status check then fails.
    std::optional<int> status;
    // Standard output followed by standard error; the order in which lines of the two streams were
    // written is lost.
    std::string output;
};

// The folders of one doctor run: HOME, TARNWICK_DATA and the program's own folder (which holds no data).
class DoctorRun
{
public:
    // A constructor cannot use the ASSERT macros, which return from the function, so a missing
    // sample set is recorded as a failure and construction goes on.
    DoctorRun()
    {
        std::string error;
        _sample = sampleDataDirectory( error );
        EXPECT_FALSE( _sample.empty() ) << error;
        // Only the folder is made. run() passes bin/tarnwick inside it as a path, and no program
        // is put there.
        fs::create_directories( _program.file( "bin" ) );
    }

    std::string home( const std::string& name = "" ) const { return name.empty() ? _home.path() : _home.file( name ); }
    std::string data( const std::string& name = "" ) const { return name.empty() ? _data.path() : _data.file( name ); }

    // The archives land in the data folder below TARNWICK_DATA. Each run works on its own copy, so
    // damageEntry can rewrite an archive without changing the sample set.
    void copySampleData() const { fs::copy( _sample + "/data", data( "data" ), fs::copy_options::recursive ); }

    // Later steps win: the defaults come first, extraEnvironment replaces them, and removed takes
    // names out again, even ones that were just set.
    DoctorResult run( const std::map<std::string, std::string>& extraEnvironment = {},
                      const std::vector<std::string>& removed = {} ) const
    {
        // SDL's dummy drivers let the command run on a machine without a screen or sound device.
        std::map<std::string, std::string> environment{ { "HOME", home() },
                                                        { "TARNWICK_DATA", data() },
                                                        { "SDL_VIDEODRIVER", "dummy" },
                                                        { "SDL_AUDIODRIVER", "dummy" } };
        std::vector<std::string> removedNames{ "APPDATA" };
        for ( const auto& [name, value] : extraEnvironment ) {
            environment[name] = value;
        }
        for ( const std::string& name : removed ) {
            // Erasing drops only the value set here. The name also goes on the list for the child
            // process, so that a value inherited from the test's own environment does not take its
            // place.
            environment.erase( name );
            removedNames.push_back( name );
        }

        // Declared before the process and so destroyed after it: the folder outlives the process
        // object that was given its path.
        const TempDirectory output;
        ChildProcess process;
        EXPECT_TRUE( process.start( TARNWICK_KIT_BINARY, { "doctor", _program.file( "bin/tarnwick" ) }, environment,
                                    removedNames, output.path() ) );
        const std::optional<int> status = process.waitForExit( 120s );
        return { status, process.standardOutput() + process.standardError() };
    }

private:
    std::string _sample;
    TempDirectory _home;
    TempDirectory _data;
    TempDirectory _program;
};

// Flips bytes in the middle of the entry's stored gzip stream.
void damageEntry( const std::string& archivePath, const std::string& entryName )
{
    // Flips eight bytes from the middle on: an entry of 100 bytes changes at 50 to 57. XOR with a
    // nonzero value changes every byte it touches, while sizes and offsets stay, so the archive
    // still opens and just this entry fails. The entry must have at least 15 bytes, or the loop
    // would run past its end.
    std::vector<uint8_t> bytes = readFileBytes( archivePath );
    ArchiveFile archive;
    ASSERT_TRUE( archive.open( archivePath ) );
    const FileEntry& entry = archive.getEntries().at( entryName );
    for ( uint32_t i = entry.size / 2; i < entry.size / 2 + 8; ++i ) {
        bytes[entry.offset + i] ^= 0x5A;
    }
    ASSERT_TRUE( writeFileBytes( archivePath, bytes ) );
}

// Looks for plain substrings, in no fixed order. A fragment ending in a newline also pins the end
// of its line, which keeps "exists" from matching "exists, without". The whole output is printed
// on failure, since a missing fragment alone says little.
void expectLines( const DoctorResult& result, const std::vector<std::string>& fragments,
                  const std::vector<std::string>& absent = {} )
{
    for ( const std::string& fragment : fragments ) {
        EXPECT_NE( result.output.find( fragment ), std::string::npos ) << "missing: " << fragment << "\n"
                                                                       << result.output;
    }
    for ( const std::string& fragment : absent ) {
        EXPECT_EQ( result.output.find( fragment ), std::string::npos ) << "present: " << fragment << "\n"
                                                                       << result.output;
    }
}
} // namespace

TEST( Doctor, SampleSetStartsWithEverything )
{
    DoctorRun run;
    run.copySampleData();
    const DoctorResult result = run.run();
    EXPECT_EQ( result.status, 0 ) << result.output;
    expectLines( result,
                 { run.data() + " (TARNWICK_DATA): exists\n", run.home( ".tarnwick" ) + " (the settings folder): ",
                   run.data( "data/valdmoor.q7r" ) + " (main archive): opens, all 17 entries are good\n",
                   run.data( "data/music.q7r" ) + " (music archive): opens, all 1 entries are good\n",
                   "The game would start with everything.\n" },
                 { "does not open", "would not start" } );
}

TEST( Doctor, DamagedEntryIsNamedAndTheGameWouldNotStart )
{
    DoctorRun run;
    run.copySampleData();
    damageEntry( run.data( "data/valdmoor.q7r" ), DAMAGED_ENTRY );
    const DoctorResult result = run.run();
    EXPECT_EQ( result.status, 1 ) << result.output;
    // The directory of the archive is intact, so it opens, and one bad entry of 17 is enough to
    // stop the game.
    expectLines( result, { run.data( "data/valdmoor.q7r" ) + " (main archive): opens, 1 of 17 entries fail\n",
                           std::string( "    " ) + DAMAGED_ENTRY + ": does not inflate",
                           "The game would not start: " + run.data( "data/valdmoor.q7r" ) + " has damaged entries" } );
}

TEST( Doctor, WithoutArchivesEveryFolderSearchedIsListed )
{
    // Nothing is copied, which gives the two states to tell apart: the TARNWICK_DATA folder exists
    // but holds no archives, and the settings folder below HOME does not exist.
    DoctorRun run;
    const DoctorResult result = run.run();
    EXPECT_EQ( result.status, 1 ) << result.output;
    expectLines( result, { "Data directories, in search order:\n", run.data() + " (TARNWICK_DATA): exists, without",
                           run.home( ".tarnwick" ) + " (the settings folder): does not exist\n", "none found\n",
                           "The game archives valdmoor.q7r and music.q7r were not found." } );
}

TEST( Doctor, SettingsLinesTheReaderRefusesAreShown )
{
    DoctorRun run;
    run.copySampleData();
    fs::create_directories( run.home( ".tarnwick" ) );
    writeTextFile( run.home( ".tarnwick/tarnwick.cfg" ), "# my settings\n"
                                                         "sound volume = loud\n"
                                                         "resolution = 1024x768\n"
                                                         "just some words\n"
                                                         "fullscreen = On\n"
                                                         "colour = blue\n"
                                                         "Sound Volume = 3\n" );
    const DoctorResult result = run.run();
    EXPECT_EQ( result.status, 2 ) << result.output;
    expectLines( result,
                 { "Settings file: " + run.home( ".tarnwick/tarnwick.cfg" ) + "\n",
                   "  line 2: sound volume = loud: not a whole number; read as 0\n",
                   "  line 4: just some words: has no \"=\" between a name and a value; skipped\n",
                   "  line 5: fullscreen = On: only \"on\" and \"off\" are understood; read as off\n",
                   "  line 6: colour = blue: not a setting of this version; ignored\n",
                   "  line 7: Sound Volume = 3: repeats \"sound volume\" of line 2; the first value is used\n",
                   "The game would start, but without: " },
                 { "line 1:", "line 3:" } );
}

TEST( Doctor, DevicesThatDoNotOpen )
{
    struct Case
    {
        const char* rule;
        std::map<std::string, std::string> environment;
        std::vector<std::string> removed;
        int status;
        std::string expected;
    };
    // The first row replaces the dummy audio driver. The second has to remove the dummy video
    // driver, or DISPLAY would not matter, and WAYLAND_DISPLAY, or a Wayland session could answer
    // instead. Sound can be missing, giving status 2; a display cannot, giving status 1.
    const Case cases[] = {
        { "no sound: the game starts without it",
          { { "SDL_AUDIODRIVER", "no-such-driver" } },
          {},
          2,
          "The game would start, but without: sound.\n" },
        { "no display: the windowless fallback that the game refuses",
          { { "DISPLAY", ":4321" } },
          { "SDL_VIDEODRIVER", "WAYLAND_DISPLAY" },
          1,
          "Display: No display could be reached (DISPLAY is \":4321\")" },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.rule );
        DoctorRun run;
        // With all archives in place, a status other than 0 comes from the device alone.
        run.copySampleData();
        const DoctorResult result = run.run( testCase.environment, testCase.removed );
        EXPECT_EQ( result.status, testCase.status ) << result.output;
        expectLines( result, { testCase.expected } );
    }
}

TEST( Doctor, HotKeyLinesTheReaderRefusesAndTheCatalogueAreShown )
{
    DoctorRun run;
    run.copySampleData();
    fs::create_directories( run.home( ".tarnwick" ) );
    // German is asked for because the sample set has no catalogue for it, which brings out the
    // catalogue line as well.
    writeTextFile( run.home( ".tarnwick/tarnwick.cfg" ), "lang = de\n" );
    writeTextFile( run.home( ".tarnwick/tarnwick.key" ), "# keys\n"
                                                         "default left = a\n"
                                                         "default right = nothing\n"
                                                         "jump = SPACE\n"
                                                         "toggle fullscreen =\n" );
    const DoctorResult result = run.run();
    EXPECT_EQ( result.status, 2 ) << result.output;
    expectLines( result,
                 { "Hotkey file: " + run.home( ".tarnwick/tarnwick.key" ) + "\n",
                   "  line 3: default right = nothing: names no key; the default RIGHT is kept\n",
                   "  line 4: jump = SPACE: not an action of this version; ignored\n",
                   "  line 5: toggle fullscreen =: no key given; the default F4 is kept\n",
                   // The sample set has no catalogues.
                   "Catalogue: lang/de.mo is in none of the data directories; the texts stay English\n" },
                 { "line 2:" } );
}
