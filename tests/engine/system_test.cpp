// Test label: threads
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#if defined( __linux__ )
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/system.h"
#include "support/fresh_process.h"
#include "support/temp_directory.h"

namespace
{
// Runs the body on a new thread: the directory caches are per thread, so a fresh thread sees the current HOME.
template <typename Function>
auto onFreshThread( Function function )
{
    // The variable exists before the thread runs and is assigned by it, so the body must return a
    // default-constructible, assignable type; a body returning void does not compile.
    decltype( function() ) result;
    // Capturing by reference holds because the join below ends the thread before these locals go
    // away, and it also makes the written result visible to the caller. An exception that left the
    // body would end the whole process.
    std::thread thread( [&]() { result = function(); } );
    thread.join();
    return result;
}

// Paths written with "/" between parts, and "|" where the platform's separator joins two parts.
std::string platformPath( std::string path )
{
    // "/a/b|c" becomes "/a/b/c" on Linux and "/a/b\c" on Windows, while a "/" already in the text
    // stays. The cast is needed where the separator is a wide character.
    for ( char& character : path ) {
        if ( character == '|' ) {
            character = static_cast<char>( std::filesystem::path::preferred_separator );
        }
    }
    return path;
}

// Puts one environment variable back at the end of the scope, also when a failed ASSERT leaves the
// test early. Create it before the first change to the variable, since the constructor records the
// state to return to.
struct EnvironmentGuard
{
    explicit EnvironmentGuard( const char* name_ ) : name( name_ )
    {
        // The text is copied at once because a later setenv or unsetenv may invalidate the pointer
        // that getenv returned.
        if ( const char* value = std::getenv( name_ ); value != nullptr ) {
            saved = value;
            wasSet = true;
        }
    }
    ~EnvironmentGuard()
    {
        // A variable that was set to an empty text must come back empty, not unset; the saved
        // string alone could not tell the two apart.
        if ( wasSet ) {
            setenv( name, saved.c_str(), 1 );
        } else {
            unsetenv( name );
        }
    }
    // Just the pointer is kept, so the name must outlive the guard; the tests pass string
    // literals.
    const char* name;
    std::string saved;
    bool wasSet{ false };
};

// The allocator's behaviour is glibc's own, and a sanitizer brings an allocator of its own.
#if defined( __GLIBC__ ) && !defined( __SANITIZE_ADDRESS__ ) && !defined( __SANITIZE_THREAD__ )
constexpr bool IS_ALLOCATOR_MEASURABLE = true;
#else
// With false, the two tests that measure freed memory skip themselves instead of judging another
// allocator.
constexpr bool IS_ALLOCATOR_MEASURABLE = false;
#endif

// This process's resident anonymous memory, in KiB.
long residentAnonymousKib()
{
    std::ifstream status( "/proc/self/status" );
    std::string line;
    while ( std::getline( status, line ) ) {
        // Searching backwards from position 0 can match at the start of the line alone, which
        // makes this a prefix test.
        if ( line.rfind( "RssAnon:", 0 ) == 0 ) {
            // The label is 8 characters long; strtol skips the blanks after it and stops at the
            // unit behind the number.
            return std::strtol( line.c_str() + 8, nullptr, 10 );
        }
    }
    // Reached when the file cannot be opened or has no such line. Two failed readings differ by 0,
    // so the memory tests then fail rather than pass.
    return -1;
}

// Allocated and written page by page, so that the whole block is resident; volatile, so that the compiler keeps the
// block although nothing reads it.
char* residentBlock( const size_t size )
{
    // The caller frees the block. When malloc fails, the loop is skipped and null is returned.
    volatile char* block = static_cast<char*>( std::malloc( size ) );
    // One write per 4096 bytes touches each page of that size or larger; a block of 64 or 1024
    // bytes gets a single write at offset 0.
    for ( size_t offset = 0; block != nullptr && offset < size; offset += 4096 ) {
        block[offset] = 1;
    }
    return const_cast<char*>( block );
}

#if defined( __linux__ ) && defined( MADV_POPULATE_WRITE )
// The number of pages of a mapping that are present in memory.
size_t countPresentPages( void* mapping, const size_t size, const size_t pageSize )
{
    // mincore fills one byte per page, so a partly used last page needs its own entry: 4097 bytes
    // with 4096-byte pages give (4097 + 4095) / 4096 = 2.
    std::vector<unsigned char> present( ( size + pageSize - 1 ) / pageSize );
    if ( mincore( mapping, size, present.data() ) != 0 ) {
        // No case expects this count, so a failed query fails the test instead of looking like
        // zero present pages.
        return SIZE_MAX;
    }
    // Only the lowest bit of each byte says whether the page is present; the other bits carry no
    // defined meaning.
    return static_cast<size_t>(
        std::count_if( present.begin(), present.end(), []( unsigned char page ) { return ( page & 1 ) != 0; } ) );
}

// Kernels before 5.14 refuse the request that makes pages present.
bool isPagePreparationSupported()
{
    const size_t pageSize = static_cast<size_t>( sysconf( _SC_PAGESIZE ) );
    void* page = mmap( nullptr, pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0 );
    if ( page == MAP_FAILED ) {
        return false;
    }
    // The macro comes from the headers used for the build, while support depends on the running
    // kernel, so the request is tried on a page of its own.
    const bool isSupported = madvise( page, pageSize, MADV_POPULATE_WRITE ) == 0;
    munmap( page, pageSize );
    return isSupported;
}
#endif
} // namespace

