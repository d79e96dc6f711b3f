// The catalogue with the memory of the browser build's runtime nearly full: built with the site's objects, threads
// and a small memory cap (web/web_site.cmake), and run by Node.js on the sample data set. The menu's background is
// read ahead on a thread of its own and then looked up on the main thread while no block large enough for it is
// left; both reads must leave it missing with their log lines, and the program goes on. With the memory given back
// the same lookup reads it whole.
// Usage: node asset_memory_check.js DATA_DIRECTORY HOME   (DATA_DIRECTORY holds data/valdmoor.q7r and music.q7r)
// Prints "<step>: whole" or "<step>: missing" for each lookup and ends with 0 once it has got through.

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/image.h"
#include "engine/logging.h"
#include "tarnwick/game/game_assets.h"

namespace
{
constexpr size_t LARGE_BLOCK = 1024 * 1024;
constexpr size_t SMALL_BLOCK = 64 * 1024;
// Left free for what the reading itself needs besides the picture: the read-ahead thread's stack, the archive's
// directory, the stored entry (the background's stored bytes take 580 kB; its inflated bytes 1.4 MB, its pixels
// 1.9 MB).
constexpr size_t LARGE_BLOCKS_LEFT_FREE = 2;

// Takes every block the runtime can still give, the large ones first; the memory cannot grow past its cap.
std::vector<void*> fillMemory( std::vector<void*>& largeBlocks )
{
    std::vector<void*> smallBlocks;
    while ( void* block = std::malloc( LARGE_BLOCK ) ) {
        largeBlocks.push_back( block );
    }
    while ( void* block = std::malloc( SMALL_BLOCK ) ) {
        smallBlocks.push_back( block );
    }
    return smallBlocks;
}

const char* describe( const Sprite& sprite )
{
    return sprite.width() == 800 && sprite.height() == 600 ? "whole" : sprite.empty() ? "missing" : "damaged";
}
} // namespace

int main( int argc, char** argv )
{
    if ( argc < 3 ) {
        std::fputs( "usage: asset_memory_check DATA_DIRECTORY HOME\n", stderr );
        return 2;
    }
    setenv( "TARNWICK_DATA", argv[1], 1 );
    setenv( "HOME", argv[2], 1 );
    if ( !openLogFile() || !tarnwick::openArchives() ) {
        std::fputs( "the log or the archives did not open\n", stderr );
        return 3;
    }

    std::vector<void*> largeBlocks;
    std::vector<void*> smallBlocks = fillMemory( largeBlocks );
    if ( largeBlocks.size() < LARGE_BLOCKS_LEFT_FREE ) {
        std::fputs( "the memory was full before the check\n", stderr );
        return 4;
    }
    for ( size_t freed = 0; freed < LARGE_BLOCKS_LEFT_FREE; ++freed ) {
        std::free( largeBlocks.back() );
        largeBlocks.pop_back();
    }

    tarnwick::prefetchSprites( { tarnwick::ImageId::MAIN_MENU_BACKGROUND_0800 } );
    // Waits for the read-ahead thread.
    tarnwick::discardPrefetchedSprites();
    std::printf( "main thread without memory: %s\n",
                 describe( tarnwick::getSprite( tarnwick::ImageId::MAIN_MENU_BACKGROUND_0800, 0 ) ) );

    for ( void* block : largeBlocks ) {
        std::free( block );
    }
    for ( void* block : smallBlocks ) {
        std::free( block );
    }
    std::printf( "main thread with memory: %s\n",
                 describe( tarnwick::getSprite( tarnwick::ImageId::MAIN_MENU_BACKGROUND_0800, 0 ) ) );
    return 0;
}
