/*
 * Reduces a painted canvas to a palette image: a visible span per row, a palette and one index per
 * span pixel. findSpans must run first, as it fills the histogram from which choosePalette builds
 * the palette; mapPixels then needs both the rows and the palette. One PixelRules value serves the
 * counting and the mapping, so each colour looked up in the palette was also counted for it. The
 * palette itself comes from a median cut over a list of distinct colours, with boxes that are
 * index ranges into that list.
 */
#include "datakit/palette_quantizer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace
{
// Compared with the float channels, before they are rounded to bytes.
constexpr float NEAR_BLACK = 0.035f;

// One distinct colour and the number of pixels that have it.
struct ColorCount
{
    uint32_t color; // 0xRRGGBB
    uint32_t count;
};

// Index 0 is red, 1 green and 2 blue: channel( 0x336699, 1 ) shifts by 8 and gives 0x66, or 102.
int channel( uint32_t color, int index )
{
    return static_cast<int>( ( color >> ( 16 - 8 * index ) ) & 0xFF );
}

// A box of the colour cube holding colours [begin, end) of the shared list.
struct ColorBox
{
    size_t begin;
    size_t end;

    // Returns the channel with the widest spread and puts that spread in range. On a tie the
    // earlier channel wins, so red goes before green and green before blue.
    int longestChannel( const std::vector<ColorCount>& colors, int& range ) const
    {
        int best = 0;
        range = -1;
        for ( int c = 0; c < 3; ++c ) {
            int low = 255;
            int high = 0;
            for ( size_t i = begin; i < end; ++i ) {
                low = std::min( low, channel( colors[i].color, c ) );
                high = std::max( high, channel( colors[i].color, c ) );
            }
            if ( high - low > range ) {
                range = high - low;
                best = c;
            }
        }
        return best;
    }
};

uint64_t countPixels( const std::vector<ColorCount>& colors, const ColorBox& box )
{
    uint64_t pixels = 0;
    for ( size_t i = box.begin; i < box.end; ++i ) {
        pixels += colors[i].count;
    }
    return pixels;
}

// The box with the widest channel range, weighted by how many pixels it holds, and that channel; boxes.size()
// when no box can be split.
size_t chooseBoxToSplit( const std::vector<ColorCount>& colors, const std::vector<ColorBox>& boxes,
                         int& channelToSplit )
{
    size_t chosen = boxes.size();
    double bestScore = 0;
    for ( size_t b = 0; b < boxes.size(); ++b ) {
        // A box with a single colour cannot be divided.
        if ( boxes[b].end - boxes[b].begin < 2 ) {
            continue;
        }
        int range = 0;
        const int c = boxes[b].longestChannel( colors, range );
        // The square root softens the pull of large areas. A range of 100 over 400 pixels scores
        // 100 * 20 = 2000 and beats a range of 40 over 1600 pixels, which scores 40 * 40 = 1600;
        // with plain counts the second would win.
        const double score =
            static_cast<double>( range ) * std::sqrt( static_cast<double>( countPixels( colors, boxes[b] ) ) );
        // The strict comparison keeps the earliest box on a tie, so the choice is repeatable.
        if ( range > 0 && score > bestScore ) {
            bestScore = score;
            chosen = b;
            channelToSplit = c;
        }
    }
    return chosen;
}

// Sorts the box's colours along the channel and returns where half of its pixels lie on either side.
size_t splitBox( std::vector<ColorCount>& colors, const ColorBox& box, int channelToSplit )
{
    std::sort( colors.begin() + static_cast<std::ptrdiff_t>( box.begin ),
               colors.begin() + static_cast<std::ptrdiff_t>( box.end ),
               [channelToSplit]( const ColorCount& left, const ColorCount& right ) {
                   const int l = channel( left.color, channelToSplit );
                   const int r = channel( right.color, channelToSplit );
                   // Colours are distinct, so falling back to the whole value gives a total order;
                   // std::sort alone may leave equal elements in any order.
                   return l != r ? l < r : left.color < right.color;
               } );
    const uint64_t total = countPixels( colors, box );
    uint64_t running = 0;
    size_t middle = box.begin + 1;
    // Stopping one short of the end leaves at least one colour in each half. Counts of 5, 3, 2
    // split after the first colour, since 5 * 2 reaches 10; counts of 1, 1, 10 never reach half in
    // the loop and split before the last.
    for ( size_t i = box.begin; i + 1 < box.end; ++i ) {
        running += colors[i].count;
        middle = i + 1;
        if ( running * 2 >= total ) {
            break;
        }
    }
    return middle;
}

// The box's colours averaged by pixel count, rounded.
std::array<uint8_t, 3> averageColor( const std::vector<ColorCount>& colors, const ColorBox& box )
{
    uint64_t sums[3] = { 0, 0, 0 };
    for ( size_t i = box.begin; i < box.end; ++i ) {
        for ( int c = 0; c < 3; ++c ) {
            sums[c] += static_cast<uint64_t>( channel( colors[i].color, c ) ) * colors[i].count;
        }
    }
    const uint64_t total = countPixels( colors, box );
    // Adding half the total rounds to the nearest value: a sum of 5 over 2 pixels gives ( 5 + 1 )
    // / 2 = 3. The box must hold at least one pixel, or this divides by zero.
    return { static_cast<uint8_t>( ( sums[0] + total / 2 ) / total ),
             static_cast<uint8_t>( ( sums[1] + total / 2 ) / total ),
             static_cast<uint8_t>( ( sums[2] + total / 2 ) / total ) };
}

// Takes the list by value because the splits reorder it. The boxes always cover the list without
// overlap, so sorting inside one leaves the others intact. An empty list gives an empty palette,
// and fewer than maxColors entries come back once no box can be split.
std::vector<std::array<uint8_t, 3>> medianCut( std::vector<ColorCount> colors, size_t maxColors )
{
    std::vector<ColorBox> boxes;
    if ( !colors.empty() ) {
        boxes.push_back( { 0, colors.size() } );
    }
    while ( boxes.size() < maxColors ) {
        int channelToSplit = 0;
        const size_t chosen = chooseBoxToSplit( colors, boxes, channelToSplit );
        if ( chosen == boxes.size() ) {
            break;
        }
        // A copy is needed: boxes[chosen] is overwritten below before box.end is used for the
        // second half.
        const ColorBox box = boxes[chosen];
        const size_t middle = splitBox( colors, box, channelToSplit );
        boxes[chosen] = { box.begin, middle };
        boxes.push_back( { middle, box.end } );
    }

    std::vector<std::array<uint8_t, 3>> palette;
    for ( const ColorBox& box : boxes ) {
        palette.push_back( averageColor( colors, box ) );
    }
    return palette;
}

// Searches from first onwards, so the transparent entries are never matched. The palette must have
// an entry at first; on equal distances the lower index wins.
size_t nearestEntry( const std::vector<std::array<uint8_t, 3>>& palette, size_t first, uint32_t color )
{
    size_t best = first;
    // Above any possible distance, which is at most 9 * 255 * 255 = 585225.
    int bestDistance = 1 << 30;
    for ( size_t i = first; i < palette.size(); ++i ) {
        const int dr = palette[i][0] - channel( color, 0 );
        const int dg = palette[i][1] - channel( color, 1 );
        const int db = palette[i][2] - channel( color, 2 );
        // Weights close to the eye's sensitivity: green most, blue least.
        const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if ( distance < bestDistance ) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// Packs to the 0xRRGGBB layout that channel() reads. Alpha is left out, so pixels that differ only
// in alpha share one histogram key and one palette entry.
uint32_t packColor( const datakit::Color& color )
{
    return static_cast<uint32_t>( datakit::toByte( color.r ) ) << 16 |
           static_cast<uint32_t>( datakit::toByte( color.g ) ) << 8 | datakit::toByte( color.b );
}

// How a painted pixel is stored.
struct PixelRules
{
    bool hasAlpha;
    // The number of entries at the start of the palette that are kept for transparency.
    uint16_t transparentCount;

    // 0 to 15; the plain types show a pixel fully from half its alpha on.
    uint8_t alphaStep( const datakit::Color& color ) const
    {
        if ( hasAlpha ) {
            // Rounds to the nearest step: 0.5 gives 7.5 and so 8, while 0.03 gives 0.45 and so 0,
            // which counts as invisible.
            return static_cast<uint8_t>( std::lround( datakit::clamp01( color.a ) * 15.0f ) );
        }
        return color.a >= 0.5f ? 15 : 0;
    }

    // Near-black pixels with alpha take a transparent index: the engine shows them as black with their alpha.
    bool isShadow( const datakit::Color& color ) const
    {
        // Without a transparent entry, index 0 would be an ordinary colour, so such pixels then go
        // through the palette like the rest.
        return hasAlpha && transparentCount > 0 && color.r < NEAR_BLACK && color.g < NEAR_BLACK && color.b < NEAR_BLACK;
    }

    // Pixels that fail this test stay out of the histogram and get index 0 in mapPixels.
    bool needsColor( const datakit::Color& color ) const { return alphaStep( color ) > 0 && !isShadow( color ); }
};

// Each row's span from its first to its last visible pixel; counts the colours that need palette entries.
std::vector<datakit::RowSpan> findSpans( const datakit::Canvas& canvas, const PixelRules& rules,
                                         std::unordered_map<uint32_t, uint32_t>& histogram )
{
    std::vector<datakit::RowSpan> rows;
    for ( int32_t row = 0; row < canvas.height(); ++row ) {
        // These starting values make last less than first when the row has no visible pixel.
        int32_t first = canvas.width();
        int32_t last = -1;
        for ( int32_t column = 0; column < canvas.width(); ++column ) {
            if ( rules.alphaStep( canvas.at( column, row ) ) > 0 ) {
                first = std::min( first, column );
                last = column;
            }
        }
        datakit::RowSpan span;
        if ( last >= first ) {
            // The end is exclusive: visible pixels at columns 3 and 7 give the span 3 to 8, five
            // pixels wide. Columns are stored in 16 bits, so the canvas width must not exceed
            // 32767.
            span = { static_cast<int16_t>( first ), static_cast<int16_t>( last + 1 ) };
            for ( int32_t column = first; column <= last; ++column ) {
                const datakit::Color& color = canvas.at( column, row );
                // Invisible gaps inside the span are stored too, but must not claim a palette
                // colour.
                if ( rules.needsColor( color ) ) {
                    ++histogram[packColor( color )];
                }
            }
        }
        // Empty rows are added as well, because mapPixels finds a span by its row number.
        rows.push_back( span );
    }
    return rows;
}

// The transparent entries (black), then the median-cut colours.
std::vector<std::array<uint8_t, 3>> choosePalette( const std::unordered_map<uint32_t, uint32_t>& histogram,
                                                   uint16_t transparentCount )
{
    std::vector<ColorCount> colors;
    for ( const auto& [color, count] : histogram ) {
        colors.push_back( { color, count } );
    }
    // The median cut must not depend on the hash table's order.
    std::sort( colors.begin(), colors.end(),
               []( const ColorCount& left, const ColorCount& right ) { return left.color < right.color; } );
    std::vector<std::array<uint8_t, 3>> palette( transparentCount, { 0, 0, 0 } );
    // The transparent entries use up part of the 256 that a byte index can address: with 1 of
    // them, 255 remain. transparentCount must stay below 256, as the subtraction is unsigned.
    const std::vector<std::array<uint8_t, 3>> chosen = medianCut( colors, 256u - transparentCount );
    palette.insert( palette.end(), chosen.begin(), chosen.end() );
    if ( palette.size() == transparentCount ) {
        // Nothing visible: one colour entry keeps the palette larger than the transparent count.
        palette.push_back( { 0, 0, 0 } );
    }
    return palette;
}

// The index (and alpha step) of every span pixel, row by row.
void mapPixels( const datakit::Canvas& canvas, const PixelRules& rules, datakit::PaletteImage& image )
{
    // Remembers the entry found for each packed colour, so the palette is searched once per
    // distinct colour rather than once per pixel.
    std::unordered_map<uint32_t, uint8_t> nearest;
    for ( int32_t row = 0; row < canvas.height(); ++row ) {
        const datakit::RowSpan& span = image.rows[static_cast<size_t>( row )];
        for ( int32_t column = span.startX; column < span.endX; ++column ) {
            const datakit::Color& color = canvas.at( column, row );
            // Gaps and shadows keep index 0; in images with alpha, their alpha step tells them
            // apart.
            uint8_t index = 0;
            if ( rules.needsColor( color ) ) {
                const uint32_t packed = packColor( color );
                auto found = nearest.find( packed );
                if ( found == nearest.end() ) {
                    const size_t entry = nearestEntry( image.palette, rules.transparentCount, packed );
                    found = nearest.emplace( packed, static_cast<uint8_t>( entry ) ).first;
                }
                index = found->second;
            }
            image.indices.push_back( index );
            // The alpha list runs parallel to the indices, one step per span pixel, and gets
            // nothing for the plain types.
            if ( rules.hasAlpha ) {
                image.alpha.push_back( rules.alphaStep( color ) );
            }
        }
    }
}
} // namespace

namespace datakit
{
PaletteImage makePaletteImage( const Canvas& canvas, int32_t x, int32_t y, PaletteImageType imageType,
                               uint16_t transparentCount, const std::string& name )
{
    // Every type other than ALPHA gets the plain rule of fully shown or hidden.
    const PixelRules rules{ imageType == PaletteImageType::ALPHA, transparentCount };
    PaletteImage image;
    image.name = name;
    image.imageType = imageType;
    image.transparentCount = transparentCount;
    image.x = x;
    image.y = y;
    image.width = canvas.width();
    image.height = canvas.height();

    std::unordered_map<uint32_t, uint32_t> histogram;
    image.rows = findSpans( canvas, rules, histogram );
    image.palette = choosePalette( histogram, transparentCount );
    mapPixels( canvas, rules, image );
    return image;
}
} // namespace datakit
