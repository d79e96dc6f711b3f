/*
 * Tests the condition before the clock, so even a zero timeout gives it one try; a condition that
 * is slow to return can overrun the timeout.
 */
#include "support/wait_until.h"

#include <thread>

bool waitUntil( const std::function<bool()>& condition, std::chrono::milliseconds timeout )
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while ( true ) {
        if ( condition() ) {
            return true;
        }
        if ( std::chrono::steady_clock::now() >= deadline ) {
            return false;
        }
        std::this_thread::sleep_for( std::chrono::milliseconds( 5 ) );
    }
}
