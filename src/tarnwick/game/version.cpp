#include "tarnwick/game/version.h"

// TARNWICK_VERSION comes from the project's version in CMakeLists.txt.
std::string getVersion()
{
    return TARNWICK_VERSION;
}
