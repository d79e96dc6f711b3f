// Feeds arbitrary bytes to inflateGzip: it never gives more than its limit, it gives a reason exactly when it
// refuses, and what follows a block it accepts (padding, the block again) changes nothing.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/zzlib.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t* data, size_t size )
{
    InflateFailure failure = InflateFailure::NONE;
    const std::vector<uint8_t> result = inflateGzip( data, size, failure );

    if ( !result.empty() && failure != InflateFailure::NONE ) {
        std::abort();
    }
    if ( result.size() > MAX_INFLATED_SIZE ) {
        std::abort();
    }
    if ( failure == InflateFailure::NONE && size > 0 ) {
        std::vector<uint8_t> followed( data, data + size );
        followed.insert( followed.end(), 8, 0 );
        followed.insert( followed.end(), data, data + size );
        if ( inflateGzip( followed ) != result ) {
            std::abort();
        }
    }
    return 0;
}
