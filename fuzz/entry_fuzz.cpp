// Feeds arbitrary bytes to every entry decoder. The first byte picks the entry kind, the rest is the entry.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/q7d_file.h"

namespace
{
const char* const ENTRY_NAMES[] = { "bitmap_raw.fuzz.q7d", "layers.fuzz.q7d", "animation.fuzz.q7d",
                                    "font.fuzz.q7d",       "sound.fuzz.q7d",  "actor_sequence.fuzz.q7d" };
constexpr size_t ENTRY_KINDS = sizeof( ENTRY_NAMES ) / sizeof( ENTRY_NAMES[0] );

// Keeps the pixel reads from being optimised away.
volatile uint32_t pixelSink = 0;
} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t* data, size_t size )
{
    if ( size == 0 ) {
        return 0;
    }

    const std::string name = ENTRY_NAMES[data[0] % ENTRY_KINDS];
    const std::vector<uint8_t> entry( data + 1, data + size );

    for ( const Sprite& sprite : decodeImages( name, entry ) ) {
        // Touch every pixel so that a sprite whose sizes and pixels disagree shows up under the sanitizers.
        uint32_t sum = 0;
        const size_t count = static_cast<size_t>( sprite.width() ) * static_cast<size_t>( sprite.height() );
        for ( size_t i = 0; i < count; ++i ) {
            sum += sprite.pixels()[i];
        }
        pixelSink = sum;
        if ( sprite.empty() != ( count == 0 ) ) {
            std::abort();
        }
    }

    // Only crashes and sanitizer reports count here, not whether the entry decodes.
    static_cast<void>( decodeSound( name, entry ) );
    static_cast<void>( checkEntry( name, entry ) );
    return 0;
}
