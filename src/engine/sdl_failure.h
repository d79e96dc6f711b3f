#pragma once

#include <string>

// The tail of a log line for an SDL call that answered the code: ". The error value: " code ", description: " and
// SDL's error text.
std::string describeSdlFailure( int code );
