// Test label: threads
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/image.h"
#include "support/archive_builder.h"
#include "support/byte_builder.h"
#include "support/file_bytes.h"
#include "support/fresh_process.h"
#include "support/gzip_bytes.h"
#include "support/q7d_builder.h"
#include "support/temp_directory.h"
#include "tarnwick/game/game_assets.h"

using tarnwick::AudioId;
using tarnwick::ImageId;

namespace
{
// A raw bitmap entry of width x height whose pixel i has red i, green 2i and blue 3i.
std::vector<uint8_t> rawBitmap( uint32_t width, uint32_t height )
{
    ByteBuilder bytes;
    bytes.le16( 1 ).le16( 0 ).le32( height ).le32( width ).le32( 3 * width * height );
    for ( uint32_t i = 0; i < width * height; ++i ) {
        bytes.u8( static_cast<uint8_t>( i ) ).u8( static_cast<uint8_t>( 2 * i ) ).u8( static_cast<uint8_t>( 3 * i ) );
    }
    return bytes.data();
}

// A raw bitmap of width x height whose pixels all have this red: bitmaps that differ in their pixels only.
std::vector<uint8_t> plainBitmap( uint32_t width, uint32_t height, uint8_t red )
{
    ByteBuilder bytes;
    bytes.le16( 1 ).le16( 0 ).le32( height ).le32( width ).le32( 3 * width * height );
    for ( uint32_t i = 0; i < width * height; ++i ) {
        bytes.u8( red ).u8( 0 ).u8( 0 );
    }
    return bytes.data();
}

// A sound entry of type 1: 19 header bytes, then the audio file as it is.
std::vector<uint8_t> embeddedSound( const std::string& payload )
{
    ByteBuilder bytes;
    bytes.le16( 1 ).fill( 17, 0 ).text( payload );
    return bytes.data();
}

// HOME in a temporary directory whose ~/.tarnwick/data holds the archives written by the test.
struct DataEnvironment
{
    DataEnvironment()
    {
        setenv( "HOME", home.path().c_str(), 1 );
        unsetenv( "TARNWICK_DATA" );
        std::filesystem::create_directories( dataDirectory() );
    }

    std::string dataDirectory() const { return home.file( ".tarnwick/data" ); }

    void writeArchive( const std::string& name, const ArchiveBuilder& archive ) const
    {
        writeFileBytes( dataDirectory() + "/" + name, archive.build() );
    }

    TempDirectory home;
};

ArchiveBuilder mainArchiveWithBackground()
{
    ArchiveBuilder archive;
    archive.addEntry( "bitmap_raw.menu.main.0800.q7d", gzipBytes( rawBitmap( 4, 2 ) ) );
    archive.addEntry( "sound.miscellaneous.button.q7d", gzipBytes( embeddedSound( "click" ) ) );
    archive.addEntry( "layers.menu.main.0800.q7d", { 'n', 'o', 't', ' ', 'g', 'z', 'i', 'p' } );
    return archive;
}

ArchiveBuilder musicArchive()
{
    ArchiveBuilder archive;
    archive.addEntry( "sound.main_menu.q7d", gzipBytes( embeddedSound( "RIFF music" ) ) );
    return archive;
}
} // namespace

TEST( GameAssets, EntryNamesFollowTheIdTable )
{
    EXPECT_EQ( tarnwick::getImageEntryName( ImageId::NONE ), "" );
    EXPECT_EQ( tarnwick::getImageEntryName( ImageId::MAIN_MENU_LAYERS_0800 ), "layers.menu.main.0800.q7d" );
    EXPECT_EQ( tarnwick::getImageEntryName( ImageId::MAIN_MENU_BACKGROUND_1280 ), "bitmap_raw.menu.main.1280.q7d" );
    EXPECT_EQ( tarnwick::getImageEntryName( ImageId::SAMPLE_CURSOR ), "animation.sample_cursor.q7d" );
    EXPECT_EQ( tarnwick::getImageEntryName( ImageId::FONT_PROSE_ANTIQUE_26 ), "font.prose_antique.26.q7d" );
    EXPECT_EQ( tarnwick::getImageEntryName( ImageId::COUNT ), "" );
    EXPECT_EQ( tarnwick::getAudioEntryName( AudioId::MAIN_MENU ), "sound.main_menu.q7d" );
    EXPECT_EQ( tarnwick::getAudioEntryName( AudioId::BUTTON ), "sound.miscellaneous.button.q7d" );
    EXPECT_EQ( tarnwick::getAudioEntryName( AudioId::COUNT ), "" );
}

