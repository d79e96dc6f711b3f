/*
 * Logs a failed check under the name of the function that made it, then returns.
 */
#include "engine/check.h"

#include <string>

#include "engine/logging.h"

void reportFailedCheck( const char* expression, const char* file, int line, const char* function )
{
    logError( function, std::string( "Consistency check failed: '" ) + expression + "' at " + file + ":" +
                            std::to_string( line ) );
}
