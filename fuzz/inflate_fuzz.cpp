// Feeds arbitrary bytes to inflateGzip: it never gives more than its trailer states or than its ceiling, and it
// gives a reason exactly when it refuses.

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
    if ( result.size() > getGzipStatedSize( data, size ) || result.size() > MAX_INFLATED_SIZE ) {
        std::abort();
    }
    if ( failure == InflateFailure::STATED_SIZE_TOO_LARGE && getGzipStatedSize( data, size ) <= MAX_INFLATED_SIZE ) {
        std::abort();
    }
    return 0;
}