TEST( GameAssets, SpritesComeFromTheMainArchiveAndStayCached )
{
    runInFreshProcess( []() {
        const DataEnvironment environment;
        environment.writeArchive( "valdmoor.q7r", mainArchiveWithBackground() );
        environment.writeArchive( "music.q7r", musicArchive() );
        ASSERT_TRUE( tarnwick::openArchives() );

        const Sprite& background = tarnwick::getSprite( ImageId::MAIN_MENU_BACKGROUND_0800, 0 );
        ASSERT_EQ( background.width(), 4 );
        ASSERT_EQ( background.height(), 2 );
        EXPECT_EQ( background.pixels()[5], 5u | ( 10u << 8 ) | ( 15u << 16 ) );

        struct Case
        {
            const char* rule;
            int32_t id;
            int32_t index;
        };
        const Case emptyCases[] = {
            { "index past the list", static_cast<int32_t>( ImageId::MAIN_MENU_BACKGROUND_0800 ), 1 },
            { "huge index", static_cast<int32_t>( ImageId::MAIN_MENU_BACKGROUND_0800 ), 1 << 30 },
            { "negative index", static_cast<int32_t>( ImageId::MAIN_MENU_BACKGROUND_0800 ), -1 },
            { "id NONE", 0, 0 },
            { "id COUNT", 17, 0 },
            { "negative id", -1, 0 },
            { "entry missing from the archive", static_cast<int32_t>( ImageId::MAIN_MENU_BACKGROUND_1024 ), 0 },
            { "entry that does not inflate", static_cast<int32_t>( ImageId::MAIN_MENU_LAYERS_0800 ), 0 },
        };
        for ( const Case& testCase : emptyCases ) {
            SCOPED_TRACE( testCase.rule );
            const Sprite& sprite = tarnwick::getSprite( static_cast<ImageId>( testCase.id ), testCase.index );
            EXPECT_TRUE( sprite.empty() );
            EXPECT_EQ( sprite.x(), 0 );
            EXPECT_EQ( sprite.y(), 0 );
        }

        // The decoded list stays: the same object comes back after the failed lookups.
        EXPECT_EQ( &tarnwick::getSprite( ImageId::MAIN_MENU_BACKGROUND_0800, 0 ), &background );
        EXPECT_EQ( background.width(), 4 );
    } );
}

TEST( GameAssets, AnEntryThatWasRefusedIsNotReadAgain )
{
    runInFreshProcess( []() {
        const DataEnvironment environment;
        const std::vector<uint8_t> background = gzipBytes( rawBitmap( 4, 2 ) );
        // The same size, but the first deflate block (after the 10-byte gzip header) has the reserved type.
        std::vector<uint8_t> broken = background;
        broken[10] = 0xFF;
        const auto mainArchive = [&background]( const std::vector<uint8_t>& smallBackground ) {
            ArchiveBuilder archive;
            archive.addEntry( "bitmap_raw.menu.main.0800.q7d", smallBackground );
            archive.addEntry( "bitmap_raw.menu.main.1024.q7d", background );
            return archive;
        };
        environment.writeArchive( "valdmoor.q7r", mainArchive( broken ) );
        environment.writeArchive( "music.q7r", musicArchive() );
        ASSERT_TRUE( tarnwick::openArchives() );

        EXPECT_TRUE( tarnwick::getSprite( ImageId::MAIN_MENU_BACKGROUND_0800, 0 ).empty() );
        EXPECT_EQ( tarnwick::getSprite( ImageId::MAIN_MENU_BACKGROUND_1024, 0 ).width(), 4 );

        // The open file now holds the intact entry at the same place: the refusal stands, nothing is read again.
        environment.writeArchive( "valdmoor.q7r", mainArchive( background ) );
        EXPECT_TRUE( tarnwick::getSprite( ImageId::MAIN_MENU_BACKGROUND_0800, 0 ).empty() );
    } );
}

