// Decoding the main menu's pictures of the kit's sample set (the background and the layer set of each menu size):
// inflating plus decoding each entry against zlib's inflate alone on the same bytes, the floor of any decoding.
// Decoding may add at most a quarter to the inflate time.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>
#include <zlib.h>

#include <benchmark/benchmark.h>

#include "datakit/sample_set.h"
#include "engine/q7d_file.h"
#include "engine/q7r_file.h"
#include "engine/zzlib.h"

namespace
{
const char* const MENU_ENTRIES[] = { "bitmap_raw.menu.main.0800.q7d", "layers.menu.main.0800.q7d",
                                     "bitmap_raw.menu.main.1024.q7d", "layers.menu.main.1024.q7d",
                                     "bitmap_raw.menu.main.1280.q7d", "layers.menu.main.1280.q7d" };

struct StoredEntry
{
    std::string name;
    std::vector<uint8_t> stored;
    size_t inflatedSize;
};

// The stored (gzip) bytes of the menu entries of a freshly written sample set; empty when it cannot be made.
const std::vector<StoredEntry>& menuEntries()
{
    static const std::vector<StoredEntry> entries = []() {
        std::vector<StoredEntry> result;
        const std::filesystem::path directory =
            std::filesystem::temp_directory_path() / ( "tarnwick_decode_bench_" + std::to_string( getpid() ) );
        std::string error;
        ArchiveFile archive;
        if ( datakit::writeSampleSet( directory.string(), error ) &&
             archive.open( ( directory / "data" / "valdmoor.q7r" ).string() ) ) {
            for ( const char* name : MENU_ENTRIES ) {
                std::vector<uint8_t> stored = archive.getFile( name );
                const size_t inflatedSize = inflateGzip( stored ).size();
                if ( inflatedSize == 0 ) {
                    result.clear();
                    break;
                }
                result.push_back( { name, std::move( stored ), inflatedSize } );
            }
        }
        std::filesystem::remove_all( directory );
        return result;
    }();
    return entries;
}

// zlib alone: one inflate call into a buffer of the known size.
bool inflateOnly( const StoredEntry& entry, std::vector<uint8_t>& out )
{
    z_stream stream{};
    if ( inflateInit2( &stream, 15 + 16 ) != Z_OK ) {
        return false;
    }
    stream.next_in = const_cast<Bytef*>( entry.stored.data() );
    stream.avail_in = static_cast<uInt>( entry.stored.size() );
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>( out.size() );
    const int code = inflate( &stream, Z_FINISH );
    inflateEnd( &stream );
    return code == Z_STREAM_END;
}

void setCounters( benchmark::State& state, size_t entryCount )
{
    state.SetItemsProcessed( state.iterations() * static_cast<int64_t>( entryCount ) );
}

// Every menu entry, or the one given by the benchmark's argument.
std::vector<const StoredEntry*> chosenEntries( const benchmark::State& state )
{
    std::vector<const StoredEntry*> chosen;
    for ( size_t i = 0; i < menuEntries().size(); ++i ) {
        if ( state.range( 0 ) < 0 || static_cast<size_t>( state.range( 0 ) ) == i ) {
            chosen.push_back( &menuEntries()[i] );
        }
    }
    return chosen;
}

void BM_ZlibInflate( benchmark::State& state )
{
    if ( menuEntries().empty() ) {
        state.SkipWithError( "the sample set could not be made" );
        return;
    }
    const std::vector<const StoredEntry*> entries = chosenEntries( state );
    std::vector<uint8_t> out;
    for ( auto _ : state ) {
        for ( const StoredEntry* entry : entries ) {
            out.resize( entry->inflatedSize );
            if ( !inflateOnly( *entry, out ) ) {
                state.SkipWithError( "zlib refused an entry" );
                return;
            }
            benchmark::DoNotOptimize( out.data() );
        }
    }
    setCounters( state, entries.size() );
}

void BM_InflateAndDecode( benchmark::State& state )
{
    if ( menuEntries().empty() ) {
        state.SkipWithError( "the sample set could not be made" );
        return;
    }
    const std::vector<const StoredEntry*> entries = chosenEntries( state );
    for ( auto _ : state ) {
        for ( const StoredEntry* entry : entries ) {
            const std::vector<Sprite> sprites = decodeImages( entry->name, inflateGzip( entry->stored ) );
            if ( sprites.empty() ) {
                state.SkipWithError( "an entry did not decode" );
                return;
            }
            benchmark::DoNotOptimize( sprites.data() );
        }
    }
    setCounters( state, entries.size() );
}

// -1: all six entries; 0 to 5: one of them, in the order of MENU_ENTRIES.
BENCHMARK( BM_ZlibInflate )->DenseRange( -1, 5 )->Unit( benchmark::kMillisecond );
BENCHMARK( BM_InflateAndDecode )->DenseRange( -1, 5 )->Unit( benchmark::kMillisecond );
} // namespace
