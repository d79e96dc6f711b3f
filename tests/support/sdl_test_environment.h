#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "support/temp_directory.h"

class XvfbServer;

// SDL started once for a test program, with HOME in a temporary directory that receives the log. Video runs on
// SDL's dummy driver, or in real windows on an Xvfb server of the environment's own. At the end the display is
// released before SDL quits.
class SdlTestEnvironment : public testing::Environment
{
public:
    enum class Video
    {
        DUMMY,
        XVFB
    };

    struct Options
    {
        Video video{ Video::DUMMY };
        uint32_t sdlFlags{ SDL_INIT_VIDEO };
        // Runs once SDL is started.
        std::function<void()> afterStart;
        // Runs first at the end, while SDL still runs.
        std::function<void()> beforeQuit;
    };

    explicit SdlTestEnvironment( Options options );
    ~SdlTestEnvironment() override;

    void SetUp() override;
    void TearDown() override;

    // Everything logged so far.
    std::string logText() const;

private:
    Options _options;
    std::unique_ptr<XvfbServer> _server;
    TempDirectory _home;
};

// Registers a new environment with GoogleTest, which owns it.
SdlTestEnvironment* addSdlTestEnvironment( SdlTestEnvironment::Options options = {} );
