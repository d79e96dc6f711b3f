// Test label: threads
// Memory that runs out while the catalogue reads an entry, on the main thread or on the read-ahead thread, as it
// does in a browser whose memory has reached its cap: the entry is missing and the log says why, the program goes
// on, and the entry is read once there is memory again.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/image.h"
#include "engine/logging.h"
#include "support/archive_builder.h"
#include "support/byte_builder.h"
#include "support/file_bytes.h"
#include "support/fresh_process.h"
#include "support/gzip_bytes.h"
#include "support/temp_directory.h"
#include "tarnwick/game/game_assets.h"

namespace
{
// While not 0, every allocation of at least this many bytes fails, on every thread.
std::atomic<size_t> failingSize{ 0 };

// Not inlined: GCC 12 otherwise follows constant sizes from the vectors' callers into malloc and warns of overflows
// that cannot happen.
[[gnu::noinline]] void* allocate( const size_t size )
{
    const size_t limit = failingSize.load();
    if ( limit != 0 && size >= limit ) {
        throw std::bad_alloc();
    }
    if ( void* block = std::malloc( size == 0 ? 1 : size ) ) {
        return block;
    }
    throw std::bad_alloc();
}

// Not inlined either: GCC 12 otherwise sees the free() below in the callers of operator new and takes the pair for
// a mismatched one (-Wmismatched-new-delete), not knowing that this program's operator new takes its blocks from
// malloc.
[[gnu::noinline]] void release( void* const block ) noexcept
{
    std::free( block );
}
} // namespace

// This test program's own allocation functions: the catalogue's vectors come from here.
void* operator new( const size_t size )
{
    return allocate( size );
}

void* operator new[]( const size_t size )
{
    return allocate( size );
}

void operator delete( void* block ) noexcept
{
    release( block );
}

void operator delete[]( void* block ) noexcept
{
    release( block );
}

void operator delete( void* block, size_t /* size */ ) noexcept
{
    release( block );
}

void operator delete[]( void* block, size_t /* size */ ) noexcept
{
    release( block );
}

namespace
{
using tarnwick::AudioId;
using tarnwick::ImageId;

constexpr uint32_t PICTURE_SIDE = 256;
// Below every block the pictures and sounds need (the smallest is the inflated picture, 192 KiB), above every
// other block the reading allocates.
constexpr size_t FAILING_SIZE = 128 * 1024;

// A raw bitmap entry whose decoded pixels need 256 KiB.
std::vector<uint8_t> largeBitmap()
{
    ByteBuilder bytes;
    bytes.le16( 1 ).le16( 0 ).le32( PICTURE_SIDE ).le32( PICTURE_SIDE ).le32( 3 * PICTURE_SIDE * PICTURE_SIDE );
    for ( uint32_t i = 0; i < PICTURE_SIDE * PICTURE_SIDE; ++i ) {
        bytes.u8( static_cast<uint8_t>( i ) ).u8( static_cast<uint8_t>( i >> 8 ) ).u8( 7 );
    }
    return bytes.data();
}

// A sound entry of type 1 whose audio file has 256 KiB.
std::vector<uint8_t> largeSound()
{
    ByteBuilder bytes;
    bytes.le16( 1 ).fill( 17, 0 ).text( "RIFF" ).fill( 256 * 1024, 0x55 );
    return bytes.data();
}

// HOME with the two archives and the log open in it.
struct DataEnvironment
{
    DataEnvironment()
    {
        setenv( "HOME", home.path().c_str(), 1 );
        unsetenv( "TARNWICK_DATA" );
        std::filesystem::create_directories( home.file( ".tarnwick/data" ) );
        ArchiveBuilder mainArchive;
        mainArchive.addEntry( "bitmap_raw.menu.main.0800.q7d", gzipBytes( largeBitmap() ) );
        mainArchive.addEntry( "sound.miscellaneous.button.q7d", gzipBytes( largeSound() ) );
        writeFileBytes( home.file( ".tarnwick/data/valdmoor.q7r" ), mainArchive.build() );
        ArchiveBuilder musicArchive;
        musicArchive.addEntry( "sound.main_menu.q7d", gzipBytes( largeSound() ) );
        writeFileBytes( home.file( ".tarnwick/data/music.q7r" ), musicArchive.build() );
        EXPECT_TRUE( openLogFile() );
    }

