#pragma once

#include <string>
#include <vector>

// The lines of a text, without their line breaks; a last line without a break counts as a line.
std::vector<std::string> splitLines( const std::string& text );
