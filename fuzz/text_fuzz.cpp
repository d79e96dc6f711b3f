// Lays out and draws arbitrary texts: one to three parts, each with its own font type and bytes, measured and
// wrapped at an arbitrary width, drawn into a small frame limited to an arbitrary region, and shortened to one
// row. The catalogue holds a small synthetic font written at start-up. Drawing must leave every pixel outside
// the region as it was.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "engine/image.h"
#include "support/synthetic_font_data.h"
#include "tarnwick/game/game_assets.h"
#include "tarnwick/gui/ui_text.h"

namespace
{
constexpr int32_t FRAME_WIDTH = 64;
constexpr int32_t FRAME_HEIGHT = 48;
constexpr uint32_t BACKGROUND = 0xFF204060u;

tarnwick::FontType consumeFontType( FuzzedDataProvider& input )
{
    // The button sizes are the last ones; variants past those the game has fail a consistency check and draw
    // nothing, which is worth reaching too.
    const auto size = static_cast<tarnwick::FontSize>(
        input.ConsumeIntegralInRange<uint8_t>( 0, static_cast<uint8_t>( tarnwick::FontSize::BUTTON_PRESSED ) ) );
    return { size, input.ConsumeIntegralInRange<uint8_t>( 0, 3 ) };
}

Rect consumeRoi( FuzzedDataProvider& input )
{
    Rect roi;
    roi.x = input.ConsumeIntegralInRange<int32_t>( -16, FRAME_WIDTH + 16 );
    roi.y = input.ConsumeIntegralInRange<int32_t>( -16, FRAME_HEIGHT + 16 );
    roi.width = input.ConsumeIntegralInRange<int32_t>( -4, FRAME_WIDTH + 32 );
    roi.height = input.ConsumeIntegralInRange<int32_t>( -4, FRAME_HEIGHT + 32 );
    return roi;
}

// Aborts when a pixel outside the region changed; compares whole runs of pixels, so that the check costs little
// next to the drawing.
void checkOnlyRoiChanged( const Image& frame, const Rect& roi )
{
    static const std::vector<uint32_t> background( FRAME_WIDTH, BACKGROUND );
    const int64_t left = std::clamp<int64_t>( roi.x, 0, FRAME_WIDTH );
    const int64_t right =
        std::clamp<int64_t>( static_cast<int64_t>( roi.x ) + std::max( roi.width, 0 ), left, FRAME_WIDTH );
    const int64_t top = std::clamp<int64_t>( roi.y, 0, FRAME_HEIGHT );
    const int64_t bottom =
        std::clamp<int64_t>( static_cast<int64_t>( roi.y ) + std::max( roi.height, 0 ), top, FRAME_HEIGHT );
    const auto isBackground = []( const uint32_t* pixels, int64_t count ) {
        return std::memcmp( pixels, background.data(), static_cast<size_t>( count ) * sizeof( uint32_t ) ) == 0;
    };
    for ( int64_t y = 0; y < FRAME_HEIGHT; ++y ) {
        const uint32_t* row = frame.pixels() + y * FRAME_WIDTH;
        const bool isRoiRow = y >= top && y < bottom && right > left;
        const bool isUnchanged = isRoiRow
                                     ? isBackground( row, left ) && isBackground( row + right, FRAME_WIDTH - right )
                                     : isBackground( row, FRAME_WIDTH );
        if ( !isUnchanged ) {
            std::abort();
        }
    }
}

void drawAndCheck( const tarnwick::TextBase& text, FuzzedDataProvider& input, const int32_t maxWidth )
{
    Image frame( FRAME_WIDTH, FRAME_HEIGHT );
    const int32_t x = input.ConsumeIntegralInRange<int32_t>( -64, FRAME_WIDTH + 8 );
    const int32_t y = input.ConsumeIntegralInRange<int32_t>( -64, FRAME_HEIGHT + 8 );

    Rect roi = consumeRoi( input );
    frame.fill( BACKGROUND );
    text.drawInRoi( x, y, frame, roi );
    checkOnlyRoiChanged( frame, roi );

    roi = consumeRoi( input );
    frame.fill( BACKGROUND );
    text.drawInRoi( x, y, maxWidth, frame, roi );
    checkOnlyRoiChanged( frame, roi );
}

void measure( const tarnwick::TextBase& text, const int32_t maxWidth )
{
    volatile int64_t sink = 0;
    sink =
        sink + text.width() + text.width( maxWidth ) + text.height() + text.height( maxWidth ) + text.rows( maxWidth );
    const Rect area = text.area();
    sink = sink + area.x + area.y + area.width + area.height;
}
} // namespace

