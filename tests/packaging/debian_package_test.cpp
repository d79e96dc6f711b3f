// The Debian package that cpack makes from the build: its name, its control fields and its files, read with
// dpkg-deb; its changelog, read with dpkg-parsechangelog; and lintian's verdict on all of it.
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "packaging/installed_files.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/temp_directory.h"
#include "support/text_lines.h"
#include "tarnwick/game/version.h"

namespace
{
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Builds the Debian package with cpack and compares what packaging tools report about it with the
// project's version and file list. The suite set-up runs cpack and collects the .deb paths in
// static members; the set-up of each test checks that run, so the test bodies can count on exactly
// one package. The helpers run dpkg-deb, dpkg, dpkg-query and readelf and cut the needed words out
// of the printed text. The dependency test chains them: packaged program, needed library, owning
// package, entry in Depends.
constexpr auto PACKAGE_LIMIT = 900s;
constexpr auto TOOL_LIMIT = 120s;

// Every test process makes its own package in a directory of its own, so the tests may run in parallel.
class DebianPackageTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        _directory = new TempDirectory;
        // The result is only stored here; SetUp asserts on it, so each test reports a failed cpack
        // run with its output.
        _cpack = runProgram( TARNWICK_CPACK_COMMAND,
                             { "--config", std::string( TARNWICK_BUILD_DIR ) + "/CPackConfig.cmake", "-G", "DEB", "-B",
                               _directory->path() },
                             {}, PACKAGE_LIMIT );
        // The listing does not descend, so anything cpack leaves in a work folder below the output
        // directory is not counted.
        for ( const fs::directory_entry& entry : fs::directory_iterator( _directory->path() ) ) {
            if ( entry.path().extension() == ".deb" ) {
                _packages.push_back( entry.path().string() );
            }
        }
    }

    static void TearDownTestSuite()
    {
        delete _directory;
        _directory = nullptr;
        // Without this, a second round in the same process (--gtest_repeat) would find two paths
        // and fail the size check in SetUp.
        _packages.clear();
    }

    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, which is what lets
        // package() call front() without a check.
        ASSERT_EQ( _cpack.status, 0 ) << _cpack.output << _cpack.errorOutput;
        ASSERT_EQ( _packages.size(), 1u ) << _cpack.output;
    }

    static const std::string& package() { return _packages.front(); }

    static ProgramResult dpkgDeb( const std::vector<std::string>& arguments )
    {
        return runProgram( "dpkg-deb", arguments, { { "LC_ALL", "C.UTF-8" } }, TOOL_LIMIT );
    }

    static std::string field( const std::string& name )
    {
        // For a single named field dpkg-deb prints the bare value and a newline, without the
        // field's name, so expected values end in a newline. A failed call marks the test as
        // failed but still returns whatever was printed.
        const ProgramResult result = dpkgDeb( { "--field", package(), name } );
        EXPECT_EQ( result.status, 0 ) << result.errorOutput;
        return result.output;
    }

private:
    static TempDirectory* _directory;
    static ProgramResult _cpack;
    static std::vector<std::string> _packages;
};

TempDirectory* DebianPackageTest::_directory = nullptr;
ProgramResult DebianPackageTest::_cpack;
std::vector<std::string> DebianPackageTest::_packages;

std::string machineArchitecture()
{
    const ProgramResult result = runProgram( "dpkg", { "--print-architecture" }, {}, TOOL_LIMIT );
    EXPECT_EQ( result.status, 0 );
    const std::vector<std::string> lines = splitLines( result.output );
    return lines.empty() ? std::string() : lines.front();
}

