/*
 * Finds, measures, photographs and closes windows on a named X display. The Xlib functions each
 * open a connection of their own for the call, while searching and taking screenshots run external
 * tools through runTool. Window ids are passed around as uint64_t, so the id from waitForWindow
 * can go straight to the close, geometry and screenshot functions. Failure comes back as false or
 * an empty optional.
 */
#include "support/x_tools.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <sstream>

#include "support/file_bytes.h"
#include "support/process.h"
#include "support/program_run.h"
#include "support/temp_directory.h"

// After the standard headers, whose names the X macros (None, Status, ...) would clash with.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
using namespace std::chrono_literals;

// Lets a unique_ptr close the connection on every return path; it is not called for a null
// pointer, so a failed open needs no extra care.
struct XDisplayCloser
{
    void operator()( ::Display* display ) const { XCloseDisplay( display ); }
};

// Reads a binary PPM (P6) of 8-bit samples.
std::optional<Image> parsePpm( const std::vector<uint8_t>& bytes )
{
    size_t position = 0;
    // Each call carries on from the shared position, so successive calls walk through the header.
    // Nothing is returned when no digit follows the whitespace and comments.
    auto readNumber = [&bytes, &position]() -> std::optional<int64_t> {
        while ( position < bytes.size() && ( std::isspace( bytes[position] ) || bytes[position] == '#' ) ) {
            if ( bytes[position] == '#' ) {
                // Stops at the newline itself, which the outer loop then skips as whitespace;
                // several comments in a row are handled that way.
                while ( position < bytes.size() && bytes[position] != '\n' ) {
                    ++position;
                }
            } else {
                ++position;
            }
        }
        int64_t value = 0;
        size_t digits = 0;
        // Nine digits stay below 1,000,000,000, so the later casts of width and height to int32_t
        // lose nothing.
        while ( position < bytes.size() && std::isdigit( bytes[position] ) && digits < 9 ) {
            value = value * 10 + ( bytes[position] - '0' );
            ++position;
            ++digits;
        }
        return digits == 0 ? std::nullopt : std::optional<int64_t>( value );
    };

    if ( bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6' ) {
        return std::nullopt;
    }
    position = 2;
    const std::optional<int64_t> width = readNumber();
    const std::optional<int64_t> height = readNumber();
    const std::optional<int64_t> maximum = readNumber();
    // Samples are copied unscaled, one byte each, which is right only for a maximum of 255.
    if ( !width || !height || !maximum || *width <= 0 || *height <= 0 || *maximum != 255 ) {
        return std::nullopt;
    }
    // One whitespace byte separates the header from the samples.
    ++position;
    const size_t sampleCount = static_cast<size_t>( *width ) * static_cast<size_t>( *height ) * 3;
    // The first test protects the unsigned subtraction. For the 10 bytes "P6 1 1 255" the position
    // is 11 by now, and 10 - 11 would wrap to a huge number.
    if ( position > bytes.size() || bytes.size() - position < sampleCount ) {
        return std::nullopt;
    }

    // Nine digits at most keep the product well inside the sizes an image can have.
    Image screenshot( static_cast<int32_t>( *width ), static_cast<int32_t>( *height ) );
    const uint8_t* sample = bytes.data() + position;
    uint32_t* pixel = screenshot.pixels();
    for ( size_t i = 0; i < sampleCount / 3; ++i ) {
        // Red goes into the lowest byte and alpha is full: the samples FF 80 00 give 0xFF0080FF.
        // captureWindow leaves the top byte 0, so its pixels differ from these even for the same
        // colour.
        pixel[i] = 0xFF000000u | sample[0] | ( static_cast<uint32_t>( sample[1] ) << 8 ) |
                   ( static_cast<uint32_t>( sample[2] ) << 16 );
        sample += 3;
    }
    return screenshot;
}
} // namespace

ToolResult runTool( const std::string& display, const std::string& program, const std::vector<std::string>& arguments,
                    const std::chrono::milliseconds timeout )
{
    return runProgram( program, arguments, { { "DISPLAY", display } }, timeout );
}

