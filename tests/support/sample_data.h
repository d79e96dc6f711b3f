#pragma once

#include <string>

#include <gtest/gtest.h>

#include "support/temp_directory.h"

// The data kit's sample set ("data/valdmoor.q7r" and "data/music.q7r"): the one the build wrote, or else one
// written on first use into a temporary directory that lives until the test program ends. The directory, or empty
// with the reason in error. Tests only read it; a test that damages archives works on a copy.
std::string sampleDataDirectory( std::string& error );

// A whole test program on the sample set: HOME in a temporary directory with the log open, SDL video on the dummy
// driver and the sample archives opened by the catalogue. Register it with testing::AddGlobalTestEnvironment.
class SampleDataEnvironment : public testing::Environment
{
public:
    void SetUp() override;
    void TearDown() override;

    std::string logText() const;

private:
    TempDirectory _home;
};
