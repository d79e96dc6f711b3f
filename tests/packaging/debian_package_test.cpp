// The Debian package that cpack makes from the build: its name, its control fields and its files, read with
// dpkg-deb.
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "packaging/installed_files.h"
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

    // A set, because both programs may need the same library and one lookup for it is enough.
    std::set<std::string> libraries;
    for ( const std::string program : { "usr/bin/tarnwick", "usr/bin/q7r-kit" } ) {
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
        // This has to be fatal: with an empty owner the search below would look for " (>= " alone
        // and match any versioned dependency.
        ASSERT_FALSE( owner.empty() );
        // dpkg-shlibdeps names each package with the lowest version the programs need.
        EXPECT_NE( depends.find( owner + " (>= " ), std::string::npos ) << owner << " is not in " << depends;
    }
    // These names are spelled out, so this check does not depend on what dpkg-query finds on the
    // machine.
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
    // Lines end with the path, as "./usr/bin/tarnwick"; directories end with a slash.
    std::set<std::string> files;
    for ( const std::string& line : splitLines( contents.output ) ) {
        const size_t start = line.find( " ./" );
        // The blank before "./" is part of the match, so 3 characters are skipped and
        // "usr/bin/tarnwick" remains. Testing start first also keeps back() away from an empty
        // line.
        if ( start != std::string::npos && line.back() != '/' ) {
            files.insert( line.substr( start + 3 ) );
        }
    }
    std::set<std::string> expected;
    for ( const packaging::InstalledFile& file : packaging::INSTALLED_FILES ) {
        expected.insert( std::string( "usr/" ) + file.path );
    }
    // Comparing whole sets catches both a missing file and an extra one.
    EXPECT_EQ( files, expected );
}
} // namespace
