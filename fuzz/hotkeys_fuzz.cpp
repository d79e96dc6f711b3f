// Feeds arbitrary bytes to the hotkey file's reader as a file, which reads the bindings over the defaults and
// writes the table back. HOME points to a scratch directory, so that the rewritten file goes there.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_file.h"
#include "tarnwick/game/game_hotkeys.h"

extern "C" int LLVMFuzzerInitialize( int* /*argc*/, char*** /*argv*/ )
{
    const char* directory = std::getenv( "TMPDIR" );
    std::string home = std::string( directory != nullptr ? directory : "/tmp" ) + "/tarnwick_hotkeys_fuzz_XXXXXX";
    if ( mkdtemp( home.data() ) == nullptr ) {
        std::abort();
    }
    std::filesystem::create_directories( home + "/.tarnwick" );
    setenv( "HOME", home.c_str(), 1 );
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t* data, size_t size )
{
    Game::HotKeysLoad( fuzz::writeInputFile( data, size ) );
    volatile size_t length = Game::HotKeyGetFileContent().size();
    (void)length;
    return 0;
}
