#pragma once

#include <cstdint>
#include <string>

// The appended log "tarnwick.log" in the per-user configuration directory.
// Lines written before openLogFile, or after it failed, are dropped.

// Debug categories: a 2-bit level per category inside the debug mask.
enum DebugCategory : int32_t
{
    DBG_ENGINE = 0x000C,
    DBG_GAME = 0x0030,
    DBG_BATTLE = 0x00C0,
    DBG_AI = 0x0300,
    DBG_NETWORK = 0x0C00,
    DBG_OTHER = 0x3000,
    DBG_DEVEL = 0x4000
};

constexpr int32_t DEFAULT_DEBUG_MASK = 0x1554;

// Opens the log for appending; a second call keeps the stream that is open. False when the log is not open.
bool openLogFile();

void logError( const std::string& name, const std::string& message );
void logVerbose( const std::string& name, const std::string& message );

// Writes the text and a line break without time stamp and level (the start-up banner).
void logPlainLine( const std::string& text );

// The console's output code page found at start, 0 without a console (always 0 outside Windows). While the
// process runs, a console's output code page is the system's ANSI code page.
uint32_t getOriginalConsoleCodePage();

// Local time as "%d.%m.%Y %H:%M:%S", or "<TIMESTAMP ERROR>".
std::string getTimeStamp();

int32_t getDebugMask();
void setDebugMask( int32_t mask );

bool getTextSupportMode();
void setTextSupportMode( bool enable );

// Name of the first category whose bits intersect the mask; empty when none does.
std::string getDebugCategoryName( int32_t maskBits );
