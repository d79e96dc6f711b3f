// Writes what the main menu must show on the sample data set at 800 x 600 for the browser build's tests: the menu
// with every button in its normal look and with each button highlighted and pressed (binary PPM files, the
// cursor left out), and where the buttons are (menu.json); and the menu in its normal look at each other size,
// menu-WIDTHxHEIGHT-normal.ppm, with a point away from the buttons in menu.json's "sizes". Made by the same code that
// the native tests compare the program's window with.

#include <cstdio>
#include <fstream>
#include <string>

#include "datakit/sample_layout.h"
#include "engine/image.h"
#include "support/menu_expectations.h"
#include "support/menu_scenarios.h"
#include "support/pixel_at.h"
#include "support/sample_data.h"

namespace
{
constexpr int32_t SIZE_INDEX = 0;

bool writePpm( const std::string& path, const Image& frame )
{
    std::ofstream file( path, std::ios::binary );
    file << "P6\n" << frame.width() << ' ' << frame.height() << "\n255\n";
    for ( int32_t y = 0; y < frame.height(); ++y ) {
        for ( int32_t x = 0; x < frame.width(); ++x ) {
            const uint32_t pixel = pixelAt( frame, x, y );
            const char rgb[3] = { static_cast<char>( pixel & 0xFF ), static_cast<char>( ( pixel >> 8 ) & 0xFF ),
                                  static_cast<char>( ( pixel >> 16 ) & 0xFF ) };
            file.write( rgb, sizeof( rgb ) );
        }
    }
    return static_cast<bool>( file );
}

const char* lookName( const ButtonLook look )
{
    return look == ButtonLook::HIGHLIGHTED ? "highlighted" : look == ButtonLook::PRESSED ? "pressed" : "normal";
}
} // namespace

int main( int argc, char** argv )
{
    if ( argc != 2 ) {
        std::fprintf( stderr, "usage: %s DIRECTORY\n", argv[0] );
        return 2;
    }
    const std::string directory = argv[1];

    SampleDataEnvironment environment;
    environment.SetUp();

    bool isWritten = writePpm( directory + "/menu-normal.ppm", expectedMenuFrame( SIZE_INDEX, allNormal() ) );

    const Point away = awayFromButtons( SIZE_INDEX );
    std::ofstream json( directory + "/menu.json" );
    json << "{\n  \"width\": " << datakit::MENU_RESOLUTIONS[SIZE_INDEX].width
         << ",\n  \"height\": " << datakit::MENU_RESOLUTIONS[SIZE_INDEX].height << ",\n  \"away\": [" << away.x << ", "
         << away.y << "],\n  \"buttons\": [";
    for ( int32_t button = 0; button < datakit::MENU_BUTTON_COUNT; ++button ) {
        const Point centre = buttonCentre( SIZE_INDEX, button );
        const Rect reach = buttonReach( SIZE_INDEX, button );
        json << ( button == 0 ? "\n" : ",\n" ) << "    { \"caption\": \"" << datakit::MENU_BUTTON_LAYERS[button].caption
             << "\", \"centre\": [" << centre.x << ", " << centre.y << "], \"reach\": [" << reach.x << ", " << reach.y
             << ", " << reach.width << ", " << reach.height << "]";
        for ( const ButtonLook look : { ButtonLook::HIGHLIGHTED, ButtonLook::PRESSED } ) {
            const std::string name = "menu-" + std::to_string( button ) + "-" + lookName( look ) + ".ppm";
            isWritten = writePpm( directory + "/" + name, expectedMenuFrame( SIZE_INDEX, withLook( button, look ) ) ) &&
                        isWritten;
            json << ", \"" << lookName( look ) << "\": \"" << name << "\"";
        }
        json << " }";
    }
    json << "\n  ],\n  \"sizes\": [";
    for ( int32_t size = 1; size < datakit::MENU_RESOLUTION_COUNT; ++size ) {
        const datakit::MenuResolution& resolution = datakit::MENU_RESOLUTIONS[size];
        const std::string name =
            "menu-" + std::to_string( resolution.width ) + "x" + std::to_string( resolution.height ) + "-normal.ppm";
        isWritten = writePpm( directory + "/" + name, expectedMenuFrame( size, allNormal() ) ) && isWritten;
        const Point point = awayFromButtons( size );
        json << ( size == 1 ? "\n" : ",\n" ) << "    { \"width\": " << resolution.width
             << ", \"height\": " << resolution.height << ", \"away\": [" << point.x << ", " << point.y
             << "], \"normal\": \"" << name << "\" }";
    }
    json << "\n  ]\n}\n";
    isWritten = isWritten && static_cast<bool>( json );

    environment.TearDown();
    return isWritten ? 0 : 1;
}
