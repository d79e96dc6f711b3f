#include "engine/logging.h"

#include <atomic>
#include <ctime>
#include <fstream>
#include <mutex>

#include "engine/check.h"
#include "engine/system.h"

#if defined( _WIN32 )
#include <windows.h>
#endif

namespace
{
// A Windows console shows the log's texts, which are in the ANSI code page, in that code page for the lifetime of
// the process; elsewhere there is nothing to switch.
class ConsoleCodePageGuard
{
public:
    ConsoleCodePageGuard()
    {
#if defined( _WIN32 )
        _original = GetConsoleOutputCP();
        if ( _original != 0 ) {
            SetConsoleOutputCP( GetACP() );
        }
#endif
    }

    ConsoleCodePageGuard( const ConsoleCodePageGuard& ) = delete;
    ConsoleCodePageGuard& operator=( const ConsoleCodePageGuard& ) = delete;

    ~ConsoleCodePageGuard()
    {
#if defined( _WIN32 )
        if ( _original != 0 ) {
            SetConsoleOutputCP( _original );
        }
#endif
    }

    uint32_t original() const
    {
        return _original;
    }

private:
    uint32_t _original = 0;
};

const ConsoleCodePageGuard consoleCodePageGuard;

// Constructed before the entry point runs and destroyed after it returns.
std::ofstream logStream;
std::mutex logMutex;

std::atomic<int32_t> debugMask{ DEFAULT_DEBUG_MASK };
std::atomic<bool> textSupportMode{ false };

// Set while this thread writes a line: a check failing inside the time stamp must not take the lock again.
thread_local bool isWritingLine = false;

void writeLine( const char* marker, const std::string& name, const std::string& message )
{
    if ( isWritingLine ) {
        return;
    }

    const std::lock_guard<std::mutex> guard( logMutex );
    if ( !logStream.is_open() ) {
        return;
    }

    isWritingLine = true;

    logStream << getTimeStamp() << marker << name << ":  " << message << '\n';
    logStream.flush();
    isWritingLine = false;
}
} // namespace

bool openLogFile()
{
    const std::lock_guard<std::mutex> guard( logMutex );
    // Opening an open stream fails and would leave it in its failed state, dropping every later line.
    if ( logStream.is_open() ) {
        return true;
    }

    const std::string directory = getConfigDirectory( "tarnwick" );
    // A folder that cannot be made shows as a log that does not open.
    static_cast<void>( createDirectories( directory ) );

    // Text mode: lines end as the system's text files end them (a carriage return and a newline on Windows).
    logStream.open( concatPath( directory, "tarnwick.log" ), std::ios::out | std::ios::app );
    return logStream.is_open();
}

void logError( const std::string& name, const std::string& message )
{
    writeLine( ": [ERROR]\t", name, message );
}

void logVerbose( const std::string& name, const std::string& message )
{
    writeLine( ": [VERBOSE]\t", name, message );
}

void logPlainLine( const std::string& text )
{
    const std::lock_guard<std::mutex> guard( logMutex );
    if ( !logStream.is_open() ) {
        return;
    }

    logStream << text << '\n';
    logStream.flush();
}

uint32_t getOriginalConsoleCodePage()
{
    return consoleCodePageGuard.original();
}

std::string getTimeStamp()
{
    const tm localTime = getLocalTime( std::time( nullptr ) );

    char buffer[256];
    const size_t length = std::strftime( buffer, sizeof( buffer ), "%d.%m.%Y %H:%M:%S", &localTime );
    if ( !ENGINE_CHECK( length > 0 ) ) {
        return "<TIMESTAMP ERROR>";
    }

    return std::string( buffer, length );
}

int32_t getDebugMask()
{
    return debugMask;
}

void setDebugMask( int32_t mask )
{
    debugMask = mask;
}

bool getTextSupportMode()
{
    return textSupportMode;
}

void setTextSupportMode( bool enable )
{
    textSupportMode = enable;
}

std::string getDebugCategoryName( int32_t maskBits )
{
    struct CategoryName
    {
        int32_t bits;
        const char* name;
    };

    static const CategoryName categories[] = { { DBG_ENGINE, "DBG_ENGINE" },   { DBG_GAME, "DBG_GAME" },
                                               { DBG_BATTLE, "DBG_BATTLE" },   { DBG_AI, "DBG_AI" },
                                               { DBG_NETWORK, "DBG_NETWORK" }, { DBG_OTHER, "DBG_OTHER" } };

    for ( const CategoryName& category : categories ) {
        if ( ( maskBits & category.bits ) != 0 ) {
            return category.name;
        }
    }

    if ( maskBits > 0x3FFF ) {
        return "DBG_DEVEL";
    }

    return {};
}
