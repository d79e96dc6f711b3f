#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

// Paths and texts are narrow strings in the system's local code page.

enum class CodePageDirection : int
{
    LOCAL_TO_UTF8 = 0,
    UTF8_TO_LOCAL = 1
};

// Per-user directory for configuration files, cached per thread. Empty when none can be found.
std::string getConfigDirectory( const std::string& appName );
// Per-user directory for data files, cached per thread; the same as the configuration directory here.
std::string getDataDirectory( const std::string& appName );
// $HOME/.name, else $APPDATA/name, else SDL's preference path; computed afresh.
std::string getUserDirectory( const std::string& appName );

// The value of an environment variable in the local code page; nothing when it is not set. On Windows the value is
// read in wide characters from the process's environment (as the parent process passed it) and converted as every
// other text is: a value that the ANSI code page cannot hold exactly counts as not set, instead of look-alike
// substitutes naming another folder.
std::optional<std::string> getEnvironmentValue( const char* name );

// True when the variable is set but getEnvironmentValue gives nothing for it, because the local code page cannot
// hold its value (only on Windows, whose ANSI code page may lack letters of the value).
bool isEnvironmentValueRefused( const char* name );

std::string concatPath( const std::string& left, const std::string& right );

// The path without its last component ("/a/b" of "/a/b/c"); empty for a bare name.
std::string getParentDirectory( const std::string& path );

// True when a directory was created (false when it existed already or could not be made).
[[nodiscard]] bool createDirectories( const std::string& path );
bool isDirectory( const std::string& path );
bool isRegularFile( const std::string& path );

// Appends the regular files of the directory whose names end with the suffix (ASCII case ignored).
// Throws std::filesystem::filesystem_error for a directory that cannot be read.
void listFilesBySuffix( const std::string& directory, const std::string& suffix, std::vector<std::string>& files );

// Replaces the file's contents with the text: writes a temporary file in the same directory and renames it over
// the old one, so a failure part-way (full disk, crash) leaves the old file whole. The text's lines end in a bare
// newline; the file's end as the system's text files do (a carriage return and a newline on Windows). False when
// anything failed.
[[nodiscard]] bool replaceFileContents( const std::string& path, const std::string& contents );

// The steps of replaceFileContents, in order, each reported once it is done.
enum class FileReplaceStep
{
    TEMPORARY_OPENED,
    CONTENTS_WRITTEN,
    CONTENTS_SYNCED,
    TEMPORARY_CLOSED,
    RENAMED
};

// Calls the observer (none by default) with the target path after each step of every replaceFileContents, on the
// thread that saves. Tests stop a save there to see what each step leaves on disk.
void setFileReplaceObserver( void ( *observer )( FileReplaceStep step, const std::string& path ) );

// Identity on a system whose local code page is UTF-8; the text itself when it cannot be converted.
std::string convertCodePage( const std::string& text, CodePageDirection direction );

// Hands the processor back between two passes of a main loop whose pass was idle. The wait limit is in
// milliseconds, negative when only input can make the next pass useful. A native program sleeps 1 ms whatever
// the limit. In a browser every wake-up resumes the whole call stack, so the page sleeps until input reaches the
// engine or the limit passes (at most a second), and not at all while input is waiting.
void pauseIdleLoop( int32_t waitLimitMs );

// Called by each worker thread as it starts, before its first wait. In a browser a thread that can be cancelled
// wakes every 100 ms while it waits, to look for its cancellation; the engine never cancels a thread, so there its
// waits sleep in one piece. Nothing elsewhere.
void prepareWorkerThread();

// Whether the background workers' tasks run on the main thread, called from the browser's event loop: in a browser
// build without threads (for a page that has no shared memory). False elsewhere.
bool areWorkersOnMainThread();

// Has the browser's event loop call run(argument) on the main thread as soon as the engine lets it, and gives the
// call's handle (never 0); cancelCallFromEventLoop withdraws a call that has not run yet. Used only where
// areWorkersOnMainThread is true; elsewhere the first gives 0 and neither does anything.
long callFromEventLoop( void ( *run )( void* ), void* argument );
void cancelCallFromEventLoop( long handle );

// SDL window flags that every window of this platform adds to the engine's own: in a browser
// SDL_WINDOW_ALLOW_HIGHDPI, so that the canvas holds a pixel per device pixel instead of being enlarged by the
// browser at a pixel density above 1; none elsewhere.
uint32_t getPlatformWindowFlags();

// Whether full screen may change the display's mode: not in a browser, whose screen has one mode only (the page
// fills it, and SDL's renderer keeps the game's aspect inside); elsewhere it may.
bool canFullScreenChangeDisplayMode();

// Whether a window whose accelerated renderer cannot be made is drawn by SDL's software renderer instead: in a
// browser without WebGL (turned off by a driver, a policy or a privacy setting) the canvas is then drawn as a 2-D
// canvas. Elsewhere a window without acceleration fails, and the frame buffer works on without a window.
bool isSoftwareRendererFallbackAllowed();

// In a browser: a press on the page's full-screen control (the element with the id "fullscreen") calls toggle
// within the press, so that the browser lets the engine take the full screen then. The engine's loop is paused in
// pauseIdleLoop meanwhile, and toggle must not save or wait for anything: saving a file waits for the browser's
// storage, which a paused loop cannot. pauseIdleLoop calls settle once it wakes after such a press and after each
// change of the browser's full screen or of the game-alone view (showGameAloneOnPage) made by the page itself.
// Nothing elsewhere, where F4 is the switch.
void watchPageFullScreen( void ( *toggle )(), void ( *settle )() );

// In a browser that can put no element in full screen (an iPhone's): has the page show the game alone, filling the
// page, or the whole page again, and gives true. False elsewhere, where the window itself goes full screen.
bool showGameAloneOnPage( bool alone );
// Whether the page shows the game alone (see showGameAloneOnPage); always false where that view does not exist.
bool isGameAloneOnPage();

// Local calendar time; a zero record when the conversion fails.
tm getLocalTime( time_t time );

// Makes the C library's allocator hand every large block (128 KiB and up) back to the system as soon as it is
// freed, instead of keeping blocks up to the size of the largest one freed so far for later requests: the program's
// resident memory then follows what it holds. Called once the display is set up; nothing where the allocator has no
// such setting.
void returnLargeFreedBlocksAtOnce();

// Makes the pages of a block that is about to be written in full present at once, in one request to the system,
// instead of one fault per page as it is first written: the start-up's pictures fill several megabytes, and a fault
// costs far more than the write. Only whole pages of blocks of 256 KiB and more; nothing where the system has no such
// request. The contents never change.
void prepareBlockForWriting( void* data, size_t size );

// A byte vector of the given size, all zero, its pages prepared as above before the zeros are written.
std::vector<uint8_t> makeZeroedBytes( size_t size );

// Gives the free memory that the allocator still keeps in its heaps back to the system, after a phase that freed
// much (the start-up's decoding); nothing where the allocator cannot.
void releaseFreeMemory();
