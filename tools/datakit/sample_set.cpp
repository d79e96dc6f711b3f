/*
 * Builds the sample data set in three stages, each calling the one before: entries as raw bytes,
 * compressed archives in memory, then files on disk. The menus are painted and the entries
 * deflated on parallel threads, with the results collected in a fixed order so that the entry
 * order doesn't depend on timing. The writers signal refusal by returning empty data, which is
 * turned into a failure here. Each stage passes its error text up through the same string.
 */
#include "datakit/sample_set.h"

#include <filesystem>
#include <functional>
#include <future>

#include "datakit/archive_writer.h"
#include "datakit/cursor_art.h"
#include "datakit/file_io.h"
#include "datakit/font_renderer.h"
#include "datakit/gzip_writer.h"
#include "datakit/menu_art.h"
#include "datakit/palette_quantizer.h"
#include "datakit/sample_layout.h"
#include "datakit/sound_art.h"

namespace
{
constexpr uint16_t MUSIC_CHANNELS = 1;

// The two finished entries of one resolution; either is empty when its writer refused the picture.
struct MenuEntries
{
    std::vector<uint8_t> background;
    std::vector<uint8_t> layers;
};

// Runs on a thread of its own, once per resolution, and hands everything back by value. Refusals
// are not checked here but by buildSampleEntries, after the threads are joined.
MenuEntries makeMenuEntries( int32_t resolutionIndex, const std::string& titleFontPath )
{
    const datakit::PaintedMenu menu = datakit::paintMenu( resolutionIndex, titleFontPath );
    std::vector<datakit::PaletteImage> images;
    for ( const datakit::PaintedLayer& layer : menu.layers ) {
        images.push_back( datakit::makePaletteImage( layer.canvas, layer.x, layer.y, layer.imageType,
                                                     layer.transparentCount, layer.name ) );
    }
    return { datakit::writeBitmapRaw( datakit::toRgbPicture( menu.background ) ), datakit::writeImageList( images ) };
}

// Stops at the first font that fails, with the fonts before it already in the list, so the caller
// must drop the list on false.
bool addFonts( std::vector<datakit::NamedEntry>& entries, std::string& error )
{
    for ( const datakit::SampleFont& font : datakit::SAMPLE_FONTS ) {
        const std::string path = datakit::findFontFile( font.faceFile );
        if ( path.empty() ) {
            error = std::string( "the font file " ) + font.faceFile + " (package fonts-dejavu-core) is not installed";
            return false;
        }
        const std::optional<datakit::CodePageFont> rendered = datakit::renderCodePageFont(
            path, font.rowHeight,
            font.glyphsLeftOfPen ? datakit::GlyphOrigin::LEFT_OF_PEN : datakit::GlyphOrigin::BEARING );
        if ( !rendered ) {
            error = std::string( "FreeType cannot render " ) + path;
            return false;
        }
        std::vector<uint8_t> data = datakit::writeFont( datakit::FIRST_FONT_CODE, rendered->glyphs );
        if ( data.empty() ) {
            error = std::string( "the font writer refused " ) + font.entry;
            return false;
        }
        entries.push_back( { font.entry, std::move( data ) } );
    }
    return true;
}

// Entries keep their order in the archive, whichever of them finishes deflating first.
bool toArchive( const std::vector<datakit::NamedEntry>& entries, std::vector<uint8_t>& archive )
{
    // The large pictures take a while to deflate; deflate the entries side by side.
    std::vector<std::future<std::vector<uint8_t>>> compressed;
    for ( const datakit::NamedEntry& entry : entries ) {
        // The lambda holds a reference into the entries, which must outlive the task. They do even
        // on the early return below, because the destructor of a future from std::async waits for
        // its task.
        compressed.push_back(
            std::async( std::launch::async, [&entry]() { return datakit::gzipBytes( entry.data ); } ) );
    }
    datakit::ArchiveWriter writer;
    for ( size_t i = 0; i < entries.size(); ++i ) {
        std::vector<uint8_t> stored = compressed[i].get();
        // An empty result can only mean failure, as even empty input deflates to a gzip header and
        // trailer.
        if ( stored.empty() ) {
            return false;
        }
        writer.addEntry( entries[i].name, std::move( stored ) );
    }
    archive = writer.write();
    return !archive.empty();
}
} // namespace

