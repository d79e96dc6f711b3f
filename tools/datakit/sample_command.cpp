/*
 * Checks for exactly one argument, has the sample set written below that directory and reports the
 * time taken, returning 2 for wrong usage, 1 for a failed write and 0 on success.
 */
#include <chrono>

#include "datakit/kit_commands.h"
#include "datakit/sample_set.h"

namespace datakit
{
int runSampleCommand( const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err )
{
    if ( arguments.size() != 1 ) {
        err << "usage: q7r-kit sample DIR\n";
        return 2;
    }
    // A steady clock keeps system time changes out of the duration.
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    if ( !writeSampleSet( arguments[0], error ) ) {
        err << "q7r-kit sample: " << error << "\n";
        return 1;
    }
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>( std::chrono::steady_clock::now() - start ).count();
    out << "Wrote the sample data set to " << arguments[0] << "/data in " << milliseconds << " ms\n";
    return 0;
}
} // namespace datakit
