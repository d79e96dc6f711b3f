// Feeds arbitrary bytes to the loader of GNU MO message catalogues as a file, then looks up every message it kept
// and a few ids that are not there.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/mo_file.h"
#include "fuzz_file.h"

namespace
{
volatile size_t sink = 0;
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t* data, size_t size )
{
    MOFile catalogue;
    if ( !catalogue.load( "de", fuzz::writeInputFile( data, size ) ) ) {
        if ( catalogue.isValid() ) {
            std::abort();
        }
        return 0;
    }

    for ( const auto& entry : catalogue.messages() ) {
        const std::vector<std::string>* forms = catalogue.find( entry.second.id );
        if ( forms == nullptr ) {
            std::abort();
        }
        sink = sink + forms->size();
    }
    for ( const char* id : { "", "New Game", "hotkey|default left" } ) {
        sink = sink + ( catalogue.find( id ) != nullptr );
    }
    return 0;
}