namespace datakit
{
std::optional<SampleEntries> buildSampleEntries( std::string& error )
{
    // Looked up before any thread starts, so a missing title font fails without painting anything.
    const std::string titleFont = findFontFile( "DejaVuSerif-Bold.ttf" );
    if ( titleFont.empty() ) {
        error = "the font file DejaVuSerif-Bold.ttf (package fonts-dejavu-core) is not installed";
        return std::nullopt;
    }

    // The menu pictures take most of the time; paint the three resolutions side by side.
    std::vector<std::future<MenuEntries>> menus;
    for ( int32_t i = 0; i < MENU_RESOLUTION_COUNT; ++i ) {
        // std::async copies its arguments, so each thread has its own font path.
        menus.push_back( std::async( std::launch::async, makeMenuEntries, i, titleFont ) );
    }

    SampleEntries entries;
    std::vector<NamedEntry> fonts;
    // The fonts are rendered on this thread while the menus are being painted. The outcome is
    // acted on only after the painters have been joined.
    const bool fontsDone = addFonts( fonts, error );

    std::vector<MenuEntries> painted;
    for ( std::future<MenuEntries>& menu : menus ) {
        // Taking the futures in order keeps painted[i] matched to resolution i. An exception
        // thrown while painting is rethrown here.
        painted.push_back( menu.get() );
    }
    if ( !fontsDone ) {
        return std::nullopt;
    }
    // All backgrounds go in before the first layers entry. Both parts are checked in this loop, so
    // the next one can move the layers without a test.
    for ( int32_t i = 0; i < MENU_RESOLUTION_COUNT; ++i ) {
        if ( painted[i].background.empty() || painted[i].layers.empty() ) {
            error = std::string( "the picture writer refused the menu of " ) + MENU_RESOLUTIONS[i].layersEntry;
            return std::nullopt;
        }
        entries.main.push_back( { MENU_RESOLUTIONS[i].backgroundEntry, std::move( painted[i].background ) } );
    }
    for ( int32_t i = 0; i < MENU_RESOLUTION_COUNT; ++i ) {
        entries.main.push_back( { MENU_RESOLUTIONS[i].layersEntry, std::move( painted[i].layers ) } );
    }
    entries.main.push_back( { CURSOR_ENTRY, writeImageList( makeCursorFrames() ) } );
    entries.main.insert( entries.main.end(), fonts.begin(), fonts.end() );
    entries.main.push_back( { BUTTON_SOUND_ENTRY, writeRawSound( makeButtonClick() ) } );

    entries.music.push_back( { MENU_MUSIC_ENTRY, writeEmbeddedSound( writeWaveFile(
                                                     MUSIC_CHANNELS, MENU_MUSIC_SAMPLE_RATE, makeMenuMusic() ) ) } );

    // Catches the cursor, sound and music entries, which were added above without looking at their
    // writers' results.
    for ( const std::vector<NamedEntry>* list : { &entries.main, &entries.music } ) {
        for ( const NamedEntry& entry : *list ) {
            if ( entry.data.empty() ) {
                error = "a writer refused the entry " + entry.name;
                return std::nullopt;
            }
        }
    }
    return entries;
}

std::optional<SampleArchives> buildSampleArchives( std::string& error )
{
    const std::optional<SampleEntries> entries = buildSampleEntries( error );
    if ( !entries ) {
        return std::nullopt;
    }
    SampleArchives archives;
    // The music archive is not started when the main one fails.
    if ( !toArchive( entries->main, archives.main ) || !toArchive( entries->music, archives.music ) ) {
        error = "the archive writer failed";
        return std::nullopt;
    }
    return archives;
}

bool writeSampleSet( const std::string& directory, std::string& error )
{
    // Both archives are complete in memory before the disk is touched, so a build failure leaves
    // no directory or file behind.
    const std::optional<SampleArchives> archives = buildSampleArchives( error );
    if ( !archives ) {
        return false;
    }
    const std::filesystem::path dataDirectory = std::filesystem::path( directory ) / SAMPLE_DATA_DIRECTORY;
    std::error_code code;
    // Creates missing parents too. A directory that already exists sets no error, so the command
    // can be run again on the same place.
    std::filesystem::create_directories( dataDirectory, code );
    if ( code ) {
        error = "cannot create " + dataDirectory.string() + ": " + code.message();
        return false;
    }
    // The pairs hold pointers, so the archives are not copied into the list. The main archive is
    // written first and stays on disk if writing the music archive fails.
    for ( const auto& [name, bytes] : { std::make_pair( SAMPLE_MAIN_ARCHIVE, &archives->main ),
                                        std::make_pair( SAMPLE_MUSIC_ARCHIVE, &archives->music ) } ) {
        const std::string path = ( dataDirectory / name ).string();
        if ( !writeBinaryFile( path, *bytes ) ) {
            error = "cannot write " + path;
            return false;
        }
    }
    return true;
}
} // namespace datakit
