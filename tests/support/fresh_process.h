#pragma once

#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

// Runs the body in a fresh copy of the test program (gtest's "threadsafe" death-test style re-executes it), for
// code whose process-wide objects (settings, archives, caches) are fixed at first use. Everything the body needs,
// temporary directories included, must be made inside it. A failed expectation in the body fails the test.
inline void runInFreshProcess( const std::function<void()>& body )
{
    GTEST_FLAG_SET( death_test_style, "threadsafe" );
    EXPECT_EXIT(
        {
            body();
            std::exit( ::testing::Test::HasFailure() ? 1 : 0 );
        },
        ::testing::ExitedWithCode( 0 ), "" );
}