TEST( SystemPaths, ConcatenationFollowsThePathRule )
{
    struct Case
    {
        const char* left;
        const char* right;
        const char* joined;
    };
    const Case cases[] = {
        { "/a/b", "/c", "/c" },     // a right part from the root replaces the left
        { "/a/b/", "c", "/a/b/c" }, // no second separator
        { "/a/b", "c", "/a/b|c" },  { "", "c", "c" }, { "/home/user", ".tarnwick", "/home/user|.tarnwick" },
    };

    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( std::string( testCase.left ) + " + " + testCase.right );
        // Only the expected text is converted: the function under test has to choose the
        // platform's separator by itself, and keep a "/" that the left part already ends with.
        EXPECT_EQ( concatPath( testCase.left, testCase.right ), platformPath( testCase.joined ) );
    }
}

TEST( SystemPaths, ParentDirectoryDropsTheLastComponent )
{
    struct Case
    {
        const char* path;
        const char* parent;
    };
    // A trailing separator counts as an empty last component, so "/a/b/" gives "/a/b" and not
    // "/a". A bare name has no parent and gives an empty text.
    const Case cases[] = { { "/a/b/tarnwick", "/a/b" }, { "tarnwick", "" }, { "", "" }, { "/a/b/", "/a/b" } };

    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.path );
        EXPECT_EQ( getParentDirectory( testCase.path ), testCase.parent );
    }
}

TEST( SystemPaths, UserDirectoryComesFromHomeThenAppDataThenSdl )
{
    const EnvironmentGuard home( "HOME" );
    const EnvironmentGuard appData( "APPDATA" );

    // Both variables are set at first, so the answer shows that HOME wins over APPDATA.
    setenv( "HOME", "/home/user", 1 );
    setenv( "APPDATA", "/appdata", 1 );
    EXPECT_EQ( onFreshThread( []() { return getConfigDirectory( "tarnwick" ); } ),
               platformPath( "/home/user|.tarnwick" ) );
    EXPECT_EQ( onFreshThread( []() { return getDataDirectory( "tarnwick" ); } ),
               platformPath( "/home/user|.tarnwick" ) );

    // Without HOME the second source answers, and there the name is added without the leading dot.
    // The fresh thread matters: a thread that had already asked would repeat its cached HOME
    // answer.
    unsetenv( "HOME" );
    EXPECT_EQ( onFreshThread( []() { return getConfigDirectory( "tarnwick" ); } ),
               platformPath( "/appdata|tarnwick" ) );

    // SDL builds its preference path from XDG_DATA_HOME, so point that at a temporary directory.
    const EnvironmentGuard xdg( "XDG_DATA_HOME" );
    const TempDirectory xdgHome;
    setenv( "XDG_DATA_HOME", xdgHome.path().c_str(), 1 );
    // APPDATA has to go as well, or it would answer before SDL is asked.
    unsetenv( "APPDATA" );
    // SDL allocates this text and SDL_free must release it, so it is copied first. The same call
    // supplies the expected value, which therefore needs no platformPath.
    char* sdlPath = SDL_GetPrefPath( "", "tarnwick" );
    ASSERT_NE( sdlPath, nullptr );
    const std::string expected = sdlPath;
    SDL_free( sdlPath );
    EXPECT_EQ( onFreshThread( []() { return getConfigDirectory( "tarnwick" ); } ), expected );
}

