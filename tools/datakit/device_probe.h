#pragma once

#include <string>

namespace datakit
{
struct DeviceProbe
{
    enum class Outcome
    {
        OPENED,
        // Nothing to open: SDL_VIDEODRIVER asks for a driver without windows.
        NOT_TRIED,
        FAILED
    };

    Outcome outcome{ Outcome::FAILED };
    // What was opened, or why not.
    std::string description;
};

// Starts SDL's video as the game does, refuses the windowless fallback the game refuses, then opens a hidden window
// with an accelerated renderer; everything is closed again before it returns.
DeviceProbe probeDisplay();

// Starts SDL's audio and opens the device as the game does, then closes it again.
DeviceProbe probeAudioDevice();
} // namespace datakit
