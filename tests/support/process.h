#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/wait_until.h"

// Runs a program as a child process with its own environment; standard output and error go to files.
class ChildProcess
{
public:
    ChildProcess() = default;
    ChildProcess( const ChildProcess& ) = delete;
    ChildProcess& operator=( const ChildProcess& ) = delete;
    // Kills the process if it still runs.
    ~ChildProcess();

    // The environment starts as this process's own; `environment` entries replace or add variables,
    // and names in `removed` are taken out.
    bool start( const std::string& program, const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment, const std::vector<std::string>& removed,
                const std::string& outputDirectory );

    // Waits up to the timeout; the exit status, or nothing when the process still runs or died from a signal.
    std::optional<int> waitForExit( std::chrono::milliseconds timeout );
    bool hasExited() const { return _exited; }
    bool sendSignal( int signalNumber ) const;
    // True once the running process has installed a handler for the signal (Linux: SigCgt of /proc/PID/status).
    bool catchesSignal( int signalNumber ) const;

    pid_t pid() const { return _pid; }
    std::string standardOutput() const;
    std::string standardError() const;

private:
    pid_t _pid{ -1 };
    bool _exited{ false };
    std::optional<int> _status;
    std::string _outputDirectory;
};