TEST( GameAssets, ReleasedSpritesAreReadAgainOnTheNextLookup )
{
    runInFreshProcess( []() {
        const DataEnvironment environment;
        environment.writeArchive( "valdmoor.q7r", mainArchiveWithBackground() );
        environment.writeArchive( "music.q7r", musicArchive() );
        ASSERT_TRUE( tarnwick::openArchives() );

        ASSERT_EQ( tarnwick::getSprite( ImageId::MAIN_MENU_BACKGROUND_0800, 0 ).width(), 4 );

        // Ids outside the table and assets never read change nothing.
        for ( const int32_t id : { -1, 0, 17, static_cast<int32_t>( ImageId::MAIN_MENU_BACKGROUND_1024 ) } ) {
            tarnwick::releaseSprites( static_cast<ImageId>( id ) );
        }
        EXPECT_EQ( tarnwick::getSprite( ImageId::MAIN_MENU_BACKGROUND_0800, 0 ).width(), 4 );

        // The picture is read from the archive again: a changed entry shows that it was.
        ArchiveBuilder changed;
        changed.addEntry( "bitmap_raw.menu.main.0800.q7d", gzipBytes( rawBitmap( 3, 1 ) ) );
        tarnwick::releaseSprites( ImageId::MAIN_MENU_BACKGROUND_0800 );
        environment.writeArchive( "valdmoor.q7r", changed );
        ASSERT_TRUE( tarnwick::openArchives() );
        const Sprite& reread = tarnwick::getSprite( ImageId::MAIN_MENU_BACKGROUND_0800, 0 );
        EXPECT_EQ( reread.width(), 3 );
        EXPECT_EQ( reread.height(), 1 );
        EXPECT_EQ( reread.pixels()[2], 2u | ( 4u << 8 ) | ( 6u << 16 ) );
    } );
}

