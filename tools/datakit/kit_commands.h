#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace datakit
{
// The q7r-kit commands. Each takes its arguments (after the command's name), writes its report to out and
// its complaints to err, and gives the process exit status: 0 on success, 1 on failure, 2 on wrong usage.
int runSampleCommand( const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err );
} // namespace datakit
