// Feeds arbitrary bytes to the archive reader as a file, then reads and inflates every entry it accepts.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/q7r_file.h"
#include "engine/zzlib.h"

namespace
{
std::string archivePath;

void removeArchive()
{
    std::remove( archivePath.c_str() );
}

const std::string& getArchivePath()
{
    if ( archivePath.empty() ) {
        const char* directory = std::getenv( "TMPDIR" );
        std::string pattern = std::string( directory != nullptr ? directory : "/tmp" ) + "/archive_fuzz_XXXXXX";
        const int descriptor = mkstemp( pattern.data() );
        if ( descriptor < 0 ) {
            std::abort();
        }
        close( descriptor );
        archivePath = pattern;
        std::atexit( removeArchive );
    }
    return archivePath;
}

bool writeArchive( const uint8_t* data, size_t size )
{
    std::FILE* file = std::fopen( getArchivePath().c_str(), "wb" );
    if ( file == nullptr ) {
        return false;
    }
    const bool written = std::fwrite( data, 1, size, file ) == size;
    return std::fclose( file ) == 0 && written;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t* data, size_t size )
{
    if ( !writeArchive( data, size ) ) {
        std::abort();
    }

    ArchiveFile archive;
    if ( !archive.open( getArchivePath() ) ) {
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
        inflateGzip( stored );
    }
    return 0;
}
