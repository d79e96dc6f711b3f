#pragma once

#include <string>

// The program's version text, "major.minor.patch".
std::string getVersion();
