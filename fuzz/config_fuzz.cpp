// Feeds arbitrary bytes to the reader of the settings and hotkey files (key = value lines, '#' comments) and asks
// it for every key those files hold, and for the key of the input's first line.

#include <cstdint>
#include <string>

#include "engine/tinyconfig.h"
#include "fuzz_file.h"

namespace
{
const char* const KEYS[] = { "resolution",
                             "sound volume",
                             "music volume",
                             "fullscreen",
                             "debug",
                             "lang",
                             "text support mode",
                             "3d audio",
                             "system info",
                             "cursor soft rendering",
                             "screen scaling type",
                             "first time game run",
                             "version",
                             "default left",
                             "default right",
                             "toggle fullscreen",
                             "" };

volatile size_t sink = 0;

void ask( const TinyConfig& config, const std::string& key )
{
    const ResolutionInfo resolution = config.getResolution( key, ResolutionInfo{ 800, 600, 800, 600 } );
    sink = sink + config.hasKey( key ) + config.getString( key ).size() + static_cast<size_t>( config.getInt( key ) ) +
           static_cast<size_t>( resolution.screenWidth );
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t* data, size_t size )
{
    TinyConfig config( '=', '#' );
    if ( !config.Load( fuzz::writeInputFile( data, size ) ) ) {
        return 0;
    }

    for ( const char* key : KEYS ) {
        ask( config, key );
    }
    const std::string text( reinterpret_cast<const char*>( data ), size );
    ask( config, text.substr( 0, text.find_first_of( "=\n" ) ) );
    return 0;
}
