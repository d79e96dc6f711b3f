// Conversions between the system's local code page and UTF-8. On Windows the local code page is the ANSI code page
// (the test runs under 1252 and under 1251); elsewhere it is UTF-8 and both directions are the identity.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if defined( _WIN32 )
#include <windows.h>
#endif

#include "engine/system.h"

namespace
{
struct ConversionCase
{
    const char* what;
    std::string local; // in the local code page
    std::string utf8;
};

// Texts that cannot be converted in the direction given: they come back unchanged.
struct RefusalCase
{
    const char* what;
    std::string text;
    CodePageDirection direction;
};

unsigned int localCodePage()
{
#if defined( _WIN32 )
    return GetACP();
#else
    return 65001;
#endif
}

std::vector<ConversionCase> conversionCases()
{
    switch ( localCodePage() ) {
    case 1252:
        return { { "plain ASCII", "tarnwick engine, version: 0.0.1", "tarnwick engine, version: 0.0.1" },
                 { "a folder name", "Spiele \xC4", "Spiele \xC3\x84" },
                 { "accents and the euro sign", "caf\xE9 \x80 \xDF", "caf\xC3\xA9 \xE2\x82\xAC \xC3\x9F" } };
    case 1251:
        return { { "plain ASCII", "tarnwick engine, version: 0.0.1", "tarnwick engine, version: 0.0.1" },
                 { "a folder name", "\xC8\xE3\xF0\xFB", "\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B" },
                 { "mixed with Latin letters", "Data \xC4\xE0\xED\xED\xFB\xE5",
                   "Data \xD0\x94\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5" } };
    default:
        return { { "plain ASCII", "tarnwick", "tarnwick" }, { "accents", "Caf\xC3\xA9", "Caf\xC3\xA9" } };
    }
}

std::vector<RefusalCase> refusalCases()
{
    const CodePageDirection toLocal = CodePageDirection::UTF8_TO_LOCAL;
    switch ( localCodePage() ) {
    case 1252:
        return { { "a Cyrillic letter has no form in 1252", "\xD0\x96", toLocal },
                 // Best fit would give "a": a different name.
                 { "a with macron is not best-fitted to a", "M\xC4\x81ori", toLocal },
                 { "a cut two-byte sequence", "Caf\xC3", toLocal },
                 { "a byte that starts no sequence", "\xFF\xFE", toLocal } };
    case 1251:
        return { { "A with diaeresis has no form in 1251", "Spiele \xC3\x84", toLocal },
                 { "e with acute is not best-fitted to e", "caf\xC3\xA9", toLocal },
                 { "a cut two-byte sequence", "\xD0", toLocal },
                 { "an overlong encoding", "\xC0\xAF", toLocal } };
    default:
        return {};
    }
}
} // namespace

TEST( CodePage, RunsUnderTheExpectedCodePage )
{
    // The test run names the code page it set up for Wine; a run that did not get it would test nothing new.
    const char* expected = std::getenv( "TARNWICK_EXPECTED_CODE_PAGE" );
    if ( expected == nullptr ) {
        GTEST_SKIP() << "no code page requested";
    }
    EXPECT_EQ( localCodePage(), static_cast<unsigned int>( std::atoi( expected ) ) );
}

TEST( CodePage, TextsMakeTheRoundTrip )
{
    for ( const ConversionCase& testCase : conversionCases() ) {
        SCOPED_TRACE( testCase.what );
        EXPECT_EQ( convertCodePage( testCase.local, CodePageDirection::LOCAL_TO_UTF8 ), testCase.utf8 );
        EXPECT_EQ( convertCodePage( testCase.utf8, CodePageDirection::UTF8_TO_LOCAL ), testCase.local );
        // Again, now from the cache.
        EXPECT_EQ( convertCodePage( testCase.local, CodePageDirection::LOCAL_TO_UTF8 ), testCase.utf8 );
        EXPECT_EQ( convertCodePage( convertCodePage( testCase.local, CodePageDirection::LOCAL_TO_UTF8 ),
                                    CodePageDirection::UTF8_TO_LOCAL ),
                   testCase.local );
    }
    EXPECT_EQ( convertCodePage( "", CodePageDirection::LOCAL_TO_UTF8 ), "" );
    EXPECT_EQ( convertCodePage( "", CodePageDirection::UTF8_TO_LOCAL ), "" );
}

TEST( CodePage, TextsThatCannotBeConvertedStayUnchanged )
{
    for ( const RefusalCase& testCase : refusalCases() ) {
        SCOPED_TRACE( testCase.what );
        EXPECT_EQ( convertCodePage( testCase.text, testCase.direction ), testCase.text );
        EXPECT_EQ( convertCodePage( testCase.text, testCase.direction ), testCase.text ); // from the cache
    }
}

namespace
{
// Sets a variable from wide characters on Windows, as another program or the user's profile may; from the UTF-8
// text elsewhere.
void setWideEnvironmentValue( const char* name, const wchar_t* wide, const std::string& utf8 )
{
#if defined( _WIN32 )
    static_cast<void>( utf8 );
    const std::wstring wideName( name, name + std::char_traits<char>::length( name ) );
    ASSERT_EQ( _wputenv_s( wideName.c_str(), wide ), 0 );
#else
    static_cast<void>( wide );
    ASSERT_EQ( setenv( name, utf8.c_str(), 1 ), 0 );
#endif
}
} // namespace

// Environment values come in the local code page, converted from the system's wide characters on Windows; a value
// that the code page cannot hold exactly counts as not set rather than a look-alike.
TEST( CodePage, EnvironmentValuesAreConvertedOrRefused )
{
    const char* const name = "TARNWICK_CODE_PAGE_TEST";
    ASSERT_EQ( unsetenv( name ), 0 );
    EXPECT_FALSE( getEnvironmentValue( name ).has_value() );

    for ( const ConversionCase& testCase : conversionCases() ) {
        SCOPED_TRACE( testCase.what );
        ASSERT_EQ( setenv( name, testCase.local.c_str(), 1 ), 0 );
        EXPECT_EQ( getEnvironmentValue( name ), testCase.local );
    }

    // "Folder" with a CJK character that neither 1252 nor 1251 holds; any UTF-8 system holds it.
    setWideEnvironmentValue( name, L"Folder \x4E2D", "Folder \xE4\xB8\xAD" );
    if ( localCodePage() == 65001 ) {
        EXPECT_EQ( getEnvironmentValue( name ), "Folder \xE4\xB8\xAD" );
    } else {
        EXPECT_FALSE( getEnvironmentValue( name ).has_value() );
    }
    ASSERT_EQ( unsetenv( name ), 0 );
}
