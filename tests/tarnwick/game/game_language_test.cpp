// The interface languages, the setting "lang" and the catalogue that it selects at start-up.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/logging.h"
#include "engine/translations.h"
#include "support/fresh_process.h"
#include "support/mo_catalogue.h"
#include "support/temp_directory.h"
#include "tarnwick/game/game_language.h"
#include "tarnwick/game/settings.h"

using tarnwick::Settings;
using tarnwick::SupportedLanguage;

TEST( Language, NamesAndCodes )
{
    struct Case
    {
        const char* text;
        SupportedLanguage expected;
    };
    // Codes and English names are both accepted in any case. Text that matches neither gives
    // English and no error; blanks are not trimmed, so " pl" is unknown although "pl" is Polish.
    const Case cases[] = { { "pl", SupportedLanguage::POLISH },     { "PL", SupportedLanguage::POLISH },
                           { "Polish", SupportedLanguage::POLISH }, { "pOLISH", SupportedLanguage::POLISH },
                           { "de", SupportedLanguage::GERMAN },     { "vietnamese", SupportedLanguage::VIETNAMESE },
                           { "", SupportedLanguage::ENGLISH },      { "english", SupportedLanguage::ENGLISH },
                           { "en", SupportedLanguage::ENGLISH },    { "xx", SupportedLanguage::ENGLISH },
                           { " pl", SupportedLanguage::ENGLISH },   { "la", SupportedLanguage::ENGLISH } };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.text );
        EXPECT_EQ( tarnwick::getLanguageFromAbbreviation( testCase.text ), testCase.expected );
    }

    // The functions return C strings, so the characters have to be compared; EXPECT_EQ would
    // compare the pointers.
    EXPECT_STREQ( tarnwick::getLanguageAbbreviation( SupportedLanguage::ENGLISH ), "" );
    EXPECT_STREQ( tarnwick::getLanguageAbbreviation( SupportedLanguage::UKRAINIAN ), "uk" );
    EXPECT_STREQ( tarnwick::getLanguageName( SupportedLanguage::GERMAN ), "German" );
    EXPECT_STREQ( tarnwick::getLanguageName( SupportedLanguage::ENGLISH ), "English" );
    EXPECT_EQ( tarnwick::getCodePage( SupportedLanguage::ROMANIAN ), 8 );
    EXPECT_EQ( tarnwick::getCodePage( SupportedLanguage::GREEK ), 5 );
    // With no resources set up by this test, their language is reported as English.
    EXPECT_EQ( tarnwick::getResourceLanguage(), SupportedLanguage::ENGLISH );
    // Values beyond the table are programming errors with harmless results.
    EXPECT_STREQ( tarnwick::getLanguageAbbreviation( static_cast<SupportedLanguage>( 22 ) ), "" );
    // The list of supported languages in the next test has 22 entries, and the value 22 is already
    // past the table. Such a value gives code page 1 and does not read beyond the end.
    EXPECT_EQ( tarnwick::getCodePage( static_cast<SupportedLanguage>( 200 ) ), 1 );
}

TEST( Language, SupportedLanguagesInCodePageGroupsAndTheSettingNormalised )
{
    using L = SupportedLanguage;
    // Vectors are compared element by element, so the order counts as much as the content. The
    // list must be the same whatever language is set.
    const std::vector<L> expected = { L::ENGLISH,    L::POLISH,     L::CZECH,     L::HUNGARIAN, L::SLOVAK,
                                      L::RUSSIAN,    L::BELARUSIAN, L::BULGARIAN, L::UKRAINIAN, L::FRENCH,
                                      L::GERMAN,     L::ITALIAN,    L::SPANISH,   L::DANISH,    L::DUTCH,
                                      L::NORWEGIAN,  L::PORTUGUESE, L::SWEDISH,   L::GREEK,     L::TURKISH,
                                      L::VIETNAMESE, L::ROMANIAN };

    struct Case
    {
        const char* setting;
        const char* normalised;
    };
    // A name becomes its code, as "Polish" becomes "pl"; a code in capitals becomes small, as "DE"
    // becomes "de"; an unknown language is cleared.
    const Case cases[] = { { "Polish", "pl" }, { "DE", "de" }, { "klingon", "" }, { "", "" } };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.setting );
        Settings::instance().setLanguage( testCase.setting );
        // This call has to come before the check of the setting: setLanguage keeps the text as it
        // was given, and asking for the list is what normalises it.
        EXPECT_EQ( tarnwick::getSupportedLanguages(), expected );
        EXPECT_EQ( Settings::instance().language(), testCase.normalised );
    }
}

TEST( Language, SwitchersRestoreTheSettingExactly )
{
    Settings& settings = Settings::instance();
    // The name is used here and not the code, so that a switcher which put back the normalised
    // "pl" would be noticed at the end.
    settings.setLanguage( "Polish" );
    {
        // The switcher changes the setting when it is constructed and puts it back when its block
        // ends. It needs a name, since an unnamed temporary would be destroyed at the end of the
        // statement.
        const tarnwick::LanguageSwitcher english( SupportedLanguage::ENGLISH );
        EXPECT_EQ( settings.language(), "" );
        EXPECT_EQ( tarnwick::getCurrentLanguage(), SupportedLanguage::ENGLISH );
        {
            const tarnwick::LanguageSwitcher german( SupportedLanguage::GERMAN );
            EXPECT_EQ( settings.language(), "de" );
            EXPECT_EQ( tarnwick::getCurrentLanguage(), SupportedLanguage::GERMAN );
        }
        // The inner switcher restores what it found, which is the outer one's English and not the
        // Polish from before both.
        EXPECT_EQ( settings.language(), "" );
    }
    EXPECT_EQ( settings.language(), "Polish" );
    EXPECT_EQ( tarnwick::getCurrentLanguage(), SupportedLanguage::POLISH );
    // The settings object is shared by all tests in the process, so the language must not stay
    // Polish.
    settings.setLanguage( "" );
}