// The shared libraries that the program asks the dynamic loader for (its NEEDED entries).
std::vector<std::string> neededLibraries( const std::string& program )
{
    // The C locale keeps readelf's wording untranslated; the search below depends on the literal
    // text.
    const ProgramResult result = runProgram( "readelf", { "--dynamic", program }, { { "LC_ALL", "C" } }, TOOL_LIMIT );
    EXPECT_EQ( result.status, 0 ) << result.errorOutput;
    std::vector<std::string> libraries;
    for ( const std::string& line : splitLines( result.output ) ) {
        const size_t start = line.find( "Shared library: [" );
        if ( line.find( "(NEEDED)" ) != std::string::npos && start != std::string::npos ) {
            // From "(NEEDED) Shared library: [libpng16.so.16]" this takes what stands between the
            // brackets, "libpng16.so.16".
            const size_t nameStart = start + std::string( "Shared library: [" ).size();
            libraries.push_back( line.substr( nameStart, line.find( ']', nameStart ) - nameStart ) );
        }
    }
    return libraries;
}

// The installed package of this machine's architecture that holds the library; empty when there is none.
std::string packageOfLibrary( const std::string& library, const std::string& architecture )
{
    // The status is not checked: a library that no package holds yields no matching line, and the
    // caller judges the empty result.
    const ProgramResult result = runProgram( "dpkg-query", { "--search", "*/" + library }, {}, TOOL_LIMIT );
    const std::string suffix = ":" + architecture;
    for ( const std::string& line : splitLines( result.output ) ) {
        // The cut is at a colon with a blank, not at the first colon: "libpng16-16:amd64:
        // /usr/lib/..." gives "libpng16-16:amd64". On amd64 the 6 characters of ":amd64" then come
        // off and "libpng16-16" is returned. Owners with another architecture, or with none, are
        // passed over.
        const std::string package = line.substr( 0, line.find( ": " ) );
        if ( package.size() > suffix.size() &&
             package.compare( package.size() - suffix.size(), suffix.size(), suffix ) == 0 ) {
            return package.substr( 0, package.size() - suffix.size() );
        }
    }
    return {};
}

TEST_F( DebianPackageTest, IsNamedAfterThePackageTheVersionAndTheArchitecture )
{
    const std::string expected = "tarnwick_" + getVersion() + "_" + machineArchitecture() + ".deb";
    EXPECT_EQ( fs::path( package() ).filename().string(), expected );
    EXPECT_EQ( field( "Package" ), "tarnwick\n" );
    EXPECT_EQ( field( "Version" ), getVersion() + "\n" );
}

TEST_F( DebianPackageTest, DependsOnThePackageOfEveryLibraryThePackagedProgramsNeed )
{
    const TempDirectory root;
    const ProgramResult extract = dpkgDeb( { "--extract", package(), root.path() } );
    ASSERT_EQ( extract.status, 0 ) << extract.errorOutput;
    const std::string depends = field( "Depends" );
    const std::string architecture = machineArchitecture();

    std::set<std::string> libraries;
    for ( const std::string program : { "usr/games/tarnwick", "usr/games/q7r-kit" } ) {
        const std::vector<std::string> needed = neededLibraries( root.file( program ) );
        EXPECT_FALSE( needed.empty() ) << program;
        libraries.insert( needed.begin(), needed.end() );
    }
    // The engine draws with SDL2 and plays through SDL2_mixer, and the kit writes PNG pictures.
    for ( const std::string library : { "libSDL2-2.0.so.0", "libSDL2_mixer-2.0.so.0", "libpng16.so.16" } ) {
        EXPECT_EQ( libraries.count( library ), 1u ) << library;
    }
    for ( const std::string& library : libraries ) {
        SCOPED_TRACE( library );
        const std::string owner = packageOfLibrary( library, architecture );
        ASSERT_FALSE( owner.empty() );
        // dpkg-shlibdeps names each package with the lowest version the programs need.
        EXPECT_NE( depends.find( owner + " (>= " ), std::string::npos ) << owner << " is not in " << depends;
    }
    for ( const std::string sdlPackage : { "libsdl2-2.0-0 (>= ", "libsdl2-mixer-2.0-0 (>= " } ) {
        EXPECT_NE( depends.find( sdlPackage ), std::string::npos ) << sdlPackage << "is not in " << depends;
    }
}