bool requestWindowClose( const std::string& display, const uint64_t window )
{
    const std::unique_ptr<::Display, XDisplayCloser> connection( XOpenDisplay( display.c_str() ) );
    if ( !connection ) {
        return false;
    }

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>( window );
    // This is the message a window manager sends when the user closes a window. It asks the owning
    // program to close, which may take its time or decline.
    event.xclient.message_type = XInternAtom( connection.get(), "WM_PROTOCOLS", False );
    // Format 32 means that the data is passed as longs, in data.l.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>( XInternAtom( connection.get(), "WM_DELETE_WINDOW", False ) );
    event.xclient.data.l[1] = CurrentTime;

    // With an empty event mask the event goes to the client that created the window.
    const Status sent = XSendEvent( connection.get(), static_cast<Window>( window ), False, NoEventMask, &event );
    // Makes sure the server has handled the request before the connection closes. The result says
    // only that the event could be sent, not that the window has closed.
    XSync( connection.get(), False );
    return sent != 0;
}

bool requestWindowManagerClose( const std::string& display, const uint64_t window )
{
    const std::unique_ptr<::Display, XDisplayCloser> connection( XOpenDisplay( display.c_str() ) );
    if ( !connection ) {
        return false;
    }

    XEvent event{};
    // Unlike requestWindowClose, this asks the window manager to do the closing, so it has an
    // effect only while one is running that supports the message.
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>( window );
    event.xclient.message_type = XInternAtom( connection.get(), "_NET_CLOSE_WINDOW", False );
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    // Source indication 2: a request on behalf of the user.
    event.xclient.data.l[1] = 2;

    // The message names the window but is sent to the root window; the masks pick out the window
    // manager, which listens there for substructure redirection.
    const Window root = DefaultRootWindow( connection.get() );
    const Status sent =
        XSendEvent( connection.get(), root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event );
    XSync( connection.get(), False );
    return sent != 0;
}

bool isWindowManagerRunning( const std::string& display )
{
    const std::unique_ptr<::Display, XDisplayCloser> connection( XOpenDisplay( display.c_str() ) );
    if ( !connection ) {
        return false;
    }
    // A window manager that follows the EWMH standard announces itself by storing a window id in
    // this property of the root window.
    const Atom check = XInternAtom( connection.get(), "_NET_SUPPORTING_WM_CHECK", False );
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    // Reads a single 32-bit item. A missing property also gives Success, but with type None and no
    // items, so the type and count must be tested as well.
    const int result = XGetWindowProperty( connection.get(), DefaultRootWindow( connection.get() ), check, 0, 1, False,
                                           XA_WINDOW, &type, &format, &count, &left, &data );
    const bool isRunning = result == Success && type == XA_WINDOW && count == 1;
    // Xlib can return a buffer even when the test above fails, so freeing it does not depend on
    // the result.
    if ( data != nullptr ) {
        XFree( data );
    }
    return isRunning;
}

bool isWindowMappedInTime( const std::string& display, const std::chrono::milliseconds limit )
{
    const std::unique_ptr<::Display, XDisplayCloser> connection( XOpenDisplay( display.c_str() ) );
    if ( !connection ) {
        return false;
    }
    // A window manager that has only just announced itself can lose a window mapped then: each probe window gets
    // a second, and a new one follows until one is mapped or the limit passes.
    return waitUntil(
        [&]() {
            // The probe is destroyed at the end of each round, so none stays behind. A round
            // already under way is not cut short, so the function can return up to about a second
            // after the limit.
            const PlainWindow window( display );
            return window.id() != 0 &&
                   waitUntil(
                       [&]() {
                           XWindowAttributes attributes{};
                           // IsViewable requires the window's ancestors to be mapped too, so a
                           // probe inside a frame that is still hidden does not count.
                           return XGetWindowAttributes( connection.get(), static_cast<Window>( window.id() ),
                                                        &attributes ) != 0 &&
                                  attributes.map_state == IsViewable;
                       },
                       std::chrono::seconds( 1 ) );
        },
        limit );
}

