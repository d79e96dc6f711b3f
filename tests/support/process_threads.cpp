/*
 * Counts the threads of this process through the system's own listing, a snapshot on Windows and
 * /proc elsewhere, so threads started by libraries count too. The helper starter runs one short
 * thread and waits until that listing has dropped it, so that a count taken afterwards does not
 * include it.
 */
#include "support/process_threads.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#if defined( _WIN32 )
#include <windows.h>

#include <tlhelp32.h>
#else
#include <sys/syscall.h>
#include <unistd.h>
#endif

#if defined( _WIN32 )
size_t countProcessThreads()
{
    // The snapshot holds the threads of all processes, which is why each entry's owner is compared
    // below.
    const HANDLE snapshot = CreateToolhelp32Snapshot( TH32CS_SNAPTHREAD, 0 );
    if ( snapshot == INVALID_HANDLE_VALUE ) {
        return 0;
    }
    const DWORD processId = GetCurrentProcessId();
    size_t count = 0;
    THREADENTRY32 entry{};
    // Thread32First fails unless the structure's size is set beforehand.
    entry.dwSize = sizeof( entry );
    for ( BOOL found = Thread32First( snapshot, &entry ); found; found = Thread32Next( snapshot, &entry ) ) {
        if ( entry.th32OwnerProcessID == processId ) {
            ++count;
        }
    }
    CloseHandle( snapshot );
    return count;
}

// Windows starts no such helpers; a joined thread's handle is closed when join returns.
void startRuntimeHelperThreads() {}
#else
size_t countProcessThreads()
{
    size_t count = 0;
    // Linux keeps one directory here for each thread of the process, the main thread included.
    for ( [[maybe_unused]] const auto& entry : std::filesystem::directory_iterator( "/proc/self/task" ) ) {
        ++count;
    }
    return count;
}

void startRuntimeHelperThreads()
{
    using namespace std::chrono_literals;
    pid_t helperStarter = 0;
    // The join makes the id written by the thread visible here without a lock.
    std::thread( [&helperStarter]() { helperStarter = static_cast<pid_t>( syscall( SYS_gettid ) ); } ).join();
    const std::string entry = "/proc/self/task/" + std::to_string( helperStarter );
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // The kernel can list a thread for a moment after join has returned, so its entry is polled
    // until it is gone, for at most 30 seconds.
    while ( std::filesystem::exists( entry ) && std::chrono::steady_clock::now() < deadline ) {
        std::this_thread::sleep_for( 1ms );
    }
}
#endif