TEST( GameAssets, AReleasedLayerComesBackInItsPlaceAndTheOthersStay )
{
    runInFreshProcess( []() {
        // Three one-row layers of different places and widths, each of one colour.
        std::vector<datakit::PaletteImage> layers;
        for ( int32_t i = 0; i < 3; ++i ) {
            datakit::PaletteImage layer;
            layer.palette = { { 0, 0, 0 }, { static_cast<uint8_t>( 10 * ( i + 1 ) ), 0, 0 } };
            layer.x = 5 * i;
            layer.y = 7;
            layer.width = i + 1;
            layer.height = 1;
            layer.rows = { { 0, static_cast<int16_t>( i + 1 ) } };
            layer.indices.assign( static_cast<size_t>( i + 1 ), 1 );
            layers.push_back( layer );
        }
        ArchiveBuilder archive = mainArchiveWithBackground();
        archive.addEntry( "layers.menu.main.1024.q7d", gzipBytes( imageListBytes( layers ) ) );

        const DataEnvironment environment;
        environment.writeArchive( "valdmoor.q7r", archive );
        environment.writeArchive( "music.q7r", musicArchive() );
        ASSERT_TRUE( tarnwick::openArchives() );

        const ImageId id = ImageId::MAIN_MENU_LAYERS_1024;
        const Sprite& first = tarnwick::getSprite( id, 0 );
        const Sprite& second = tarnwick::getSprite( id, 1 );
        const Sprite& third = tarnwick::getSprite( id, 2 );
        ASSERT_EQ( second.width(), 2 );

        // Indices and ids without a read sprite change nothing.
        for ( const int32_t index : { -1, 3 } ) {
            tarnwick::releaseSprite( id, index );
        }
        for ( const int32_t otherId : { -1, 0, 17, static_cast<int32_t>( ImageId::MAIN_MENU_LAYERS_1280 ) } ) {
            tarnwick::releaseSprite( static_cast<ImageId>( otherId ), 1 );
        }
        EXPECT_EQ( second.width(), 2 );

        tarnwick::releaseSprite( id, 1 );
        EXPECT_TRUE( second.empty() );
        EXPECT_EQ( first.width(), 1 );
        EXPECT_EQ( third.width(), 3 );
        EXPECT_EQ( third.pixels()[2], 0xFF00001Eu );

        // Asked for again, the layer is read back into the element the reference points at.
        const Sprite& reread = tarnwick::getSprite( id, 1 );
        EXPECT_EQ( &reread, &second );
        EXPECT_EQ( second.width(), 2 );
        EXPECT_EQ( second.height(), 1 );
        EXPECT_EQ( second.x(), 5 );
        EXPECT_EQ( second.y(), 7 );
        EXPECT_EQ( second.pixels()[1], 0xFF000014u );
        EXPECT_EQ( &tarnwick::getSprite( id, 0 ), &first );
        EXPECT_EQ( first.pixels()[0], 0xFF00000Au );

        // Releasing the whole picture also forgets the released layer.
        tarnwick::releaseSprite( id, 2 );
        tarnwick::releaseSprites( id );
        EXPECT_EQ( tarnwick::getSprite( id, 2 ).width(), 3 );
    } );
}

// What the menu asks of the catalogue: its background handed over for one copy, and only its drawn layers kept.
TEST( GameAssets, ATakenPictureIsHandedOverAndOnlyDrawnLayersKeepTheirPixels )
{
    runInFreshProcess( []() {
        std::vector<datakit::PaletteImage> layers;
        for ( int32_t i = 0; i < 4; ++i ) {
            datakit::PaletteImage layer;
            layer.palette = { { 0, 0, 0 }, { static_cast<uint8_t>( 10 * ( i + 1 ) ), 0, 0 } };
            layer.x = 3 * i;
            layer.y = i;
            layer.width = 2;
            layer.height = 1;
            layer.rows = { { 0, 2 } };
            layer.indices.assign( 2, 1 );
            layers.push_back( layer );
        }
        ArchiveBuilder archive = mainArchiveWithBackground();
        archive.addEntry( "layers.menu.main.1280.q7d", gzipBytes( imageListBytes( layers ) ) );

        const DataEnvironment environment;
        environment.writeArchive( "valdmoor.q7r", archive );
        environment.writeArchive( "music.q7r", musicArchive() );
        ASSERT_TRUE( tarnwick::openArchives() );

        const Sprite taken = tarnwick::takeSprite( ImageId::MAIN_MENU_BACKGROUND_0800, 0 );
        EXPECT_EQ( taken.width(), 4 );
        EXPECT_EQ( taken.pixels()[2], 2u | ( 4u << 8 ) | ( 6u << 16 ) );
        // Taken again, or looked up, the picture is read anew; an index or id without a sprite gives the empty one.
        EXPECT_EQ( tarnwick::takeSprite( ImageId::MAIN_MENU_BACKGROUND_0800, 0 ).width(), 4 );
        EXPECT_EQ( tarnwick::getSprite( ImageId::MAIN_MENU_BACKGROUND_0800, 0 ).width(), 4 );
        EXPECT_TRUE( tarnwick::takeSprite( ImageId::MAIN_MENU_BACKGROUND_0800, 1 ).empty() );
        EXPECT_TRUE( tarnwick::takeSprite( static_cast<ImageId>( 99 ), 0 ).empty() );

        const ImageId id = ImageId::MAIN_MENU_LAYERS_1280;
        std::vector<const Sprite*> looks;
        for ( int32_t index = 0; index < 4; ++index ) {
            looks.push_back( &tarnwick::getSprite( id, index ) );
        }
        tarnwick::keepOnlyLayersDrawn( id, { 1, 3, 7 } );
        for ( int32_t index = 0; index < 4; ++index ) {
            SCOPED_TRACE( index );
            const Sprite& layer = *looks[static_cast<size_t>( index )];
            // Only the drawn layers stay; the others show as empty sprites.
            EXPECT_EQ( layer.empty(), index % 2 == 0 );
            if ( index % 2 == 1 ) {
                EXPECT_EQ( layer.x(), 3 * index );
                EXPECT_EQ( layer.pixels()[0], 0xFF000000u | static_cast<uint32_t>( 10 * ( index + 1 ) ) );
            }
        }
        // A dropped layer asked for again comes back into the same element.
        EXPECT_EQ( &tarnwick::getSprite( id, 2 ), looks[2] );
        EXPECT_EQ( looks[2]->width(), 2 );
        EXPECT_EQ( looks[2]->pixels()[0], 0xFF00001Eu );
        tarnwick::keepOnlyLayersDrawn( static_cast<ImageId>( -1 ), {} );
    } );
}