TEST( SystemPaths, DirectoryCacheKeepsTheFirstAnswerOfAThread )
{
    const EnvironmentGuard home( "HOME" );
    // All three calls share one thread because the cache belongs to the thread. The second
    // getConfigDirectory still answers "/first" after HOME changed, while getUserDirectory reads
    // HOME anew and answers "/second".
    const std::vector<std::string> answers = onFreshThread( []() {
        setenv( "HOME", "/first", 1 );
        std::vector<std::string> result{ getConfigDirectory( "tarnwick" ) };
        setenv( "HOME", "/second", 1 );
        result.push_back( getConfigDirectory( "tarnwick" ) );
        result.push_back( getUserDirectory( "tarnwick" ) );
        return result;
    } );
    EXPECT_EQ( answers,
               ( std::vector<std::string>{ platformPath( "/first|.tarnwick" ), platformPath( "/first|.tarnwick" ),
                                           platformPath( "/second|.tarnwick" ) } ) );
}

TEST( SystemFiles, StatusAndListingOfATree )
{
    const TempDirectory root;
    // A directory whose name fits the suffix: the listings below must leave it out, since they
    // return files alone.
    std::filesystem::create_directories( root.file( "data/x.q7r" ) );
    writeTextFile( root.file( "data/valdmoor.Q7R" ), "main" );
    writeTextFile( root.file( "data/music.q7r" ), "music" );
    // This name lacks the dot, so it may appear for the empty suffix but not for ".q7r".
    writeTextFile( root.file( "data/q7r" ), "no dot" );
    writeTextFile( root.file( "data/readme.txt" ), "text" );
#if defined( _WIN32 )
    // Symbolic links need a privilege on Windows that a player's account lacks: there the name is a plain file.
    writeTextFile( root.file( "data/link.q7r" ), "music" );
#else
    std::filesystem::create_symlink( root.file( "data/music.q7r" ), root.file( "data/link.q7r" ) );
#endif

    struct StatusCase
    {
        std::string path;
        bool isDirectory;
        bool isRegularFile;
    };
    const StatusCase statusCases[] = {
        { "", false, false },
        { root.file( "data" ), true, false },
        { root.file( "data/x.q7r" ), true, false },
        { root.file( "data/music.q7r" ), false, true },
        { root.file( "data/link.q7r" ), false, true }, // links are followed
        { root.file( "data/missing" ), false, false },
        { root.file( "data/music.q7r/below" ), false, false },
    };
    // An empty path, a missing name and a path below a regular file must answer false to both
    // questions; an exception would fail the test.
    for ( const StatusCase& testCase : statusCases ) {
        SCOPED_TRACE( testCase.path );
        EXPECT_EQ( isDirectory( testCase.path ), testCase.isDirectory );
        EXPECT_EQ( isRegularFile( testCase.path ), testCase.isRegularFile );
    }

    struct ListCase
    {
        std::string suffix;
        std::vector<std::string> names;
    };
    // Suffixes match without regard to case, an empty suffix takes each file, and a suffix may
    // equal the whole name. One longer than the names matches nothing and must not read before
    // their start.
    const ListCase listCases[] = {
        { ".q7r", { "link.q7r", "music.q7r", "valdmoor.Q7R" } },
        { ".Q7R", { "link.q7r", "music.q7r", "valdmoor.Q7R" } },
        { "", { "link.q7r", "music.q7r", "q7r", "readme.txt", "valdmoor.Q7R" } },
        { "valdmoor.q7r", { "valdmoor.Q7R" } },
        { "a-much-longer-suffix-than-any-name.q7r", {} },
    };
    for ( const ListCase& testCase : listCases ) {
        SCOPED_TRACE( testCase.suffix );
        // An entry is placed in the list beforehand to show that results are appended and the
        // caller's content survives.
        std::vector<std::string> files{ "kept" };
        listFilesBySuffix( root.file( "data" ), testCase.suffix, files );
        // Stops here on an empty list, because calling front() on one is undefined.
        ASSERT_FALSE( files.empty() );
        EXPECT_EQ( files.front(), "kept" );

        std::vector<std::string> names;
        for ( size_t i = 1; i < files.size(); ++i ) {
            EXPECT_EQ( std::filesystem::path( files[i] ).parent_path(), std::filesystem::path( root.file( "data" ) ) );
            names.push_back( std::filesystem::path( files[i] ).filename().string() );
        }
        // Directory iteration has no defined order, so the names are sorted before the comparison.
        std::sort( names.begin(), names.end() );
        EXPECT_EQ( names, testCase.names );
    }

    std::vector<std::string> files;
    // An empty directory name quietly adds nothing, whereas a directory that does not exist
    // throws.
    listFilesBySuffix( "", ".q7r", files );
    EXPECT_TRUE( files.empty() );
    EXPECT_THROW( listFilesBySuffix( root.file( "data/missing" ), ".q7r", files ), std::filesystem::filesystem_error );
}

