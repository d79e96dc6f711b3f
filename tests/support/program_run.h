#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Runs programs to their end, for tests that drive tools (X clients, the build's own CMake, packaging tools).

struct ProgramResult
{
    // Nothing when the program could not start, did not end in time (it is then killed) or died from a signal.
    std::optional<int> status;
    std::string output;
    std::string errorOutput;
};

// The program's path: a name without a slash is looked up in the directories of PATH; the name itself when it is
// not found there, or when it holds a slash.
std::string findProgram( const std::string& name );

// Runs the program with the environment of this process, `environment` entries replacing or adding variables and
// the names in `removed` taken out, and waits up to the timeout for it to end.
ProgramResult runProgram( const std::string& program, const std::vector<std::string>& arguments,
                          const std::map<std::string, std::string>& environment, std::chrono::milliseconds timeout,
                          const std::vector<std::string>& removed = {} );
