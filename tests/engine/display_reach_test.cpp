/*
 * Checks describeUnreachableDisplay, which returns an empty string when there is nothing to report
 * and otherwise a message for the user. The first table varies the driver and the request to
 * decide whether there is a problem; the second keeps a problem case fixed and varies the display
 * variables to check the wording.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/display_reach.h"

TEST( DisplayReach, WindowlessDriverIsAProblemOnlyWhenNobodyAskedForIt )
{
    struct Case
    {
        const char* rule;
        const char* driver;
        const char* requested;
        bool isProblem;
    };
    // Names are compared whole and without regard to case, and a request may list several: "x11,
    // offscreen" covers "offscreen", but "dummy2" does not cover "dummy".
    const Case cases[] = {
        { "the fallback nobody asked for", "offscreen", nullptr, true },
        { "dummy without a request", "dummy", nullptr, true },
        { "an empty request asks for nothing", "offscreen", "", true },
        { "a request for another driver", "offscreen", "x11", true },
        { "a name that only starts alike", "dummy", "dummy2", true },
        { "asked for by name", "dummy", "dummy", false },
        { "asked for in other letter case", "offscreen", "OffScreen", false },
        { "asked for in a list", "offscreen", "x11, offscreen", false },
        { "a driver with windows", "x11", nullptr, false },
        { "wayland", "wayland", "", false },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.rule );
        const std::string problem = describeUnreachableDisplay( testCase.driver, testCase.requested, ":4321", nullptr );
        EXPECT_EQ( !problem.empty(), testCase.isProblem ) << problem;
    }
}

TEST( DisplayReach, ProblemNamesTheDisplayVariablesAndTheDriver )
{
    struct Case
    {
        const char* display;
        const char* waylandDisplay;
        const char* named;
    };
    // Null stands for an unset variable. An empty one counts as set and is quoted as "", unlike an
    // empty driver request, which counts as none.
    const Case cases[] = {
        { ":4321", nullptr, "(DISPLAY is \":4321\")" },
        { nullptr, "wayland-7", "(WAYLAND_DISPLAY is \"wayland-7\")" },
        { ":1", "wayland-0", "(DISPLAY is \":1\", WAYLAND_DISPLAY is \"wayland-0\")" },
        { nullptr, nullptr, "(neither DISPLAY nor WAYLAND_DISPLAY is set)" },
        { "", nullptr, "(DISPLAY is \"\")" },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.named );
        const std::string problem =
            describeUnreachableDisplay( "offscreen", nullptr, testCase.display, testCase.waylandDisplay );
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix.
        EXPECT_EQ( problem.rfind( "No display could be reached ", 0 ), 0u ) << problem;
        EXPECT_NE( problem.find( testCase.named ), std::string::npos ) << problem;
        EXPECT_NE( problem.find( "\"offscreen\"" ), std::string::npos ) << problem;
    }
}