TEST( SystemFiles, CreateDirectoriesReportsWhetherItCreated )
{
    const TempDirectory root;
    EXPECT_TRUE( createDirectories( root.file( "a/b/c" ) ) );
    EXPECT_TRUE( isDirectory( root.file( "a/b/c" ) ) );
    // False covers both "already there" and "could not be created", as the path below a plain file
    // shows further down. A caller who needs to know which must ask isDirectory.
    EXPECT_FALSE( createDirectories( root.file( "a/b/c" ) ) );

    writeTextFile( root.file( "file" ), "x" );
    EXPECT_FALSE( createDirectories( root.file( "file/below" ) ) );
}

TEST( SystemText, CodePageConversionKeepsUtf8Text )
{
#if defined( _WIN32 )
    GTEST_SKIP() << "the local code page is the ANSI code page here";
#endif
    // The last text is not valid UTF-8: a conversion that checked or replaced bytes would change
    // it, so this case proves that the bytes pass through untouched.
    const std::string texts[] = { "", "tarnwick", "Caf\xC3\xA9", "\xFF\xFE not valid UTF-8" };
    for ( const std::string& text : texts ) {
        EXPECT_EQ( convertCodePage( text, CodePageDirection::LOCAL_TO_UTF8 ), text );
        EXPECT_EQ( convertCodePage( text, CodePageDirection::UTF8_TO_LOCAL ), text );
    }
}

TEST( SystemTime, LocalTimeMatchesTheCalendar )
{
    const EnvironmentGuard timeZone( "TZ" );
    setenv( "TZ", "UTC", 1 );
    // Makes the C library read TZ again; a conversion to local time is not obliged to notice the
    // change by itself.
    tzset();
    const tm time = getLocalTime( 86400 * 365 + 3600 * 5 + 60 * 6 + 7 ); // 1971-01-01 05:06:07
    // tm_year counts from 1900 and tm_mon from 0, so January 1971 is 71 and 0, while tm_mday
    // starts at 1.
    EXPECT_EQ( time.tm_year, 71 );
    EXPECT_EQ( time.tm_mon, 0 );
    EXPECT_EQ( time.tm_mday, 1 );
    EXPECT_EQ( time.tm_hour, 5 );
    EXPECT_EQ( time.tm_min, 6 );
    EXPECT_EQ( time.tm_sec, 7 );
}

TEST( SystemMemory, LargeBlocksGoBackWhenFreedEvenAfterALargerOne )
{
    if ( !IS_ALLOCATOR_MEASURABLE ) {
        GTEST_SKIP() << "needs the C library's own allocator";
    }
    // Freeing a larger block first makes the allocator keep blocks up to its size from then on; the setting must
    // undo that when it comes later (the program sets it once the display is up) and prevent it when it comes first.
    for ( const bool isSetFirst : { true, false } ) {
        SCOPED_TRACE( isSetFirst ? "set before the larger block is freed" : "set after the larger block is freed" );
        // The allocator's settings and its adapted threshold last for the whole process, so each
        // order needs a process that no earlier allocation has influenced.
        runInFreshProcess( [isSetFirst]() {
            if ( isSetFirst ) {
                returnLargeFreedBlocksAtOnce();
            }
            // Freeing 8 MiB raises the allocator's limit above the 4 MiB block used below, which
            // would then stay in the heap when freed.
            std::free( residentBlock( 8 << 20 ) );
            if ( !isSetFirst ) {
                returnLargeFreedBlocksAtOnce();
            }
            char* block = residentBlock( 4 << 20 );
            // Allocated after the large block so that, if both lie in the heap, the freed space is
            // not at its top, where the allocator could give it back anyway.
            char* above = residentBlock( 64 );
            const long before = residentAnonymousKib();
            std::free( block );
            // Readings are in KiB: at least 3 of the 4 MiB must be gone, which leaves room for
            // unrelated changes in the process.
            EXPECT_GE( before - residentAnonymousKib(), 3 * 1024 );
            std::free( above );
        } );
    }
}