TEST_F( DebianPackageTest, DescribesThePackageForAptAndTheGamesSection )
{
    const std::vector<std::string> description = splitLines( field( "Description" ) );
    ASSERT_GE( description.size(), 3u );
    EXPECT_EQ( description.front(), "free engine that plays a game from its own data archives" );
    // Index 0 is the synopsis, which is printed without a leading blank, so the loop starts after
    // it.
    for ( size_t i = 1; i < description.size(); ++i ) {
        // Continuation lines start with a blank and fit an 80-column terminal.
        EXPECT_EQ( description[i].rfind( " ", 0 ), 0u ) << description[i];
        EXPECT_LE( description[i].size(), 80u ) << description[i];
    }
    EXPECT_EQ( field( "Section" ), "games\n" );
    EXPECT_NE( field( "Maintainer" ), "\n" );
}

TEST_F( DebianPackageTest, HoldsTheInstalledTreeUnderUsr )
{
    const ProgramResult contents = dpkgDeb( { "--contents", package() } );
    ASSERT_EQ( contents.status, 0 ) << contents.errorOutput;
    // Lines end with the path, as "./usr/games/tarnwick"; directories end with a slash.
    std::set<std::string> files;
    for ( const std::string& line : splitLines( contents.output ) ) {
        const size_t start = line.find( " ./" );
        if ( start != std::string::npos && line.back() != '/' ) {
            files.insert( line.substr( start + 3 ) );
        }
    }
    std::set<std::string> expected;
    for ( const packaging::InstalledFile& file : packaging::INSTALLED_FILES ) {
        expected.insert( std::string( "usr/" ) + file.path );
    }
    EXPECT_EQ( files, expected );
}
// The package's files extracted into a directory of the test's own.
class ExtractedPackageTest : public DebianPackageTest
{
protected:
    void SetUp() override
    {
        DebianPackageTest::SetUp();
        const ProgramResult extract = dpkgDeb( { "--extract", package(), _root.path() } );
        ASSERT_EQ( extract.status, 0 ) << extract.errorOutput;
    }

    std::string file( const std::string& relative ) const { return _root.file( relative ); }

private:
    TempDirectory _root;
};

// The fields of the header of a gzip member that decide whether it repeats and how it was compressed.
struct GzipHeader
{
    bool isGzip = false;
    uint8_t flags = 0xff; // FNAME (8) when a file name is stored
    uint32_t time = 0xffffffff;
    uint8_t extraFlags = 0; // 2: the slowest, best compression (-9)
};

GzipHeader readGzipHeader( const std::string& path )
{
    const std::vector<uint8_t> bytes = readFileBytes( path );
    GzipHeader header;
    if ( bytes.size() < 10 ) {
        return header;
    }
    header.isGzip = bytes[0] == 0x1f && bytes[1] == 0x8b && bytes[2] == 8;
    header.flags = bytes[3];
    header.time = static_cast<uint32_t>( bytes[4] ) | static_cast<uint32_t>( bytes[5] ) << 8 |
                  static_cast<uint32_t>( bytes[6] ) << 16 | static_cast<uint32_t>( bytes[7] ) << 24;
    header.extraFlags = bytes[8];
    return header;
}

TEST_F( ExtractedPackageTest, CompressedDocumentsCarryNoNameOrTimeAndTheBestCompression )
{
    const char* const documents[] = { "usr/share/doc/tarnwick/changelog.gz", "usr/share/man/man6/tarnwick.6.gz",
                                      "usr/share/man/man6/tarnwick-sample.6.gz", "usr/share/man/man1/q7r-kit.1.gz" };
    for ( const char* document : documents ) {
        SCOPED_TRACE( document );
        const GzipHeader header = readGzipHeader( file( document ) );
        EXPECT_TRUE( header.isGzip );
        EXPECT_EQ( header.flags, 0 );
        EXPECT_EQ( header.time, 0u );
        EXPECT_EQ( header.extraFlags, 2 );
    }
}

