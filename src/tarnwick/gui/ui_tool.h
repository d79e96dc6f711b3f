#pragma once

#include <functional>

namespace tarnwick
{
// The record through which the display's render hooks reach the system-information overlay.
// The settings switch `isEnabled` from "system info".
struct SystemInfoHooks
{
    std::function<void()> preRender;
    std::function<void()> postRender;
    bool isEnabled{ false };
};

SystemInfoHooks& systemInfoHooks();
} // namespace tarnwick
