/*
 * Defines a font by small formulas and packs it into game archives. The glyph functions are the
 * one source of its measurements: fontEntry builds each glyph from them, and writeDataDirectory
 * stores the compressed result under the font entries. A test can call the same functions to work
 * out the pixels it expects.
 */
#include "support/synthetic_font_data.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "support/archive_builder.h"
#include "support/file_bytes.h"
#include "support/gzip_bytes.h"
#include "support/q7d_builder.h"
#include "tarnwick/game/game_assets.h"

namespace syntheticfont
{
int32_t glyphX( const uint8_t code )
{
    return code == 'j' ? -2 : 0;
}

int32_t glyphY( const uint8_t code )
{
    // "T" covers rows 0 to 8 and an ordinary glyph rows 2 to 8, so both end on the same row; "g"
    // runs on from row 4 to row 12.
    switch ( code ) {
    case 'T':
    case '|':
        return 0;
    case 'g':
        return 4;
    default:
        return TOP;
    }
}

int32_t glyphWidth( const uint8_t code )
{
    switch ( code ) {
    case '-':
    case '|':
        return 3;
    case '.':
        return 2;
    case '?':
        return 6;
    case 'W':
        return 20;
    default:
        return WIDTH;
    }
}

int32_t glyphHeight( const uint8_t code )
{
    switch ( code ) {
    case 'T':
    case 'g':
        return 9;
    case '|':
        return 12;
    default:
        return HEIGHT;
    }
}

int32_t advance( const uint8_t code )
{
    // The advance is the glyph's right edge measured from the pen: -2 + 5 = 3 for "j", 0 + 20 = 20
    // for "W".
    return glyphX( code ) + glyphWidth( code );
}

uint8_t coverage( const uint8_t code, const int32_t column, const int32_t row )
{
    // By the formula below, "W" would have no coverage at all from column 7 on (255 - 280 is
    // negative). The other glyphs never reach 0: their lowest value is 25, at column 5, row 6 of
    // "?".
    if ( code == 'W' ) {
        return 255;
    }
    return static_cast<uint8_t>( std::max( 0, 255 - 40 * column - 5 * row ) );
}

std::vector<uint8_t> fontEntry( const bool glyphsLeftOfPen )
{
    std::vector<datakit::Glyph> glyphs;
    for ( int32_t code = FIRST_CODE; code <= LAST_CODE; ++code ) {
        const uint8_t character = static_cast<uint8_t>( code );
        datakit::Glyph glyph;
        glyph.width = glyphWidth( character );
        glyph.height = glyphHeight( character );
        // Only the start moves, to -1 for ordinary glyphs and -3 for "j"; size and coverage stay
        // the same.
        glyph.x = glyphX( character ) - ( glyphsLeftOfPen ? 1 : 0 );
        glyph.y = glyphY( character );
        // Coverage is stored row by row, so a pixel lies at row * width + column.
        for ( int32_t row = 0; row < glyphHeight( character ); ++row ) {
            for ( int32_t column = 0; column < glyphWidth( character ); ++column ) {
                glyph.coverage.push_back( coverage( character, column, row ) );
            }
        }
        glyphs.push_back( glyph );
    }

    return fontBytes( FIRST_CODE, glyphs ).data();
}

bool writeDataDirectory( const std::string& directory )
{
    const std::string dataDirectory = directory + "/data";
    std::error_code error;
    std::filesystem::create_directories( dataDirectory, error );
    if ( error ) {
        return false;
    }

    ArchiveBuilder mainArchive;
    // The loop takes every id between these two as a font, so an id added between them gets a font
    // entry as well.
    for ( int32_t id = static_cast<int32_t>( tarnwick::ImageId::FONT_PROSE_ANTIQUE_10 );
          id <= static_cast<int32_t>( tarnwick::ImageId::FONT_PROSE_ANTIQUE_26 ); ++id ) {
        const tarnwick::ImageId imageId = static_cast<tarnwick::ImageId>( id );
        std::vector<uint8_t> entry = fontEntry( imageId == tarnwick::ImageId::FONT_PROSE_ANTIQUE_10 );
        if ( imageId == DAMAGED_FONT ) {
            // One byte after the last glyph: the decoder refuses the whole font.
            entry.push_back( 0 );
        }
        mainArchive.addEntry( tarnwick::getImageEntryName( imageId ), gzipBytes( entry ) );
    }
    // An archive needs at least one entry.
    ArchiveBuilder musicArchive;
    musicArchive.addEntry( "readme.txt", { 'n', 'o', 'n', 'e' } );
    // The music archive is written only after the main one has succeeded.
    return writeFileBytes( dataDirectory + "/valdmoor.q7r", mainArchive.build() ) &&
           writeFileBytes( dataDirectory + "/music.q7r", musicArchive.build() );
}
} // namespace syntheticfont