    std::string logText() const
    {
        std::ifstream file( home.file( ".tarnwick/tarnwick.log" ) );
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    TempDirectory home;
};

struct Case
{
    const char* reader;
    // Reads the asset while memory runs short: true when it came back empty.
    bool ( *readWithoutMemory )();
    // Reads it again with memory: true when it came back whole.
    bool ( *readWithMemory )();
    const char* logLine;
};

bool isBackgroundMissing()
{
    return tarnwick::getSprite( ImageId::MAIN_MENU_BACKGROUND_0800, 0 ).empty();
}

bool isBackgroundWhole()
{
    const Sprite& background = tarnwick::getSprite( ImageId::MAIN_MENU_BACKGROUND_0800, 0 );
    return background.width() == static_cast<int32_t>( PICTURE_SIDE ) &&
           background.height() == static_cast<int32_t>( PICTURE_SIDE ) &&
           background.pixels()[PICTURE_SIDE + 3] == ( ( PICTURE_SIDE + 3 ) & 0xFF ) + ( 1u << 8 ) + ( 7u << 16 );
}

const Case cases[] = {
    { "a picture on the main thread", &isBackgroundMissing, &isBackgroundWhole,
      "tarnwick::getSprite:  Not enough memory to read the game data entry bitmap_raw.menu.main.0800.q7d; it is left "
      "out." },
    { "a picture read ahead on its own thread",
      []() {
          tarnwick::prefetchSprites( { ImageId::MAIN_MENU_BACKGROUND_0800 } );
          // Waits for the read-ahead thread.
          tarnwick::discardPrefetchedSprites();
          return true;
      },
      &isBackgroundWhole,
      "tarnwick::prefetchSprites:  Not enough memory to read the game data entry bitmap_raw.menu.main.0800.q7d; it "
      "is left out." },
    { "a sound", []() { return tarnwick::getAudio( AudioId::BUTTON ).empty(); },
      []() { return tarnwick::getAudio( AudioId::BUTTON ).size() == 4 + 256 * 1024; },
      "tarnwick::getAudio:  Not enough memory to read the game data entry sound.miscellaneous.button.q7d; it is left "
      "out." },
    { "the music", []() { return tarnwick::getAudio( AudioId::MAIN_MENU ).empty(); },
      []() { return tarnwick::getAudio( AudioId::MAIN_MENU ).size() == 4 + 256 * 1024; },
      "tarnwick::getAudio:  Not enough memory to read the game data entry sound.main_menu.q7d; it is left out." },
};
} // namespace

TEST( AssetMemory, AnEntryWithoutMemoryIsMissingWithItsLogLineAndIsReadOnceMemoryIsBack )
{
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.reader );
        runInFreshProcess( [&testCase]() {
            const DataEnvironment environment;
            ASSERT_TRUE( tarnwick::openArchives() );

            failingSize = FAILING_SIZE;
            const bool isMissing = testCase.readWithoutMemory();
            failingSize = 0;
            EXPECT_TRUE( isMissing );
            EXPECT_NE( environment.logText().find( testCase.logLine ), std::string::npos ) << environment.logText();

            EXPECT_TRUE( testCase.readWithMemory() );
        } );
    }
}

TEST( AssetMemory, TheLimitOfThisTestFailsOnlyTheLargeBlocks )
{
    // Without it the cases above would prove nothing: the reading succeeds with every block below the limit.
    runInFreshProcess( []() {
        const DataEnvironment environment;
        ASSERT_TRUE( tarnwick::openArchives() );
        failingSize = 256 * 1024 + 4096;
        const bool isWhole = isBackgroundWhole();
        failingSize = 0;
        EXPECT_TRUE( isWhole );
        EXPECT_EQ( environment.logText().find( "Not enough memory" ), std::string::npos );

        failingSize = FAILING_SIZE;
        bool isRefused = false;
        try {
            static_cast<void>( std::vector<uint8_t>( FAILING_SIZE ) );
        } catch ( const std::bad_alloc& ) {
            isRefused = true;
        }
        failingSize = 0;
        EXPECT_TRUE( isRefused );
    } );
}