std::optional<WindowGeometry> readWindowGeometry( const std::string& display, const uint64_t window )
{
    const std::unique_ptr<::Display, XDisplayCloser> connection( XOpenDisplay( display.c_str() ) );
    if ( !connection ) {
        return {};
    }
    // A window that is gone makes Xlib report an error; the calls below then fail instead.
    XErrorHandler previous = XSetErrorHandler( []( ::Display*, XErrorEvent* ) { return 0; } );
    XWindowAttributes attributes{};
    Window child = 0;
    int x = 0;
    int y = 0;
    std::optional<WindowGeometry> geometry;
    // Translating the origin gives a position on the root window; attributes.x and attributes.y
    // would be relative to a window manager's frame.
    if ( XGetWindowAttributes( connection.get(), static_cast<Window>( window ), &attributes ) != 0 &&
         XTranslateCoordinates( connection.get(), static_cast<Window>( window ), DefaultRootWindow( connection.get() ),
                                0, 0, &x, &y, &child ) != 0 ) {
        geometry = WindowGeometry{ x, y, attributes.width, attributes.height };
    }
    // Errors still on their way must arrive while the silent handler is in place. The handler
    // belongs to the whole process, so it has to be put back on every path.
    XSync( connection.get(), False );
    XSetErrorHandler( previous );
    return geometry;
}

PlainWindow::PlainWindow( const std::string& display )
{
    ::Display* connection = XOpenDisplay( display.c_str() );
    if ( connection == nullptr ) {
        return;
    }
    _connection = connection;
    const Window window = XCreateSimpleWindow( connection, DefaultRootWindow( connection ), 0, 0, 200, 150, 0, 0, 0 );
    XStoreName( connection, window, "another program" );
    XMapWindow( connection, window );
    // The server has received the map request when the constructor returns, but a window manager
    // may show the window later; isWindowMappedInTime therefore still polls.
    XSync( connection, False );
    _window = window;
}

PlainWindow::~PlainWindow()
{
    // A null connection means that the constructor could not reach the display, so there is
    // nothing to release.
    if ( _connection != nullptr ) {
        ::Display* connection = static_cast<::Display*>( _connection );
        XDestroyWindow( connection, static_cast<Window>( _window ) );
        XCloseDisplay( connection );
    }
}

std::optional<uint64_t> waitForWindow( const std::string& display, const std::string& title,
                                       const std::chrono::milliseconds limit, std::string& problem )
{
    using Clock = std::chrono::steady_clock;
    // waitUntil keeps a deadline of its own; this one gives each search only the time that is
    // left. With a limit of 3000 ms, a search that starts after 1200 ms gets 1800.
    const Clock::time_point deadline = Clock::now() + limit;
    std::optional<uint64_t> window;
    waitUntil(
        [&]() {
            // The time left can be zero or negative by now, so the call below raises it to at
            // least 1 ms.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>( deadline - Clock::now() );
            const ToolResult search =
                runTool( display, "xdotool", { "search", "--sync", "--name", title }, std::max( left, 1ms ) );
            std::istringstream windows( search.output );
            uint64_t found = 0;
            // An absent status does not equal 0 and counts as failure. When several windows match,
            // the first id printed is taken.
            if ( search.status == 0 && windows >> found ) {
                window = found;
                return true;
            }
            // Each failed round replaces the text, and a later success does not clear it, so
            // callers should judge by the returned window.
            problem =
                "xdotool search: " + ( search.status ? "status " + std::to_string( *search.status ) : "no status" ) +
                ", " + search.errorOutput;
            return false;
        },
        limit );
    if ( !window && problem.empty() ) {
        problem = "no search finished in time";
    }
    return window;
}

std::optional<Image> takeWindowScreenshot( const std::string& display, const uint64_t window,
                                           const std::chrono::milliseconds timeout )
{
    // The directory is removed on return, after the file has been read into memory.
    const TempDirectory directory;
    const std::string path = directory.file( "window.ppm" );
    // A depth of 8 gives the maximum of 255 that parsePpm insists on, and the "ppm:" prefix fixes
    // the output format.
    const ToolResult result =
        runTool( display, "import", { "-window", std::to_string( window ), "-depth", "8", "ppm:" + path }, timeout );
    if ( result.status != 0 ) {
        return std::nullopt;
    }
    return parsePpm( readFileBytes( path ) );
}
