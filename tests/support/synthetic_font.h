#pragma once

#include <gtest/gtest.h>

#include "support/synthetic_font_data.h"
#include "support/temp_directory.h"

// A test program whose catalogue holds the synthetic font under every font entry (DAMAGED_FONT's damaged) and
// nothing else. Register it with testing::AddGlobalTestEnvironment.
class SyntheticFontEnvironment : public testing::Environment
{
public:
    void SetUp() override;

private:
    TempDirectory _data;
};
