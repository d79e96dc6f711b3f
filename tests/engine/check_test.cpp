/*
 * Exercises ENGINE_CHECK, which yields its condition as a bool and adds one log line when that
 * condition is false. Both tests compare the log's line count before and after the check, so lines
 * logged earlier do not matter.
 */
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/check.h"
#include "engine/logging.h"
#include "support/log_environment.h"
#include "support/text_lines.h"

namespace
{
// The log lives under HOME, which is read once per thread: every test here runs with the same HOME.
LogEnvironment* const environment = addLogEnvironment();

class CheckTest : public ::testing::Test
{
protected:
    static std::vector<std::string> logLines() { return splitLines( environment->logText() ); }
};
} // namespace

TEST_F( CheckTest, HoldingConditionYieldsTrueAndLogsNothing )
{
    const size_t linesBefore = logLines().size();
    int evaluations = 0;
    EXPECT_TRUE( ENGINE_CHECK( ++evaluations == 1 ) );
    EXPECT_EQ( evaluations, 1 );
    EXPECT_EQ( logLines().size(), linesBefore );
}

TEST_F( CheckTest, FailedConditionYieldsFalseAndLogsExpressionFileAndLineOnce )
{
    const size_t linesBefore = logLines().size();
    // The only evaluation compares 1 with 2 and fails; a second one would reach 2 and turn the
    // result true.
    int evaluations = 0;
    // The check must stay on the very next line, since the log is expected to name it: put nothing
    // in between.
    const int line = __LINE__ + 1;
    const bool result = ENGINE_CHECK( ++evaluations == 2 );
    EXPECT_FALSE( result );
    EXPECT_EQ( evaluations, 1 );

    const std::vector<std::string> lines = logLines();
    ASSERT_EQ( lines.size(), linesBefore + 1 );
    const std::string expected =
        "Consistency check failed: '++evaluations == 2' at " + std::string( __FILE__ ) + ":" + std::to_string( line );
    EXPECT_TRUE( std::regex_match( lines.back(), std::regex( R"(.{19}: \[ERROR\]\t\w+:  .*)" ) ) ) << lines.back();
    // A plain search, because the path and the expression may hold characters special to a regex.
    EXPECT_NE( lines.back().find( ":  " + expected ), std::string::npos ) << lines.back();

    // Execution goes on along the guarded path.
    int guarded = 0;
    if ( !ENGINE_CHECK( guarded > 0 ) ) {
        guarded = -1;
    }
    EXPECT_EQ( guarded, -1 );
}
