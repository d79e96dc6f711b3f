/*
 * Lays out, measures and draws a sequence of texts that may differ in font and language as if they
 * were one. Wrapped operations go through _getLines, which runs the parts in order through one
 * shared list of lines, so that a part carries on where the previous one stopped. Operations on a
 * single row walk the parts directly. Each part is laid out, cut or drawn inside a language scope
 * of its own, while the row height is that of the tallest part.
 */
#include <algorithm>
#include <cstddef>
#include <utility>

#include "engine/check.h"
#include "engine/image.h"
#include "tarnwick/gui/ui_text.h"
#include "tarnwick/gui/ui_text_language.h"

namespace
{
// getEllipsisWidth reserves room by measuring its own copy of this string in ui_font.cpp, so the
// two must stay equal.
const char* const ELLIPSIS = "...";
} // namespace

namespace tarnwick
{
void MultiFontText::add( Text text )
{
    // Keeps the rule that no stored part is empty, which lets empty() look at the list alone.
    if ( !text.empty() ) {
        _texts.push_back( std::move( text ) );
    }
}

std::vector<TextLineInfo> MultiFontText::_getLines( const int32_t maxWidth, std::vector<size_t>* partEnds ) const
{
    const int32_t rowHeight = height();
    std::vector<TextLineInfo> lines;
    for ( size_t i = 0; i < _texts.size(); ++i ) {
        const TextLanguageScope languageScope( _texts[i].language() );
        // Trailing spaces of every part but the last separate it from the next one.
        getTextLineInfos( _texts[i], lines, maxWidth, rowHeight, i + 1 < _texts.size() );
        // Recorded after each part because the list alone does not tell which part a line belongs
        // to; drawInRoi needs this to pick the right bytes and font.
        if ( partEnds != nullptr ) {
            partEnds->push_back( lines.size() );
        }
    }
    return lines;
}

int32_t MultiFontText::width( const int32_t maxWidth ) const
{
    int32_t widest = 0;
    for ( const TextLineInfo& line : _getLines( maxWidth ) ) {
        widest = std::max( widest, line.lineWidth );
    }
    return widest;
}

int32_t MultiFontText::width() const
{
    int32_t sum = 0;
    for ( const Text& text : _texts ) {
        sum += text.width();
    }
    return sum;
}

int32_t MultiFontText::height( const int32_t maxWidth ) const
{
    const std::vector<TextLineInfo> lines = _getLines( maxWidth );
    // The last line has the greatest offset, so one row height below it is the total: a row height
    // of 17 and a last offset of 34 give 51.
    return height() + ( lines.empty() ? 0 : lines.back().offsetY );
}

int32_t MultiFontText::height() const
{
    int32_t rowHeight = 0;
    for ( const Text& text : _texts ) {
        rowHeight = std::max( rowHeight, text.height() );
    }
    return rowHeight;
}

int32_t MultiFontText::rows( const int32_t maxWidth ) const
{
    return static_cast<int32_t>( _getLines( maxWidth ).size() );
}

Rect MultiFontText::area() const
{
    Rect area;
    for ( size_t i = 0; i < _texts.size(); ++i ) {
        const Rect part = _texts[i].area();
        if ( i == 0 ) {
            area = part;
            continue;
        }
        if ( part.y < area.y ) {
            // Moving the top up must not move the bottom. With y 4 and height 10, a part at y 2
            // makes the height 12, and the bottom stays at 14.
            area.height += area.y - part.y;
            area.y = part.y;
        }
        area.height = std::max( area.height, part.y + part.height - area.y );
        // The parts stand side by side, so the width grows by the part's full advance, its own
        // left offset included.
        area.width += part.x + part.width;
    }
    return area;
}

void MultiFontText::drawInRoi( const int32_t x, const int32_t y, const int32_t maxWidth, Image& output,
                               const Rect& roi ) const
{
    std::vector<size_t> partEnds;
    const std::vector<TextLineInfo> lines = _getLines( maxWidth, &partEnds );

    // A row shared by several parts is as wide as the last of its entries.
    const auto getRowWidth = [&lines]( const int32_t offsetY ) {
        int32_t rowWidth = 0;
        for ( const TextLineInfo& line : lines ) {
            if ( line.offsetY == offsetY ) {
                rowWidth = line.lineWidth;
            }
        }
        return rowWidth;
    };

    size_t lineIndex = 0;
    for ( size_t part = 0; part < _texts.size(); ++part ) {
        const Text& text = _texts[part];
        const TextLanguageScope languageScope( text.language() );
        // Character counts are relative to their own part, so the offset restarts here, while
        // lineIndex runs on through the shared list.
        int32_t start = 0;
        for ( ; lineIndex < partEnds[part]; ++lineIndex ) {
            const TextLineInfo& line = lines[lineIndex];
            if ( line.characterCount > 0 ) {
                const int32_t centring = maxWidth > 0 ? ( maxWidth - getRowWidth( line.offsetY ) ) / 2 : 0;
                renderText( text.data() + start, line.characterCount, x + line.offsetX + centring, y + line.offsetY,
                            output, roi, text.fontType() );
            }
            start += line.characterCount;
        }
    }
}

void MultiFontText::drawInRoi( const int32_t x, const int32_t y, Image& output, const Rect& roi ) const
{
    const int32_t rowHeight = height();
    int32_t penX = x;
    for ( const Text& text : _texts ) {
        const TextLanguageScope languageScope( text.language() );
        // Smaller parts sit in the middle of the row.
        penX = renderText( text.data(), text.size(), penX, y + ( rowHeight - text.height() ) / 2, output, roi,
                           text.fontType() );
    }
}

void MultiFontText::fitToOneRow( const int32_t maxWidth )
{
    if ( !ENGINE_CHECK( maxWidth > 0 ) ) {
        return;
    }

    int32_t remaining = maxWidth;
    for ( size_t i = 0; i < _texts.size(); ++i ) {
        Text& text = _texts[i];
        const TextLanguageScope languageScope( text.language() );

        int32_t textWidth = 0;
        for ( int32_t k = 0; k < text.size(); ++k ) {
            textWidth += getCharWidth( text.data()[k], text.fontType() );
        }

        // Only the last part may use the whole remaining width, since nothing after it can call
        // for an ellipsis.
        if ( i + 1 == _texts.size() && textWidth <= remaining ) {
            return;
        }
        const int32_t ellipsisWidth = getEllipsisWidth( text.fontType() );
        // With maxWidth 100 and an ellipsis of 9, a first part of 60 passes because 60 <= 91, and
        // leaves 40. A last part of 50 is then cut to the characters that fit in 31, plus "...".
        if ( textWidth <= remaining - ellipsisWidth ) {
            remaining -= textWidth;
            continue;
        }

        const int32_t count =
            getMaxCharacterCount( text.data(), text.size(), text.fontType(), remaining - ellipsisWidth );
        text._text.resize( static_cast<size_t>( count ) );
        text._text += ELLIPSIS;
        // Everything behind the cut goes, as the ellipsis stands for it. The erased range starts
        // after this part, so the reference to it stays valid up to here.
        _texts.erase( _texts.begin() + static_cast<std::ptrdiff_t>( i + 1 ), _texts.end() );
        return;
    }
}

std::string MultiFontText::text() const
{
    std::string all;
    for ( const Text& text : _texts ) {
        all += text.text();
    }
    return all;
}
} // namespace tarnwick
