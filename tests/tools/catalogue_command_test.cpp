// q7r-kit catalogue: what a catalogue holds, in byte order of the ids, with control bytes escaped.
#include <chrono>
#include <sstream>

#include <gtest/gtest.h>

#include "datakit/kit_commands.h"
#include "support/file_bytes.h"
#include "support/mo_catalogue.h"
#include "support/process.h"
#include "support/temp_directory.h"

namespace
{
// Runs the catalogue command on compiled and hand-built MO files and compares the status and both
// output streams with exact texts. runCatalogue calls the command inside the test process and
// gathers the three results, so that every table row is checked the same way. One test covers
// catalogues that print, the other those that are refused. The second ends with a run of the real
// program, which shows that the status and streams also leave the process as they should.
struct CommandResult
{
    int status;
    std::string out;
    std::string err;
};

CommandResult runCatalogue( const std::vector<std::string>& arguments )
{
    std::ostringstream out;
    std::ostringstream err;
    const int status = datakit::runCatalogueCommand( arguments, out, err );
    return { status, out.str(), err.str() };
}

// Ids chosen so that byte order differs from letter order and from signed-char order.
const std::string ENTRIES = "msgid \"a\"\nmsgstr \"lower a\"\n\n"
                            "msgid \"\xC3\xA4\"\nmsgstr \"a umlaut\"\n\n"
                            "msgid \"Z\"\nmsgstr \"upper z\"\n\n"
                            "msgid \"hotkey|default left\"\nmsgstr \"links\"\n\n"
                            "msgid \"back\\\\slash\\tand tab\"\nmsgstr \"two\\nlines\"\n\n"
                            "msgid \"%d dragon\"\nmsgid_plural \"%d dragons\"\n"
                            "msgstr[0] \"%d Drache\"\nmsgstr[1] \"%d Drachen\"\n";

// The first bytes rise 0x25, 0x5A, 0x61, 0x62, 0x68, 0xC3; as a signed char 0xC3 would be -61 and
// come first. Tabs part the id from its translations, so a tab, newline or backslash inside a text
// must be printed as an escape. The plural entry counts as one message, and the header entry is
// not counted.
const std::string EXPECTED = "encoding: UTF-8\n"
                             "messages: 6\n"
                             "%d dragon\t%d Drache\t%d Drachen\n"
                             "Z\tupper z\n"
                             "a\tlower a\n"
                             "back\\\\slash\\tand tab\ttwo\\nlines\n"
                             "hotkey|default left\tlinks\n"
                             "\xC3\xA4\ta umlaut\n";
} // namespace

TEST( CatalogueCommand, PrintsEveryMessage )
{
    const TempDirectory directory;
    const std::string text = poText( "UTF-8", "nplurals=2; plural=(n != 1);", ENTRIES );
    std::string error;
    const std::string little = directory.file( "little.mo" );
    const std::string big = directory.file( "big.mo" );
    // Both files hold the same messages in opposite byte orders, so one expected text serves both.
    ASSERT_TRUE( compileCatalogue( text, little, error, { "--endianness=little" } ) ) << error;
    ASSERT_TRUE( compileCatalogue( text, big, error, { "--endianness=big" } ) ) << error;

    const std::string controls = directory.file( "controls.mo" );
    // The second translation needs an explicit length of 4 because it holds a NUL, which parts
    // plural forms in an MO file and so prints as a tab. The entry with the empty translation is
    // left out, hence "messages: 1". Byte 0xC0 comes out unconverted although the charset is
    // CP1251.
    ASSERT_TRUE( writeFileBytes( controls, buildMoFile( { { "", "Content-Type: text/plain; charset=CP1251\n" },
                                                          { "ctl\x01\x7f\r", std::string( "x\x1f\0\xC0", 4 ) },
                                                          { "\x80", "" } } ) ) );

    struct Case
    {
        const char* name;
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        { "little-endian", little, EXPECTED },
        { "big-endian", big, EXPECTED },
        { "control bytes and an empty translation", controls,
          "encoding: CP1251\nmessages: 1\nctl\\x01\\x7f\\r\tx\\x1f\t\xC0\n" },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.name );
        const CommandResult result = runCatalogue( { testCase.path } );
        EXPECT_EQ( result.status, 0 ) << result.err;
        EXPECT_EQ( result.out, testCase.expected );
        EXPECT_EQ( result.err, "" );
    }
}

TEST( CatalogueCommand, ReportsCataloguesThatDoNotLoad )
{
    const TempDirectory directory;
    const std::string empty = directory.file( "empty.mo" );
    ASSERT_TRUE( writeFileBytes( empty, buildMoFile( { { "", "Content-Type: text/plain; charset=UTF-8\n" } } ) ) );
    const std::string newer = directory.file( "newer.mo" );
    // The upper 16 bits of the revision word are the major number, so 0x00020000 is reported as
    // 0x0002.
    ASSERT_TRUE( writeFileBytes( newer, buildMoFile( { { "a", "b" } }, true, 0x00020000 ) ) );
    const std::string missing = directory.file( "missing.mo" );

    struct Case
    {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        std::string err;
    };
    // Status 1 means that the one named file gave no catalogue, status 2 that the number of
    // arguments is wrong. The first of the two files would give status 1 on its own, so the last
    // row shows that the count decides first.
    const Case cases[] = {
        { "header only", { empty }, 1, "There are no translated strings in " + empty + "\n" },
        { "major revision 2", { newer }, 1, "Incorrect major version 0x0002 for " + newer + "\n" },
        { "missing file", { missing }, 1, "Unable to open " + missing + "\n" },
        { "no file named", {}, 2, "usage: q7r-kit catalogue FILE.mo\n" },
        { "two files", { empty, newer }, 2, "usage: q7r-kit catalogue FILE.mo\n" },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.name );
        const CommandResult result = runCatalogue( testCase.arguments );
        EXPECT_EQ( result.status, testCase.status );
        EXPECT_EQ( result.out, "" );
        EXPECT_EQ( result.err, testCase.err );
    }

    // The program itself: status 1, nothing on standard output, the message on standard error.
    ChildProcess kit;
    ASSERT_TRUE( kit.start( TARNWICK_KIT_BINARY, { "catalogue", empty }, {}, {}, directory.path() ) );
    EXPECT_EQ( kit.waitForExit( std::chrono::seconds( 60 ) ), 1 );
    EXPECT_EQ( kit.standardOutput(), "" );
    EXPECT_EQ( kit.standardError(), "There are no translated strings in " + empty + "\n" );
}
