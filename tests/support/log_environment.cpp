/*
 * Sets HOME to the temporary directory before opening the log, so that openLogFile runs with the
 * new value in place.
 */
#include "support/log_environment.h"

#include <cstdlib>

#include "engine/logging.h"

void LogEnvironment::SetUp()
{
    setenv( "HOME", _home.path().c_str(), 1 );
    if ( _isLogOpened ) {
        ASSERT_TRUE( openLogFile() );
    }
}

LogEnvironment* addLogEnvironment( const bool isLogOpened )
{
    return static_cast<LogEnvironment*>( testing::AddGlobalTestEnvironment( new LogEnvironment( isLogOpened ) ) );
}
