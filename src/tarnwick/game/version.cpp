#include "tarnwick/game/version.h"

namespace
{
constexpr int VERSION_MAJOR = 0;
constexpr int VERSION_MINOR = 0;
constexpr int VERSION_PATCH = 1;
} // namespace

std::string getVersion()
{
    return std::to_string( VERSION_MAJOR ) + "." + std::to_string( VERSION_MINOR ) + "." +
           std::to_string( VERSION_PATCH );
}
