#include "tarnwick/gui/ui_tool.h"

namespace tarnwick
{
SystemInfoHooks& systemInfoHooks()
{
    static SystemInfoHooks hooks;
    return hooks;
}
} // namespace tarnwick
