// Message catalogues: loading one of 5000 messages, and looking up a translated and a missing id (one checksum and
// one bucket each, with the stored id compared).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "engine/mo_file.h"
#include "engine/translations.h"

namespace
{
constexpr uint32_t MESSAGE_COUNT = 5000;

// Both the catalogue and the lookups build their ids here, since a translated id must match the
// stored one byte for byte.
std::string messageId( uint32_t index )
{
    return "hotkey|message number " + std::to_string( index );
}

// A little-endian catalogue: the header entry, then the messages, as msgfmt lays them out.
std::vector<uint8_t> buildCatalogue()
{
    std::vector<std::string> ids{ "" };
    std::vector<std::string> translations{ "Content-Type: text/plain; charset=UTF-8\n" };
    for ( uint32_t i = 0; i < MESSAGE_COUNT; ++i ) {
        ids.push_back( messageId( i ) );
        translations.push_back( "Nachricht Nummer " + std::to_string( i ) );
    }

    std::vector<uint8_t> bytes;
    // Writes the low byte first whatever the machine's byte order: 28 becomes 1C 00 00 00.
    auto put32 = [&bytes]( uint32_t value ) {
        for ( int i = 0; i < 4; ++i ) {
            bytes.push_back( static_cast<uint8_t>( value >> ( 8 * i ) ) );
        }
    };
    const auto count = static_cast<uint32_t>( ids.size() );
    // The seven words written below fill bytes 0 to 27, so the id table starts at 28. Each table
    // entry takes 8 bytes, a length and an offset: with 5001 entries the translation table starts
    // at 40036 and the strings at 80044.
    const uint32_t idTable = 28;
    const uint32_t translationTable = idTable + 8 * count;
    uint32_t offset = translationTable + 8 * count;
    put32( 0x950412de );
    put32( 0 );
    put32( count );
    put32( idTable );
    put32( translationTable );
    put32( 0 );
    put32( 0 );
    for ( const std::vector<std::string>* strings : { &ids, &translations } ) {
        for ( const std::string& text : *strings ) {
            put32( static_cast<uint32_t>( text.size() ) );
            put32( offset );
            // The stored length leaves out the terminating zero, but the offset steps over it:
            // "hotkey|message number 0" has length 23 and moves the offset by 24. The loop below
            // must write the strings in this same order, each with its zero, or the offsets point
            // at the wrong text.
            offset += static_cast<uint32_t>( text.size() ) + 1;
        }
    }
    for ( const std::vector<std::string>* strings : { &ids, &translations } ) {
        for ( const std::string& text : *strings ) {
            bytes.insert( bytes.end(), text.begin(), text.end() );
            bytes.push_back( 0 );
        }
    }
    return bytes;
}

// Builds and writes the catalogue on the first call, then returns the same path. A file that
// cannot be opened is not reported here; callers notice it only through the result of loading.
const std::string& cataloguePath()
{
    static const std::string path = []() {
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ( "tarnwick_translation_bench_" + std::to_string( getpid() ) );
        const std::vector<uint8_t> bytes = buildCatalogue();
        std::FILE* out = std::fopen( file.c_str(), "wb" );
        if ( out != nullptr ) {
            std::fwrite( bytes.data(), 1, bytes.size(), out );
            std::fclose( out );
        }
        std::atexit( []() { std::filesystem::remove( cataloguePath() ); } );
        return file.string();
    }();
    return path;
}

void BM_LoadCatalogue( benchmark::State& state )
{
    for ( auto _ : state ) {
        // A new object for each iteration, so no load can build on messages from the one before.
        MOFile catalogue;
        if ( !catalogue.load( "de", cataloguePath() ) ) {
            state.SkipWithError( "the catalogue does not load" );
            return;
        }
        benchmark::DoNotOptimize( catalogue.messages().size() );
    }
    state.SetItemsProcessed( state.iterations() * MESSAGE_COUNT );
}
BENCHMARK( BM_LoadCatalogue )->Unit( benchmark::kMillisecond );

// Translated and missing lookups share this loop and differ only in their ids, so the two times
// compare a hit with a miss.
void BM_GetText( benchmark::State& state, bool isTranslated )
{
    if ( !Translation::setLanguage( "de", cataloguePath() ) ) {
        state.SkipWithError( "the catalogue does not load" );
        return;
    }
    std::vector<std::string> ids;
    for ( uint32_t i = 0; i < 1000; ++i ) {
        // Steps of 5 spread the 1000 translated ids over the whole catalogue, from 0 to 4995,
        // below MESSAGE_COUNT. They are built before the loop to keep string formatting out of the
        // time.
        ids.push_back( isTranslated ? messageId( i * 5 ) : "hotkey|missing message " + std::to_string( i ) );
    }
    size_t next = 0;
    for ( auto _ : state ) {
        benchmark::DoNotOptimize( Translation::getText( ids[next].c_str() ) );
        // Goes round the list, from 999 back to 0, without a division in the timed loop.
        next = next + 1 == ids.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed( state.iterations() );
}
BENCHMARK_CAPTURE( BM_GetText, translated, true );
BENCHMARK_CAPTURE( BM_GetText, missing, false );
} // namespace
