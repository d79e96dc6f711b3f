/*
 * Reads a window's pixels and position back from the X server instead of trusting SDL's own state.
 * The X connection and window id come from SDL, which keeps ownership of both. readWindowPixel
 * polls captureWindow with an area of one pixel until the expected colour shows.
 */
#include "support/window_capture.h"

// Before the X headers, whose macros (None, Status, ...) would clash with standard headers.
#include <chrono>

#include "support/process.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
uint32_t extractChannel( const unsigned long value, const unsigned long mask )
{
    // The bit count below is undefined for 0. With the mask 0xFF0000 the value 0x123456 is shifted
    // down by 16 and gives 0x12.
    if ( mask == 0 ) {
        return 0;
    }
    return static_cast<uint32_t>( ( value & mask ) >> __builtin_ctzl( mask ) );
}
} // namespace

std::vector<uint32_t> captureWindow( SDL_Window* window, const Rect& area )
{
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo fails unless the caller has filled in the version.
    SDL_VERSION( &info.version );
    if ( window == nullptr || SDL_GetWindowWMInfo( window, &info ) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ) {
        return {};
    }

    // Everything drawn so far reaches the server first.
    XSync( info.info.x11.display, False );
    // The window must be viewable and the area must lie inside it, or the server answers with a
    // BadMatch error.
    XImage* image =
        XGetImage( info.info.x11.display, info.info.x11.window, area.x, area.y, static_cast<unsigned>( area.width ),
                   static_cast<unsigned>( area.height ), AllPlanes, ZPixmap );
    if ( image == nullptr ) {
        return {};
    }

    std::vector<uint32_t> pixels;
    pixels.reserve( static_cast<size_t>( area.width ) * area.height );
    for ( int32_t y = 0; y < area.height; ++y ) {
        for ( int32_t x = 0; x < area.width; ++x ) {
            const unsigned long value = XGetPixel( image, x, y );
            // The masks describe the server's own channel order; with red at 0xFF0000, pure red
            // comes out as 0x0000FF.
            pixels.push_back( extractChannel( value, image->red_mask ) |
                              ( extractChannel( value, image->green_mask ) << 8 ) |
                              ( extractChannel( value, image->blue_mask ) << 16 ) );
        }
    }

    XDestroyImage( image );
    return pixels;
}

std::optional<Rect> readServerWindowArea( SDL_Window* window )
{
    SDL_SysWMinfo info;
    SDL_VERSION( &info.version );
    if ( window == nullptr || SDL_GetWindowWMInfo( window, &info ) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ) {
        return {};
    }

    ::Display* connection = info.info.x11.display;
    XWindowAttributes attributes{};
    Window child = 0;
    Rect area;
    // The window's origin is translated to the root window because the position in its attributes
    // is relative to its parent, which can be a window manager's frame.
    if ( XGetWindowAttributes( connection, info.info.x11.window, &attributes ) == 0 ||
         XTranslateCoordinates( connection, info.info.x11.window, DefaultRootWindow( connection ), 0, 0, &area.x,
                                &area.y, &child ) == 0 ) {
        return {};
    }
    area.width = attributes.width;
    area.height = attributes.height;
    return area;
}

SDL_Window* findWindow()
{
    // SDL counts window ids up from 1, so this finds the lowest one in use, up to 999.
    for ( uint32_t id = 1; id < 1000; ++id ) {
        if ( SDL_Window* window = SDL_GetWindowFromID( id ); window != nullptr ) {
            return window;
        }
    }
    return nullptr;
}

uint32_t readWindowPixel( SDL_Window* window, const int32_t x, const int32_t y, const uint32_t expected )
{
    // Captured pixels have a top byte of 0, so this value cannot be mistaken for one. An expected
    // value with alpha set would never match and would cost the full 5 seconds.
    uint32_t pixel = 0xDEADBEEFu;
    waitUntil(
        [&]() {
            const std::vector<uint32_t> pixels = captureWindow( window, { x, y, 1, 1 } );
            pixel = pixels.empty() ? 0xDEADBEEFu : pixels[0];
            return pixel == expected;
        },
        std::chrono::seconds( 5 ) );
    return pixel;
}