TEST( GameAssets, PicturesReadAheadMatchTheArchiveThatOpens )
{
    runInFreshProcess( []() {
        const DataEnvironment environment;
        environment.writeArchive( "valdmoor.q7r", mainArchiveWithBackground() );
        environment.writeArchive( "music.q7r", musicArchive() );

        // A picture, one that does not inflate, one the archive lacks, an id outside the table.
        tarnwick::prefetchSprites( { ImageId::MAIN_MENU_BACKGROUND_0800, ImageId::MAIN_MENU_LAYERS_0800,
                                     ImageId::MAIN_MENU_BACKGROUND_1024, static_cast<ImageId>( 17 ) } );
        ASSERT_TRUE( tarnwick::openArchives() );

        const Sprite& background = tarnwick::getSprite( ImageId::MAIN_MENU_BACKGROUND_0800, 0 );
        ASSERT_EQ( background.width(), 4 );
        ASSERT_EQ( background.height(), 2 );
        EXPECT_EQ( background.pixels()[5], 5u | ( 10u << 8 ) | ( 15u << 16 ) );
        EXPECT_TRUE( tarnwick::getSprite( ImageId::MAIN_MENU_LAYERS_0800, 0 ).empty() );
        EXPECT_TRUE( tarnwick::getSprite( ImageId::MAIN_MENU_BACKGROUND_1024, 0 ).empty() );
        EXPECT_EQ( &tarnwick::getSprite( ImageId::MAIN_MENU_BACKGROUND_0800, 0 ), &background );
    } );
}

