#pragma once

// The engine's consistency check: a condition that the engine's own code guarantees.
// A failed check is written to the log with its expression, file and line, and execution goes on;
// the macro yields the condition's value so that the caller can take its guarded path.
#define ENGINE_CHECK( condition )                                                                                      \
    ( static_cast<bool>( condition ) ? true : ( reportFailedCheck( #condition, __FILE__, __LINE__, __func__ ), false ) )

// Writes one ERROR line for a failed check. Never ends the program.
void reportFailedCheck( const char* expression, const char* file, int line, const char* function );
