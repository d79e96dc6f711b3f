#pragma once

#include <string>

#include <gtest/gtest.h>

#include "support/temp_directory.h"

// HOME in a temporary directory for the whole test program, and the log opened there unless asked not to. The log
// keeps writing to the file it opened until the program ends, so the directory lives as long as the program, also
// when GoogleTest repeats the tests.
class LogEnvironment : public testing::Environment
{
public:
    explicit LogEnvironment( bool isLogOpened = true ) : _isLogOpened( isLogOpened ) {}

    void SetUp() override;

    const std::string& home() const { return _home.path(); }
    std::string logPath() const { return _home.file( ".tarnwick/tarnwick.log" ); }
    // Everything logged so far.
    std::string logText() const { return readTextLines( logPath() ); }

private:
    bool _isLogOpened;
    TempDirectory _home;
};

// Registers a new environment with GoogleTest, which owns it.
LogEnvironment* addLogEnvironment( bool isLogOpened = true );
