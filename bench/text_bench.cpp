// Text on the kit's sample fonts: measuring and laying out a long text of many lines, and drawing the main menu's
// five captions, each against blitting the same glyph sprites at positions worked out before the timing (the
// floor of any text drawing). Laying out must cost no more than drawing the glyphs it places.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "datakit/sample_layout.h"
#include "datakit/sample_set.h"
#include "engine/image.h"
#include "tarnwick/game/game_assets.h"
#include "tarnwick/gui/ui_text.h"

namespace
{
using tarnwick::FontSize;
using tarnwick::FontType;
using tarnwick::Text;
using tarnwick::TextLineInfo;

constexpr int32_t FRAME_WIDTH = 800;
constexpr int32_t FRAME_HEIGHT = 600;
// The layout, drawing and blitting benchmarks must share this wrapping width, or they would break
// lines differently and their times could not be compared.
constexpr int32_t LONG_TEXT_WIDTH = 600;

const FontType BODY_FONT{ FontSize::NORMAL, 0 };
const FontType CAPTION_FONT{ FontSize::LARGE, 0 };

// The sample set in a directory of its own, opened by the catalogue once for the whole run.
bool openSampleData()
{
    // The static runs the lambda on the first call and keeps its result, failure included, so
    // later benchmarks neither write nor open the set again, and after a failed first attempt they
    // are skipped too.
    static const bool isOpen = []() {
        // The process id keeps two runs at the same time from writing into or deleting each
        // other's directory.
        const std::filesystem::path directory =
            std::filesystem::temp_directory_path() / ( "tarnwick_text_bench_" + std::to_string( getpid() ) );
        std::string error;
        if ( !datakit::writeSampleSet( directory.string(), error ) ) {
            return false;
        }
        // Must come before openArchives; the 1 replaces a value already in the environment, such
        // as the user's own data directory.
        setenv( "TARNWICK_DATA", directory.c_str(), 1 );
        const bool opened = tarnwick::openArchives();
        // The catalogue keeps the archives open; the names can go.
        std::filesystem::remove_all( directory );
        return opened;
    }();
    return isOpen;
}

// About 60 lines of words at 600 pixels, with paragraphs.
std::string longText()
{
    const char* const words[] = { "The",   "keep",  "stands", "above", "the",   "valley", "and",  "its",
                                  "walls", "catch", "the",    "first", "light", "of",     "dawn", "over-long" };
    std::string text;
    // A line break replaces the space after every 97th word, at i = 96, 193 and so on up to 581:
    // six breaks, seven paragraphs. As 97 is 6 * 16 + 1, each paragraph starts one word later in
    // the list than the one before.
    for ( int32_t i = 0; i < 600; ++i ) {
        text += words[i % 16];
        text += ( i % 97 == 96 ) ? "\n" : " ";
    }
    return text;
}

// One glyph to blit and where.
struct PlacedGlyph
{
    // Not owned: it points at the sprite getCharSprite returned, which must outlive the list.
    const Sprite* glyph;
    int32_t x;
    int32_t y;
};

// Where a laid-out text puts its glyphs: each line centred in maxWidth, as the text draws them.
std::vector<PlacedGlyph> placeGlyphs( const Text& text, int32_t x, int32_t y, int32_t maxWidth )
{
    std::vector<TextLineInfo> lines;
    tarnwick::getTextLineInfos( text, lines, maxWidth, tarnwick::getFontHeight( text.fontType().size ), false );
    std::vector<PlacedGlyph> placed;
    int32_t start = 0;
    for ( const TextLineInfo& line : lines ) {
        // Half of the unused width goes to the left, rounded down: with maxWidth 600 and lineWidth
        // 581 the pen starts 9 pixels right of x + line.offsetX.
        int32_t pen = x + line.offsetX + ( maxWidth - line.lineWidth ) / 2;
        for ( int32_t i = start; i < start + line.characterCount; ++i ) {
            const uint8_t character = text.data()[i];
            if ( character == ' ' || character == '\n' ) {
                pen += tarnwick::getCharWidth( character, text.fontType() );
                continue;
            }
            const Sprite& glyph = tarnwick::getCharSprite( character, text.fontType() );
            // The glyph's own x offset counts in both the position and the advance: from pen 10, a
            // glyph with x 1 and width 7 is placed at 11 and leaves the pen at 18.
            placed.push_back( { &glyph, pen + glyph.x(), y + line.offsetY + glyph.y() } );
            pen += glyph.x() + glyph.width();
        }
        // Line counts follow one another through the text's characters, so start grows by the full
        // count, skipped spaces and breaks included; otherwise the next line would read the wrong
        // characters.
        start += line.characterCount;
    }
    return placed;
}

struct Caption
{
    Text text;
    Rect area;
};

std::vector<Caption> menuCaptions()
{
    std::vector<Caption> captions;
    for ( const datakit::MenuButtonLayers& layers : datakit::MENU_BUTTON_LAYERS ) {
        const Sprite& area = tarnwick::getSprite( tarnwick::ImageId::MAIN_MENU_LAYERS_0800, layers.captionArea );
        captions.push_back(
            { Text( layers.caption, CAPTION_FONT ), { area.x(), area.y(), area.width(), area.height() } } );
    }
    return captions;
}

// Draws in list order over what the frame already holds. The benchmarks do not clear the frame
// between iterations, so clearing is no part of the times.
void blitAll( const std::vector<PlacedGlyph>& placed, Image& frame )
{
    for ( const PlacedGlyph& glyph : placed ) {
        blit( *glyph.glyph, frame, glyph.x, glyph.y );
    }
}

Image whiteFrame()
{
    Image frame( FRAME_WIDTH, FRAME_HEIGHT );
    frame.fill( 0xFFFFFFFFu );
    return frame;
}

void BM_LayOutLongText( benchmark::State& state )
{
    // Returning here also keeps the font calls below from running without opened archives.
    if ( !openSampleData() ) {
        state.SkipWithError( "the sample data could not be written" );
        return;
    }
    const Text text( longText(), BODY_FONT );
    for ( auto _ : state ) {
        // Made anew in each iteration, so growing the vector is part of the time, while building
        // the Text is not.
        std::vector<TextLineInfo> lines;
        tarnwick::getTextLineInfos( text, lines, LONG_TEXT_WIDTH, tarnwick::getFontHeight( BODY_FONT.size ), false );
        benchmark::DoNotOptimize( text.width() );
        benchmark::DoNotOptimize( lines.data() );
    }
    state.counters["lines"] = static_cast<double>( text.rows( LONG_TEXT_WIDTH ) );
    state.SetItemsProcessed( state.iterations() * text.size() );
}
BENCHMARK( BM_LayOutLongText );

void BM_BlitLongTextGlyphs( benchmark::State& state )
{
    if ( !openSampleData() ) {
        state.SkipWithError( "the sample data could not be written" );
        return;
    }
    const Text text( longText(), BODY_FONT );
    // All wrapping and centring happens here, before the loop, which leaves only the blits to be
    // timed.
    const std::vector<PlacedGlyph> placed = placeGlyphs( text, 0, 0, LONG_TEXT_WIDTH );
    Image frame = whiteFrame();
    for ( auto _ : state ) {
        blitAll( placed, frame );
        benchmark::DoNotOptimize( frame.pixels() );
    }
    // Counts the text's characters, not the placed glyphs, so the rate has the same unit as laying
    // out and drawing, though spaces are never blitted.
    state.SetItemsProcessed( state.iterations() * text.size() );
}
BENCHMARK( BM_BlitLongTextGlyphs );

void BM_DrawLongText( benchmark::State& state )
{
    if ( !openSampleData() ) {
        state.SkipWithError( "the sample data could not be written" );
        return;
    }
    const Text text( longText(), BODY_FONT );
    Image frame = whiteFrame();
    for ( auto _ : state ) {
        // Text, origin and width match the blit benchmark, so the difference between the two times
        // is what drawInRoi adds to the bare blits.
        text.drawInRoi( 0, 0, LONG_TEXT_WIDTH, frame, { 0, 0, FRAME_WIDTH, FRAME_HEIGHT } );
        benchmark::DoNotOptimize( frame.pixels() );
    }
    state.SetItemsProcessed( state.iterations() * text.size() );
}
BENCHMARK( BM_DrawLongText );

void BM_DrawMenuCaptions( benchmark::State& state )
{
    if ( !openSampleData() ) {
        state.SkipWithError( "the sample data could not be written" );
        return;
    }
    const std::vector<Caption> captions = menuCaptions();
    Image frame = whiteFrame();
    for ( auto _ : state ) {
        for ( const Caption& caption : captions ) {
            // Takes the same x, y and width of the area that placeGlyphs gets in the blit version;
            // changing one means changing the other.
            caption.text.drawInRoi( caption.area.x, caption.area.y, caption.area.width, frame,
                                    { 0, 0, FRAME_WIDTH, FRAME_HEIGHT } );
        }
        benchmark::DoNotOptimize( frame.pixels() );
    }
    state.SetItemsProcessed( state.iterations() * static_cast<int64_t>( captions.size() ) );
}
BENCHMARK( BM_DrawMenuCaptions );

void BM_BlitMenuCaptionGlyphs( benchmark::State& state )
{
    if ( !openSampleData() ) {
        state.SkipWithError( "the sample data could not be written" );
        return;
    }
    const std::vector<Caption> captions = menuCaptions();
    // One flat list for all captions. The entries point at the font's sprites, not into the
    // temporary vectors, so they stay valid once copied.
    std::vector<PlacedGlyph> placed;
    for ( const Caption& caption : captions ) {
        const std::vector<PlacedGlyph> glyphs =
            placeGlyphs( caption.text, caption.area.x, caption.area.y, caption.area.width );
        placed.insert( placed.end(), glyphs.begin(), glyphs.end() );
    }
    Image frame = whiteFrame();
    for ( auto _ : state ) {
        blitAll( placed, frame );
        benchmark::DoNotOptimize( frame.pixels() );
    }
    state.SetItemsProcessed( state.iterations() * static_cast<int64_t>( captions.size() ) );
}
BENCHMARK( BM_BlitMenuCaptionGlyphs );
} // namespace
