#pragma once

// Gives loaders that read from a path the fuzzer's bytes as a file: one temporary file per process, rewritten for
// every input and removed at exit.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzz
{
inline std::string& temporaryPath()
{
    static std::string path;
    return path;
}

inline void removeTemporaryFile()
{
    std::remove( temporaryPath().c_str() );
}

// The path of a file holding exactly the bytes; aborts when it cannot be written, which is no finding.
inline const std::string& writeInputFile( const uint8_t* data, size_t size )
{
    std::string& path = temporaryPath();
    if ( path.empty() ) {
        const char* directory = std::getenv( "TMPDIR" );
        std::string pattern = std::string( directory != nullptr ? directory : "/tmp" ) + "/tarnwick_fuzz_XXXXXX";
        const int descriptor = mkstemp( pattern.data() );
        if ( descriptor < 0 ) {
            std::abort();
        }
        close( descriptor );
        path = pattern;
        std::atexit( removeTemporaryFile );
    }

    std::FILE* file = std::fopen( path.c_str(), "wb" );
    if ( file == nullptr ) {
        std::abort();
    }
    const bool written = size == 0 || std::fwrite( data, 1, size, file ) == size;
    if ( std::fclose( file ) != 0 || !written ) {
        std::abort();
    }
    return path;
}
} // namespace fuzz