TEST( GameAssets, APictureReadAheadIsTakenOnlyWhileTheOpenArchiveHoldsTheSameEntry )
{
    const auto archiveOf = []( const uint8_t red0800, const uint8_t red1024, const uint32_t width1024 ) {
        ArchiveBuilder archive;
        archive.addEntry( "bitmap_raw.menu.main.0800.q7d", gzipBytes( plainBitmap( 4, 2, red0800 ) ) );
        archive.addEntry( "bitmap_raw.menu.main.1024.q7d", gzipBytes( plainBitmap( width1024, 2, red1024 ) ) );
        archive.addEntry( "bitmap_raw.menu.main.1280.q7d", gzipBytes( plainBitmap( 2, 2, 9 ) ) );
        return archive;
    };
    const auto redOf = []( const ImageId id ) {
        const Sprite& sprite = tarnwick::getSprite( id, 0 );
        return sprite.empty() ? -1 : static_cast<int>( sprite.pixels()[0] & 0xFFu );
    };
    const std::vector<ImageId> readAhead = { ImageId::MAIN_MENU_BACKGROUND_0800, ImageId::MAIN_MENU_BACKGROUND_1024,
                                             ImageId::MAIN_MENU_BACKGROUND_1280 };

    // The file is rewritten after the reading ahead has ended (the first lookup waits for it): an entry whose record
    // is unchanged is taken from what was read ahead, one whose record changed is read from the file again.
    runInFreshProcess( [&]() {
        const DataEnvironment environment;
        environment.writeArchive( "valdmoor.q7r", archiveOf( 5, 5, 4 ) );
        environment.writeArchive( "music.q7r", musicArchive() );
        tarnwick::prefetchSprites( readAhead );
        ASSERT_TRUE( tarnwick::openArchives() );
        ASSERT_EQ( redOf( ImageId::MAIN_MENU_BACKGROUND_1280 ), 9 );

        // Pictures that differ in their pixels only compress to the same size here, so that record stays the same;
        // the wider one makes the other record change.
        ASSERT_EQ( gzipBytes( plainBitmap( 4, 2, 5 ) ).size(), gzipBytes( plainBitmap( 4, 2, 6 ) ).size() );
        ASSERT_NE( gzipBytes( plainBitmap( 4, 2, 5 ) ).size(), gzipBytes( plainBitmap( 300, 2, 6 ) ).size() );
        environment.writeArchive( "valdmoor.q7r", archiveOf( 6, 6, 300 ) );
        ASSERT_TRUE( tarnwick::openArchives() );
        EXPECT_EQ( redOf( ImageId::MAIN_MENU_BACKGROUND_0800 ), 5 ) << "the same record: the picture read ahead";
        EXPECT_EQ( redOf( ImageId::MAIN_MENU_BACKGROUND_1024 ), 6 ) << "another record: the file's picture";
    } );

    // Discarded, nothing read ahead is taken, even for an unchanged record.
    runInFreshProcess( [&]() {
        const DataEnvironment environment;
        environment.writeArchive( "valdmoor.q7r", archiveOf( 5, 5, 4 ) );
        environment.writeArchive( "music.q7r", musicArchive() );
        tarnwick::prefetchSprites( readAhead );
        tarnwick::discardPrefetchedSprites();
        environment.writeArchive( "valdmoor.q7r", archiveOf( 6, 6, 4 ) );
        ASSERT_TRUE( tarnwick::openArchives() );
        EXPECT_EQ( redOf( ImageId::MAIN_MENU_BACKGROUND_0800 ), 6 );
    } );

    // Another archive opens than the one read ahead: its own pictures are read. The folder named by TARNWICK_DATA
    // comes before the home folder, and the archive is put there after the reading ahead started.
    runInFreshProcess( [&]() {
        const TempDirectory firstFolder;
        std::filesystem::create_directories( firstFolder.file( "data" ) );
        setenv( "TARNWICK_DATA", firstFolder.path().c_str(), 1 );
        DataEnvironment environment;
        setenv( "TARNWICK_DATA", firstFolder.path().c_str(), 1 );
        environment.writeArchive( "valdmoor.q7r", archiveOf( 5, 5, 4 ) );
        environment.writeArchive( "music.q7r", musicArchive() );
        tarnwick::prefetchSprites( readAhead );
        writeFileBytes( firstFolder.file( "data/valdmoor.q7r" ), archiveOf( 6, 6, 4 ).build() );
        ASSERT_TRUE( tarnwick::openArchives() );
        EXPECT_EQ( redOf( ImageId::MAIN_MENU_BACKGROUND_0800 ), 6 );
        EXPECT_EQ( redOf( ImageId::MAIN_MENU_BACKGROUND_1024 ), 6 );
    } );
}