namespace
{
// HOME and TARNWICK_DATA in temporary directories, the log open: a fresh process's data directories.
struct CatalogueEnvironment
{
    // Both folders are members and so exist before this body runs. The variables are set before
    // the log is opened, which puts the log into the temporary home. Since setenv changes the
    // whole process, this struct is created only inside runInFreshProcess.
    CatalogueEnvironment()
    {
        setenv( "HOME", home.path().c_str(), 1 );
        setenv( "TARNWICK_DATA", data.path().c_str(), 1 );
        std::filesystem::create_directories( home.file( ".tarnwick/lang" ) );
        std::filesystem::create_directories( data.file( "lang" ) );
        openLogFile();
    }

    // A catalogue in the folder's "lang" subfolder that translates "Dragon" to the text.
    static void writeCatalogue( const std::string& folder, const std::string& code, const std::string& dragon )
    {
        std::string error;
        // The text goes into the msgstr as it is, so it must not contain quotes or backslashes. A
        // failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE( compileCatalogue( poText( "UTF-8", "", "msgid \"Dragon\"\nmsgstr \"" + dragon + "\"\n" ),
                                       folder + "/lang/" + code + ".mo", error ) )
            << error;
    }

    // Reads the file again on each call, so it includes what was logged since the last one.
    std::string logText() const { return readTextLines( home.file( ".tarnwick/tarnwick.log" ) ); }

    TempDirectory home;
    TempDirectory data;
};
} // namespace

TEST( LanguageCatalogue, TheLastCatalogueFoundForTheSettingIsLoaded )
{
    struct Case
    {
        const char* name;
        const char* setting;
        bool inData;
        bool inHome;
        // The expected return value of loadLanguageCatalogue; the next field is what "Dragon" then
        // translates to.
        bool loads;
        const char* dragon;
    };
    // "German" has to lead to de.mo, so the name is turned into the code before the file is
    // sought. The last two cases have catalogues in both folders, which shows that nothing is
    // loaded even though files are there.
    const Case cases[] = {
        { "code, in both folders: the configuration folder wins", "de", true, true, true, "Drache (home)" },
        { "English name, in the data folder only", "German", true, false, true, "Drache (data)" },
        { "English loads nothing", "", true, true, false, "Dragon" },
        { "unknown language loads nothing", "klingon", true, true, false, "Dragon" },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.name );
        // Each case gets its own process, because the environment variables and a loaded catalogue
        // would otherwise last into the next case.
        runInFreshProcess( [&testCase]() {
            const CatalogueEnvironment environment;
            if ( testCase.inData ) {
                // The two files translate the same word differently, so the text shows which of
                // them was loaded.
                CatalogueEnvironment::writeCatalogue( environment.data.path(), "de", "Drache (data)" );
            }
            if ( testCase.inHome ) {
                CatalogueEnvironment::writeCatalogue( environment.home.file( ".tarnwick" ), "de", "Drache (home)" );
            }
            Settings::instance().setLanguage( testCase.setting );
            EXPECT_EQ( tarnwick::loadLanguageCatalogue(), testCase.loads );
            EXPECT_STREQ( Translation::getText( "Dragon" ), testCase.dragon );
            // Loading nothing is a normal result for English and for an unknown language, so
            // neither may log an error.
            EXPECT_EQ( environment.logText().find( "ERROR" ), std::string::npos ) << environment.logText();
        } );
    }
}

TEST( LanguageCatalogue, WithoutAUsableCatalogueTheTextsStayEnglish )
{
    // Both "lang" folders exist but are empty, so a known language has no file to load.
    runInFreshProcess( []() {
        const CatalogueEnvironment environment;
        Settings::instance().setLanguage( "fr" );
        EXPECT_FALSE( tarnwick::loadLanguageCatalogue() );
        EXPECT_STREQ( Translation::getText( "Dragon" ), "Dragon" );
        const std::string log = environment.logText();
        // The message names the data folder before the one in the home directory, and the text
        // must match up to its newline.
        EXPECT_NE( log.find( "tarnwick::loadLanguageCatalogue:  The translation file fr.mo for the language 'fr' is in "
                             "none of these folders: " +
                             environment.data.file( "lang" ) + ", " + environment.home.file( ".tarnwick/lang" ) +
                             "; the texts stay English.\n" ),
                   std::string::npos )
            << log;
    } );

    // Here the file is found but is no catalogue. Its first four bytes are "not ", that is 6e 6f
    // 74 20, which read as a little-endian number give the 0x20746f6e in the log.
    runInFreshProcess( []() {
        const CatalogueEnvironment environment;
        writeTextFile( environment.home.file( ".tarnwick/lang/pl.mo" ), "not a catalogue" );
        Settings::instance().setLanguage( "pl" );
        EXPECT_FALSE( tarnwick::loadLanguageCatalogue() );
        EXPECT_STREQ( Translation::getText( "Dragon" ), "Dragon" );
        EXPECT_NE( environment.logText().find( "MOFile::load:  Incorrect magic number 0x20746f6e for " +
                                               environment.home.file( ".tarnwick/lang/pl.mo" ) ),
                   std::string::npos )
            << environment.logText();
    } );
}
