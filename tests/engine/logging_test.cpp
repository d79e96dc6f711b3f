// Test label: threads
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/logging.h"
#include "support/fresh_process.h"
#include "support/log_environment.h"
#include "support/text_lines.h"

namespace
{
// The log's directory comes from HOME, read once per thread: every test here runs with the same HOME. The tests open
// the log themselves.
LogEnvironment* const environment = addLogEnvironment( false );

// Gives the log tests one way to read back what was written. It resets nothing between tests, so a
// test that runs in the shared process has to allow for lines left by earlier ones.
class LoggingTest : public ::testing::Test
{
protected:
    // Static, so the lambda without captures that runs in the fresh process can call it.
    static std::string logText() { return environment->logText(); }
};
} // namespace

// A log is opened once per program, so the lines before it are checked in a program of their own.
TEST_F( LoggingTest, LinesBeforeOpeningAreDroppedAndLaterLinesHaveTheLayout )
{
    runInFreshProcess( []() {
        logError( "TinyConfig::Load", "written before the log was opened" );

        openLogFile();
        logError( "TinyConfig::Load", "Duplicate key 'lang' was found" );
        logVerbose( "`anonymous-namespace'::initCoreInternally", "verbose text" );

        const std::vector<std::string> lines = splitLines( logText() );
        // Three messages were logged but two lines are expected: the one written before opening is
        // lost, not kept for later, and opening adds no line of its own. The assertion also guards
        // the indexing below.
        ASSERT_EQ( lines.size(), 2u ) << logText();

        // The layout is a time stamp, a colon, the level in brackets, a tab, the source, a colon
        // with two spaces, then the message.
        const std::regex errorLine(
            R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d: \[ERROR\]\tTinyConfig::Load:  Duplicate key 'lang' was found$)" );
        const std::regex verboseLine(
            R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d: \[VERBOSE\]\t`anonymous-namespace'::initCoreInternally:  verbose text$)" );
        EXPECT_TRUE( std::regex_match( lines[0], errorLine ) ) << lines[0];
        EXPECT_TRUE( std::regex_match( lines[1], verboseLine ) ) << lines[1];
        // The file is a text file of the system: on Windows its lines end in a carriage return and a newline.
        EXPECT_EQ( readTextFile( environment->logPath() ), withSystemLineEnds( logText() ) );
    } );
}

TEST_F( LoggingTest, PlainLineHasNoTimeStampOrLevel )
{
    openLogFile();
    logPlainLine( "tarnwick engine, version: 0.0.1" );

    const std::vector<std::string> lines = splitLines( logText() );
    ASSERT_FALSE( lines.empty() );
    // Comparing the whole line, not searching in it, is what proves that nothing was put in front
    // of the text.
    EXPECT_EQ( lines.back(), "tarnwick engine, version: 0.0.1" );
}

TEST_F( LoggingTest, OpeningAgainKeepsTheLogWriting )
{
    openLogFile();
    logError( "SDL_main", "before the second opening" );
    openLogFile();
    logError( "SDL_main", "after the second opening" );

    const std::vector<std::string> lines = splitLines( logText() );
    // Without two lines the unsigned index size() - 2 would wrap around.
    ASSERT_GE( lines.size(), 2u ) << logText();
    // Finding this line right before the last shows that the second opening neither erased it nor
    // wrote a line between the two.
    EXPECT_NE( lines[lines.size() - 2].find( "SDL_main:  before the second opening" ), std::string::npos );
    EXPECT_NE( lines.back().find( "SDL_main:  after the second opening" ), std::string::npos ) << logText();
}

TEST_F( LoggingTest, LinesFromSeveralThreadsComeOutWhole )
{
    openLogFile();
    // Earlier tests may have left lines in the log, so only those after this count are examined.
    const size_t linesBefore = splitLines( logText() ).size();

    constexpr int threadCount = 8;
    constexpr int linesPerThread = 200;
    std::vector<std::thread> threads;
    for ( int thread = 0; thread < threadCount; ++thread ) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run.
        threads.emplace_back( [thread]() {
            // A long message makes a torn write far more likely than a short one would.
            const std::string padding( 300, static_cast<char>( 'a' + thread ) );
            for ( int i = 0; i < linesPerThread; ++i ) {
                logError( "thread" + std::to_string( thread ), std::to_string( i ) + ":" + padding );
            }
        } );
    }
    // All writers must finish before the log is read, and destroying a thread that is still
    // joinable would terminate the program.
    for ( std::thread& thread : threads ) {
        thread.join();
    }

    const std::vector<std::string> lines = splitLines( logText() );
    ASSERT_EQ( lines.size(), linesBefore + threadCount * linesPerThread );

    // The groups are the thread index, the message number and the padding. The index is a single
    // digit, so this pattern allows at most ten threads.
    const std::regex wholeLine( R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d: \[ERROR\]\tthread(\d):  (\d+):([a-z]{300})$)" );
    std::set<std::string> seen;
    for ( size_t i = linesBefore; i < lines.size(); ++i ) {
        std::smatch match;
        // Stops at a torn line, since std::stoi would throw on an empty group.
        ASSERT_TRUE( std::regex_match( lines[i], match, wholeLine ) ) << lines[i];
        const int thread = std::stoi( match[1] );
        // The pattern accepts any mix of letters, so this catches padding blended from two
        // threads: thread 2 must have 300 times 'c'.
        EXPECT_EQ( match[3].str(), std::string( 300, static_cast<char>( 'a' + thread ) ) );
        seen.insert( match[1].str() + "/" + match[2].str() );
    }
    // Message 5 of thread 2 is stored as "2/5". With 1600 lines and 1600 different entries, no
    // message was doubled in place of a lost one.
    EXPECT_EQ( seen.size(), static_cast<size_t>( threadCount * linesPerThread ) );
}

TEST( TimeStamp, HasNineteenCharacters )
{
    const std::string stamp = getTimeStamp();
    // Ten characters of date, a space and eight of time make 19.
    EXPECT_EQ( stamp.size(), 19u ) << stamp;
    EXPECT_TRUE( std::regex_match( stamp, std::regex( R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)" ) ) ) << stamp;
}

TEST( DebugCategory, NameIsFoundInTableOrder )
{
    struct Case
    {
        int32_t mask;
        const char* name;
    };
    // A row matches when it shares a bit with the mask, not only when equal: 0x4000 and 0x8000
    // both give DBG_DEVEL. 0x003C touches several rows and gets the first one's name. A mask that
    // meets no row gives an empty name.
    const Case cases[] = {
        { 0x0004, "DBG_ENGINE" },
        { 0x0010, "DBG_GAME" },
        { 0x0080, "DBG_BATTLE" },
        { 0x0100, "DBG_AI" },
        { 0x0800, "DBG_NETWORK" },
        { 0x1000, "DBG_OTHER" },
        { 0x4000, "DBG_DEVEL" },
        { 0x8000, "DBG_DEVEL" },
        { 0x0030 | 0x000C, "DBG_ENGINE" }, // the first intersecting row wins
        { 0x4004, "DBG_ENGINE" },          // even above 0x3FFF
        { 0x0003, "" },
        { 0x0000, "" },
    };

    for ( const Case& testCase : cases ) {
        // The mask is printed in decimal, so 0x4004 shows up as 16388.
        SCOPED_TRACE( testCase.mask );
        EXPECT_EQ( getDebugCategoryName( testCase.mask ), testCase.name );
    }
}

TEST( DebugMask, DefaultsToLevelOneForSixCategories )
{
    // 5460 is 0x1554, which sets bits 2, 4, 6, 8, 10 and 12. This holds only while nothing earlier
    // in the process has changed the mask.
    EXPECT_EQ( getDebugMask(), 5460 );
    setDebugMask( 0x4000 );
    EXPECT_EQ( getDebugMask(), 0x4000 );
    // The mask outlives the test, so the default is put back for those that follow. The
    // expectations above do not end the test, so this line is reached even if they fail.
    setDebugMask( DEFAULT_DEBUG_MASK );
}
