/*
 * Writes short configuration texts to a temporary file, loads them into a TinyConfig and checks
 * what the lookups return. The table-driven tests load a new object for each case, so no entry
 * carries over to the next. Unusable input shows up in the returned value: an empty text, 0 or the
 * caller's fallback. The log is shared by the whole process, so the tests that look at it take its
 * text first and judge only what was added.
 */
#include "engine/tinyconfig.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/logging.h"
#include "support/file_bytes.h"
#include "support/log_environment.h"
#include "support/temp_directory.h"

namespace
{
// One home directory per process: the configuration directory is computed once and the log stays open.
LogEnvironment* const environment = addLogEnvironment();

// GoogleTest builds a new fixture for each test, so the directory is fresh every time while the
// log environment stays the same.
class TinyConfigTest : public ::testing::Test
{
protected:
    static std::string logText() { return environment->logText(); }

    // Each call overwrites the same file. The checks are EXPECT because ASSERT works only in
    // functions returning void.
    TinyConfig load( const std::string& text )
    {
        const std::string path = _directory.file( "test.cfg" );
        // Written as raw bytes, so that carriage returns and NUL bytes reach the parser unchanged.
        EXPECT_TRUE( writeFileBytes( path, std::vector<uint8_t>( text.begin(), text.end() ) ) );
        TinyConfig config( '=', '#' );
        EXPECT_TRUE( config.Load( path ) );
        return config;
    }

    TempDirectory _directory;
};

TEST_F( TinyConfigTest, LinesGiveKeysAndValues )
{
    struct Case
    {
        const char* rule;
        std::string text;
        std::string key;
        bool present;
        std::string value;
    };

    // Keys are trimmed, lowercased and their inner white space reduced to one space, in the file
    // and in the lookup alike; values are just trimmed. The texts with a NUL byte pass their
    // length, 13 and 8, because the string would otherwise end at that byte. The second is split
    // in two literals, since "\0" followed by "3" would be read as one octal escape.
    const std::vector<Case> cases = {
        { "no blanks", "fullscreen=on", "fullscreen", true, "on" },
        { "blanks around the separator", "fullscreen = on", "fullscreen", true, "on" },
        { "case and blanks everywhere", "  FullScreen \t =  on \t", "fullscreen", true, "on" },
        { "the lookup is loose as well", "fullscreen = on", "  FULLSCREEN ", true, "on" },
        { "inner runs of white space become one space", "Sound \t  Volume = 5", "sound volume", true, "5" },
        { "a tab in the lookup key", "sound volume = 5", "Sound\tVolume", true, "5" },
        { "carriage return and line feed", "a = 1\r\nb = 2\r\n", "b", true, "2" },
        { "the last line needs no line feed", "a = 1\nb = 2", "b", true, "2" },
        { "the first separator splits", "lang = a = b", "lang", true, "a = b" },
        { "a comment line", "# fullscreen = on", "# fullscreen", false, "" },
        { "a comment after blanks", "   # fullscreen = on", "# fullscreen", false, "" },
        { "a comment sign later in the line is text", "name = a # b", "name", true, "a # b" },
        { "a line without a separator is skipped", "fullscreen on\nx = 1", "fullscreen on", false, "" },
        { "an empty key is stored", " = value", "", true, "value" },
        { "an empty value is stored", "key =", "key", true, "" },
        { "a NUL byte ends the text", std::string( "a = 1\0\nb = 2\n", 13 ), "b", false, "" },
        { "the line before a NUL byte still counts",
          std::string( "a = 12\0"
                       "3",
                       8 ),
          "a", true, "12" },
        { "bytes above 127 are kept", "name = \xC4pfel", "NAME", true, "\xC4pfel" },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        const TinyConfig config = load( test.text );
        // An absent key and an empty value both give an empty text, so only hasKey can tell them
        // apart.
        EXPECT_EQ( config.hasKey( test.key ), test.present );
        EXPECT_EQ( config.getString( test.key ), test.value );
    }
}

TEST_F( TinyConfigTest, IntegersAreWholeDecimalTexts )
{
    struct Case
    {
        std::string value;
        int32_t expected;
    };

    // The whole value must be an optional minus and decimal digits that fit 32 bits. Nothing is
    // cut short or clamped: "7.5" gives 0 and not 7, and 2147483648, one above the maximum, gives
    // 0 as well.
    const std::vector<Case> cases = {
        { "7.5", 0 },
        { "+7", 0 },
        { "", 0 },
        { "-3", -3 },
        { "007", 7 },
        { "2147483647", 2147483647 },
        { "2147483648", 0 },
        { "-2147483648", INT32_MIN },
        { "-2147483649", 0 },
        { "-", 0 },
        { "- 3", 0 },
        { "3 4", 0 },
        { "0x10", 0 },
        { "99999999999999999999", 0 },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.value );
        const TinyConfig config = load( "music volume = " + test.value + "\n" );
        EXPECT_EQ( config.getInt( "music volume" ), test.expected );
    }

