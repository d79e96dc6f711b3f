// Breaking a text into lines.
#include <cstdint>
#include <vector>

#include "tarnwick/gui/ui_text.h"

namespace
{
constexpr uint8_t LINE_BREAK = 10;
constexpr uint8_t SPACE = 32;
constexpr uint8_t HYPHEN = '-';

// The line being filled while a text is walked.
struct LineState
{
    int32_t startX{ 0 };
    int32_t y{ 0 };
    int32_t width{ 0 };
    int32_t count{ 0 };
    // Characters of the word at the end of the line.
    int32_t wordLength{ 0 };
    // Spaces at the end of the line.
    int32_t trailing{ 0 };
};
} // namespace

namespace tarnwick
{
void getTextLineInfos( const Text& text, std::vector<TextLineInfo>& lines, const int32_t maxWidth,
                       const int32_t rowHeight, const bool keepLastTrailingSpaces )
{
    const uint8_t* data = text.data();
    const int32_t size = text.size();
    const FontType& fontType = text.fontType();
    const bool keep = text.keepTrailingSpaces();
    const int32_t spaceWidth = getSpaceCharWidth( fontType.size );

    // A text that follows another continues its last line.
    const int32_t x0 = lines.empty() ? 0 : lines.back().lineWidth;
    const int32_t y0 = lines.empty() ? 0 : lines.back().offsetY;

    if ( maxWidth <= 0 ) {
        lines.emplace_back( x0, y0, x0 + getTextWidth( data, size, fontType, keep || keepLastTrailingSpaces ), size );
        return;
    }

    LineState line;
    line.startX = x0;
    line.y = y0;
    line.width = x0;
    bool hasEmitted = false;

    const auto emit = [&]() {
        if ( !keep ) {
            line.width -= spaceWidth * line.trailing;
        }
        lines.emplace_back( line.startX, line.y, line.width, line.count );
        line = LineState{ 0, line.y + rowHeight, 0, 0, 0, 0 };
        hasEmitted = true;
    };

    // Takes the last characters of the line back so that they are read again on the next line.
    const auto moveToNextLine = [&]( int32_t& position, const int32_t characters ) {
        for ( int32_t k = 0; k < characters; ++k ) {
            --position;
            line.width -= getCharWidth( data[position], fontType );
        }
        line.count -= characters;
    };

    int32_t i = 0;
    while ( i < size ) {
        const uint8_t character = data[i];
        if ( character == LINE_BREAK ) {
            ++line.count;
            emit();
            ++i;
            continue;
        }

        const int32_t charWidth = character == SPACE ? spaceWidth : getCharWidth( character, fontType );
        if ( line.width + charWidth <= maxWidth ) {
            line.width += charWidth;
            ++line.count;
            if ( character == SPACE ) {
                ++line.trailing;
                line.wordLength = 0;
            } else {
                line.trailing = 0;
                ++line.wordLength;
            }
            ++i;
            continue;
        }

        if ( !keep && character == SPACE ) {
            // The space ends the line and is not drawn.
            ++line.count;
            emit();
            ++i;
            continue;
        }

        // The character goes to the next line, where it is read again.
        if ( line.count == line.wordLength ) {
            const int32_t lineStart = i - line.count;
            int32_t hyphen = -1;
            for ( int32_t k = lineStart; k < i; ++k ) {
                if ( data[k] == HYPHEN ) {
                    hyphen = k;
                    break;
                }
            }

            if ( hyphen >= 0 ) {
                // The word breaks after its first hyphen; a hyphen at the end of the line moves nothing.
                moveToNextLine( i, i - 1 - hyphen );
            } else if ( x0 > 0 && !hasEmitted ) {
                // The word does not fit behind the text it follows: all of it starts the next line.
                i -= line.count;
                line.count = 0;
                line.width = x0;
            } else if ( line.count == 0 && line.startX == 0 ) {
                // A character wider than the whole line stays on a line of its own.
                line.width += charWidth;
                ++line.count;
                ++i;
            }
            // Otherwise the word is broken where it stops fitting.
        } else if ( line.wordLength > 0 ) {
            moveToNextLine( i, line.wordLength );
        }

        emit();
    }

    if ( !keep && !keepLastTrailingSpaces ) {
        line.width -= spaceWidth * line.trailing;
    }
    lines.emplace_back( line.startX, line.y, line.width, line.count );
}
} // namespace tarnwick
