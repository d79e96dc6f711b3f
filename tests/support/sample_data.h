#pragma once

#include <string>

// The data kit's sample set ("data/valdmoor.q7r" and "data/music.q7r"), written on first use into a temporary
// directory that lives until the test program ends. The directory, or empty with the reason in error.
std::string sampleDataDirectory( std::string& error );