TEST( GameAssets, SoundsAreFoundInTheMainArchiveThenTheMusicArchive )
{
    runInFreshProcess( []() {
        const DataEnvironment environment;
        environment.writeArchive( "valdmoor.q7r", mainArchiveWithBackground() );
        environment.writeArchive( "music.q7r", musicArchive() );
        ASSERT_TRUE( tarnwick::openArchives() );

        const std::vector<uint8_t>& click = tarnwick::getAudio( AudioId::BUTTON );
        EXPECT_EQ( std::string( click.begin(), click.end() ), "click" );
        const std::vector<uint8_t>& music = tarnwick::getAudio( AudioId::MAIN_MENU );
        EXPECT_EQ( std::string( music.begin(), music.end() ), "RIFF music" );
        EXPECT_EQ( &tarnwick::getAudio( AudioId::MAIN_MENU ), &music );

        // Released, the bytes are read again into the same vector when they are asked for; other sounds stay.
        for ( const int32_t id : { -1, 0, 3 } ) {
            tarnwick::releaseAudio( static_cast<AudioId>( id ) );
        }
        tarnwick::releaseAudio( AudioId::MAIN_MENU );
        EXPECT_TRUE( music.empty() );
        EXPECT_EQ( std::string( click.begin(), click.end() ), "click" );
        EXPECT_EQ( &tarnwick::getAudio( AudioId::MAIN_MENU ), &music );
        EXPECT_EQ( std::string( music.begin(), music.end() ), "RIFF music" );

        EXPECT_TRUE( tarnwick::getAudio( AudioId::NONE ).empty() );
        EXPECT_TRUE( tarnwick::getAudio( AudioId::COUNT ).empty() );
        EXPECT_TRUE( tarnwick::getAudio( static_cast<AudioId>( -1 ) ).empty() );
    } );
}

TEST( GameAssets, ArchiveNamesMatchWhateverTheirLetterCase )
{
    runInFreshProcess( []() {
        const DataEnvironment environment;
        environment.writeArchive( "VALDMOOR.Q7R", mainArchiveWithBackground() );
        environment.writeArchive( "Music.Q7r", musicArchive() );
        ASSERT_TRUE( tarnwick::openArchives() );
        EXPECT_EQ( tarnwick::getSprite( ImageId::MAIN_MENU_BACKGROUND_0800, 0 ).width(), 4 );
    } );
}

TEST( GameAssets, OpeningFailsAndSaysWhy )
{
    struct Case
    {
        const char* rule;
        bool writeMain;
        bool damageMain;
        bool writeMusic;
        const char* expectedProblem;
    };
    const Case cases[] = {
        { "no archive at all", false, false, false, "The game archives valdmoor.q7r and music.q7r were not found." },
        { "only the music archive", false, false, true, "The game archive valdmoor.q7r was not found." },
        { "only the main archive", true, false, false, "The game archive music.q7r was not found." },
        { "a damaged main archive", true, true, true, "valdmoor.q7r cannot be read" },
    };

    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.rule );
        runInFreshProcess( [&testCase]() {
            const DataEnvironment environment;
            if ( testCase.writeMain ) {
                std::vector<uint8_t> bytes = mainArchiveWithBackground().build();
                if ( testCase.damageMain ) {
                    bytes[2] = 'X';
                }
                writeFileBytes( environment.dataDirectory() + "/valdmoor.q7r", bytes );
            }
            if ( testCase.writeMusic ) {
                environment.writeArchive( "music.q7r", musicArchive() );
            }

            std::string problem;
            EXPECT_FALSE( tarnwick::openArchives( &problem ) );
            EXPECT_NE( problem.find( testCase.expectedProblem ), std::string::npos ) << problem;
            if ( !testCase.damageMain ) {
                // The player learns where to put the files.
                // It is named with the system's own separators.
                const std::string folder =
                    std::filesystem::path( environment.dataDirectory() ).make_preferred().string();
                EXPECT_NE( problem.find( folder ), std::string::npos ) << problem;
            }
        } );
    }
}
