#pragma once

#include <string>

#include "engine/q7d_file.h"

namespace datakit
{
// The name's first component ("layers" for "layers.menu.main.0800.q7d"), or "data" when it has no dot.
std::string getKindName( const std::string& name );
} // namespace datakit