TEST( SystemMemory, FreeMemoryInsideTheHeapGoesBackWhenReleased )
{
    if ( !IS_ALLOCATOR_MEASURABLE ) {
        GTEST_SKIP() << "needs the C library's own allocator";
    }
    runInFreshProcess( []() {
        // Small blocks come from the heap; the one made last keeps the space they free from being the heap's top.
        std::vector<char*> blocks;
        // 4096 blocks of 1024 bytes make 4 MiB of small allocations.
        for ( int i = 0; i < 4096; ++i ) {
            blocks.push_back( residentBlock( 1024 ) );
        }
        char* above = residentBlock( 64 );
        for ( char* block : blocks ) {
            std::free( block );
        }
        // Read after the frees, so that the difference counts only what releaseFreeMemory gives
        // back.
        const long before = residentAnonymousKib();
        releaseFreeMemory();
        // Half of the 4 MiB is enough, as pages still shared with live or cached blocks may stay.
        EXPECT_GE( before - residentAnonymousKib(), 2 * 1024 );
        std::free( above );
    } );
}

TEST( SystemMemory, LargeBlockPagesArePresentBeforeTheFirstWrite )
{
#if defined( __linux__ ) && defined( MADV_POPULATE_WRITE )
    if ( !isPagePreparationSupported() ) {
        GTEST_SKIP() << "the kernel cannot make pages present on request";
    }
    const size_t pageSize = static_cast<size_t>( sysconf( _SC_PAGESIZE ) );
    struct Case
    {
        size_t mappingSize;
        // Where the block starts inside the fresh mapping, which reaches to the mapping's end.
        size_t blockOffset;
        size_t presentPages;
    };
    // With 4096-byte pages the counts are 1024, 64, 1024 and 0. The third mapping has 1025 pages
    // and its block begins 100 bytes into the first one, so that page is not counted. The last two
    // sizes show that preparation starts somewhere above 128 KiB and at 256 KiB at the latest.
    const Case cases[] = { { 4 << 20, 0, ( 4 << 20 ) / pageSize },
                           { 256 << 10, 0, ( 256 << 10 ) / pageSize },
                           // A page that the block shares with whatever comes before it is left alone.
                           { ( 4 << 20 ) + pageSize, 100, ( 4 << 20 ) / pageSize },
                           // Small blocks come from the allocator's heap, whose pages are mostly present already.
                           { 128 << 10, 0, 0 } };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( std::to_string( test.mappingSize ) + " bytes from offset " + std::to_string( test.blockOffset ) );
        void* mapping = mmap( nullptr, test.mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0 );
        ASSERT_NE( mapping, MAP_FAILED );
        // A fresh mapping has no page present, so the later count is owed to
        // prepareBlockForWriting alone.
        ASSERT_EQ( countPresentPages( mapping, test.mappingSize, pageSize ), 0U );
        prepareBlockForWriting( static_cast<char*>( mapping ) + test.blockOffset, test.mappingSize - test.blockOffset );
        EXPECT_EQ( countPresentPages( mapping, test.mappingSize, pageSize ), test.presentPages );
        munmap( mapping, test.mappingSize );
    }
#else
    GTEST_SKIP() << "no request for present pages on this system";
#endif
}

TEST( SystemMemory, PreparedBlocksKeepTheirContents )
{
    std::vector<uint8_t> bytes = makeZeroedBytes( 3 << 20 );
    ASSERT_EQ( bytes.size(), 3U << 20 );
    EXPECT_TRUE( std::all_of( bytes.begin(), bytes.end(), []( uint8_t byte ) { return byte == 0; } ) );

    for ( size_t i = 0; i < bytes.size(); ++i ) {
        // The pattern passes through all 256 byte values before repeating and just one of them is
        // zero, so a page replaced by zeros would show up as changed.
        bytes[i] = static_cast<uint8_t>( i * 7 + 3 );
    }
    prepareBlockForWriting( bytes.data(), bytes.size() );
    // Differences are counted and checked once, instead of running three million expectations.
    size_t changed = 0;
    for ( size_t i = 0; i < bytes.size(); ++i ) {
        changed += bytes[i] != static_cast<uint8_t>( i * 7 + 3 ) ? 1 : 0;
    }
    EXPECT_EQ( changed, 0U );
    EXPECT_TRUE( makeZeroedBytes( 0 ).empty() );
}