extern "C" int LLVMFuzzerInitialize( int* /*argc*/, char*** /*argv*/ )
{
    const char* directory = std::getenv( "TMPDIR" );
    std::string data = std::string( directory != nullptr ? directory : "/tmp" ) + "/tarnwick_text_fuzz_XXXXXX";
    if ( mkdtemp( data.data() ) == nullptr || !syntheticfont::writeDataDirectory( data ) ) {
        std::abort();
    }
    setenv( "TARNWICK_DATA", data.c_str(), 1 );
    if ( !tarnwick::openArchives() ) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t* data, size_t size )
{
    FuzzedDataProvider input( data, size );
    const int32_t maxWidth = input.ConsumeIntegralInRange<int32_t>( -8, 400 );
    const int partCount = input.ConsumeIntegralInRange<int>( 1, 3 );

    std::vector<tarnwick::Text> parts;
    for ( int i = 0; i < partCount; ++i ) {
        const tarnwick::FontType fontType = consumeFontType( input );
        parts.emplace_back( input.ConsumeRandomLengthString( 256 ), fontType );
    }

    // One line of glyphs straight into the frame.
    {
        const tarnwick::Text& text = parts.front();
        const int32_t count = input.ConsumeIntegralInRange<int32_t>( 0, text.size() );
        volatile int64_t sink = tarnwick::getTextWidth( text.data(), count, text.fontType(), input.ConsumeBool() ) +
                                tarnwick::getMaxCharacterCount( text.data(), count, text.fontType(), maxWidth );
        (void)sink;

        Image frame( FRAME_WIDTH, FRAME_HEIGHT );
        frame.fill( BACKGROUND );
        const Rect roi = consumeRoi( input );
        const int32_t x = input.ConsumeIntegralInRange<int32_t>( -64, FRAME_WIDTH + 8 );
        const int32_t y = input.ConsumeIntegralInRange<int32_t>( -64, FRAME_HEIGHT + 8 );
        tarnwick::renderText( text.data(), count, x, y, frame, roi, text.fontType() );
        checkOnlyRoiChanged( frame, roi );
    }

    // Each part alone, with its lines appended after those of the parts before it.
    std::vector<tarnwick::TextLineInfo> lines;
    for ( const tarnwick::Text& text : parts ) {
        measure( text, maxWidth );
        drawAndCheck( text, input, maxWidth );
        tarnwick::getTextLineInfos( text, lines, maxWidth, tarnwick::getFontHeight( text.fontType().size ),
                                    input.ConsumeBool() );
    }

    tarnwick::MultiFontText multiFontText;
    for ( const tarnwick::Text& text : parts ) {
        multiFontText.add( text );
    }
    measure( multiFontText, maxWidth );
    drawAndCheck( multiFontText, input, maxWidth );

    // Shortened to one row, then measured and drawn again.
    const int32_t rowWidth = input.ConsumeIntegralInRange<int32_t>( -8, 400 );
    tarnwick::Text shortened = parts.front();
    shortened.fitToOneRow( rowWidth );
    measure( shortened, maxWidth );
    drawAndCheck( shortened, input, maxWidth );

    multiFontText.fitToOneRow( rowWidth );
    measure( multiFontText, maxWidth );
    drawAndCheck( multiFontText, input, maxWidth );
    return 0;
}