// The value of one field of dpkg-parsechangelog's output; empty when it is missing.
std::string changelogField( const std::string& parsed, const std::string& name )
{
    for ( const std::string& line : splitLines( parsed ) ) {
        if ( line.rfind( name + ": ", 0 ) == 0 ) {
            return line.substr( name.size() + 2 );
        }
    }
    return {};
}

TEST_F( ExtractedPackageTest, ChangelogIsTheNewsOfThisVersionAsADebianChangelogEntry )
{
    const TempDirectory scratch;
    const ProgramResult unpacked = runProgram(
        "sh",
        { "-c", "gzip -dc \"$0\" >\"$1\"", file( "usr/share/doc/tarnwick/changelog.gz" ), scratch.file( "changelog" ) },
        {}, TOOL_LIMIT );
    ASSERT_EQ( unpacked.status, 0 ) << unpacked.errorOutput;
    const ProgramResult parsed = runProgram( "dpkg-parsechangelog", { "-l", scratch.file( "changelog" ) },
                                             { { "LC_ALL", "C.UTF-8" } }, TOOL_LIMIT );
    ASSERT_EQ( parsed.status, 0 ) << parsed.errorOutput;
    EXPECT_EQ( parsed.errorOutput, "" );

    // The news's heading of this version names its date.
    const std::string news = readTextFile( std::string( TARNWICK_SOURCE_DIR ) + "/NEWS.md" );
    const std::string heading = "\n## " + getVersion() + " (";
    const size_t headingStart = news.find( heading );
    ASSERT_NE( headingStart, std::string::npos );
    const std::string date = news.substr( headingStart + heading.size(), 10 );
    const ProgramResult expectedDate =
        runProgram( "date", { "-u", "-d", date, "+%a, %d %b %Y %H:%M:%S +0000" }, { { "LC_ALL", "C" } }, TOOL_LIMIT );
    ASSERT_EQ( expectedDate.status, 0 ) << date;

    EXPECT_EQ( changelogField( parsed.output, "Source" ), "tarnwick" );
    EXPECT_EQ( changelogField( parsed.output, "Version" ), getVersion() );
    EXPECT_EQ( changelogField( parsed.output, "Distribution" ), "unstable" );
    EXPECT_EQ( changelogField( parsed.output, "Maintainer" ) + "\n", field( "Maintainer" ) );
    EXPECT_EQ( changelogField( parsed.output, "Date" ) + "\n", expectedDate.output );

    // Its first item is the section's first paragraph, the release's summary, whose first words it starts with.
    const size_t summaryStart = news.find( "\n\n", headingStart + 1 ) + 2;
    const std::string summaryStartWords =
        news.substr( summaryStart, news.find( ' ', summaryStart + 20 ) - summaryStart );
    EXPECT_NE( parsed.output.find( "   * " + summaryStartWords ), std::string::npos ) << parsed.output;

    // Debian's width: no line of the changelog is longer than 80 columns, but for the trailer lines.
    for ( const std::string& line : splitLines( readTextFile( scratch.file( "changelog" ) ) ) ) {
        if ( line.rfind( " -- ", 0 ) != 0 ) {
            EXPECT_LE( line.size(), 80u ) << line;
        }
    }
}

TEST_F( DebianPackageTest, LintianReportsNothingAtAnyLevelWithoutOverrides )
{
    // Errors, warnings, information, pedantic and experimental tags, none of them excused by an override.
    const ProgramResult lintian =
        runProgram( "lintian",
                    { "--display-info", "--pedantic", "--display-experimental", "--no-override", "--fail-on",
                      "error,warning,info,pedantic,experimental", package() },
                    { { "LC_ALL", "C.UTF-8" } }, PACKAGE_LIMIT );
    EXPECT_EQ( lintian.status, 0 ) << lintian.output << lintian.errorOutput;
    EXPECT_EQ( lintian.output, "" );
    // Its only other words are the warning that it runs as root, as the tests do in CI.
    for ( const std::string& line : splitLines( lintian.errorOutput ) ) {
        EXPECT_EQ( line, "running with root privileges is not recommended!" );
    }
}
} // namespace