    EXPECT_EQ( load( "" ).getInt( "music volume" ), 0 );
}

TEST_F( TinyConfigTest, ResolutionForms )
{
    // Differs from the result of each valid case, so a fallback cannot be mistaken for a parsed
    // value.
    const ResolutionInfo fallback( 640, 480, 1280, 960 );

    struct Case
    {
        std::string value;
        ResolutionInfo expected;
    };

    // The forms are a size, a size with a factor, and two sizes around a colon. Products must fit
    // 32 bits: 46340 * 46341 = 2147441940 passes, but 46341 * 46341 = 2147488281 exceeds
    // 2147483647 and gives the fallback, whichever side overflows. A factor of 0 is refused
    // although a size of 0x0 is accepted. The million-character values check that long runs of
    // blanks or digits do no harm.
    const std::vector<Case> cases = {
        { "1024x768", { 1024, 768, 1024, 768 } },
        { "800 x 600 x 2", { 800, 600, 1600, 1200 } },
        { "800x600:1600x1200", { 800, 600, 1600, 1200 } },
        { "800  x600 :  1600 x1200", { 800, 600, 1600, 1200 } },
        { "0x0", { 0, 0, 0, 0 } },
        { "1x1x2147483647", { 1, 1, 2147483647, 2147483647 } },
        { "46340x46340x46341", { 46340, 46340, 2147441940, 2147441940 } },
        { "800X600", fallback },
        { "800x600x0", fallback },
        { "99999999999x600", fallback },
        { "800x600:99999999999x1200", fallback },
        { "46341x1x46341", fallback },
        { "1x46341x46341", fallback },
        { "800\tx600", fallback },
        { "-800x600", fallback },
        { "800x600x2x2", fallback },
        { "800x600:1600", fallback },
        { "800 by 600", fallback },
        { "800x600x", fallback },
        { "x600", fallback },
        { "800:600", fallback },
        { "800x600:1600x1200x2", fallback },
        { "", fallback },
        { "800" + std::string( 1000000, ' ' ) + "x600", { 800, 600, 800, 600 } },
        { std::string( 1000000, '9' ) + "x600", fallback },
    };

    for ( const Case& test : cases ) {
        // Cut to 40 characters, or a failure would print a million.
        SCOPED_TRACE( test.value.substr( 0, 40 ) );
        const TinyConfig config = load( "Resolution = " + test.value + "\n" );
        EXPECT_EQ( config.getResolution( "resolution", fallback ), test.expected );
    }

    EXPECT_EQ( load( "other = 800x600" ).getResolution( "resolution", fallback ), fallback );
}

TEST_F( TinyConfigTest, DuplicateKeyKeepsTheFirstValueAndLogsIt )
{
    const std::string path = _directory.file( "dupes.cfg" );
    // All three spellings become the key "lang", so the second and third line each count as a
    // duplicate.
    const std::string text = "lang = en\nLANG   = de\nlang=fr\nother = 1\n";
    ASSERT_TRUE( writeFileBytes( path, std::vector<uint8_t>( text.begin(), text.end() ) ) );

    const std::string before = logText();
    TinyConfig config( '=', '#' );
    ASSERT_TRUE( config.Load( path ) );
    EXPECT_EQ( config.getString( "lang" ), "en" );

    const std::string added = logText().substr( before.size() );
    // Begins at the colon, so whatever the log puts before it is not compared.
    const std::string line =
        ": [ERROR]\tTinyConfig::Load:  Duplicate key 'lang' was found when reading the config file " + path + "\n";
    const size_t first = added.find( line );
    ASSERT_NE( first, std::string::npos ) << added;
    // The search resumes behind the first match, so one log line cannot count twice.
    EXPECT_NE( added.find( line, first + line.size() ), std::string::npos ) << "one line per duplicate";
    EXPECT_EQ( added.find( "other" ), std::string::npos );
}

TEST_F( TinyConfigTest, MissingFileFailsAndKeepsTheTable )
{
    // Taken before the good load too: neither that nor the failed one may write to the log.
    const std::string before = logText();
    TinyConfig config = load( "kept = yes" );
    EXPECT_FALSE( config.Load( _directory.file( "missing.cfg" ) ) );
    EXPECT_EQ( config.getString( "kept" ), "yes" );
    EXPECT_EQ( logText(), before );
}
} // namespace
