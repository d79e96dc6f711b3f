// Feeds arbitrary bytes to the archive reader as a file, then reads and inflates every entry it accepts.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/q7r_file.h"
#include "engine/zzlib.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t* data, size_t size )
{
    ArchiveFile archive;
    if ( !archive.open( fuzz::writeInputFile( data, size ) ) ) {
        return 0;
    }

    for ( const auto& entry : archive.getEntries() ) {
        const std::vector<uint8_t> stored = archive.getFile( entry.first );
        if ( !entry.second.reference.empty() && !stored.empty() ) {
            std::abort();
        }
        if ( entry.second.reference.empty() && stored.size() != entry.second.size ) {
            std::abort();
        }
        if ( inflateGzip( stored ).size() > MAX_INFLATED_SIZE ) {
            std::abort();
        }
    }
    return 0;
}
