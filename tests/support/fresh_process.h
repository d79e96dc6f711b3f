#pragma once

#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

// Runs the body in a fresh copy of the test program (gtest's "threadsafe" death-test style re-executes it), for
// code whose process-wide objects (settings, archives, caches) are fixed at first use. Everything the body needs,
// temporary directories included, must be made inside it. A failed expectation in the body fails the test.
inline void runInFreshProcess( const std::function<void()>& body )
{
#if defined( TARNWICK_TESTS_UNDER_QEMU )
    // Under qemu-user the test program cannot start itself again (the kernel runs a foreign program only through
    // binfmt_misc): the copy is forked instead, which starts from the same fresh objects because the body makes
    // everything it needs itself and each test runs in a process of its own.
    GTEST_FLAG_SET( death_test_style, "fast" );
#else
    GTEST_FLAG_SET( death_test_style, "threadsafe" );
#endif
    EXPECT_EXIT(
        {
            body();
            std::exit( ::testing::Test::HasFailure() ? 1 : 0 );
        },
        ::testing::ExitedWithCode( 0 ), "" );
}
