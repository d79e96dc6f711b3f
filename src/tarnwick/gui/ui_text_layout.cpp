// Breaking a text into lines.
#include <cstdint>
#include <vector>

#include "tarnwick/gui/ui_text.h"

namespace tarnwick
{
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

    // Walks a text character by character and appends its lines, none wider than the maximum. The first line continues
    // the last line of the texts before it. A character that does not fit is read again at the start of the next line.
    class LineBreaker
    {
    public:
        LineBreaker( const Text& text, std::vector<TextLineInfo>& lines, const int32_t maxWidth,
                     const int32_t rowHeight )
            : _data( text.data() ), _size( text.size() ), _fontType( text.fontType() ),
              _keepTrailingSpaces( text.keepTrailingSpaces() ), _spaceWidth( getSpaceCharWidth( _fontType.size ) ),
              _maxWidth( maxWidth ), _rowHeight( rowHeight ), _lines( lines ),
              _firstLineX( lines.empty() ? 0 : lines.back().lineWidth )
        {
            _line.startX = _firstLineX;
            _line.y = lines.empty() ? 0 : lines.back().offsetY;
            _line.width = _firstLineX;
        }

        void run( const bool keepLastTrailingSpaces )
        {
            while ( _position < _size ) {
                _takeCharacter();
            }

            if ( !_keepTrailingSpaces && !keepLastTrailingSpaces ) {
                _line.width -= _spaceWidth * _line.trailing;
            }
            _lines.emplace_back( _line.startX, _line.y, _line.width, _line.count );
        }

    private:
        void _takeCharacter()
        {
            const uint8_t character = _data[_position];
            if ( character == LINE_BREAK ) {
                _endLineWithCharacter();
                return;
            }

            const int32_t charWidth = character == SPACE ? _spaceWidth : getCharWidth( character, _fontType );
            if ( _line.width + charWidth <= _maxWidth ) {
                _append( character, charWidth );
            } else if ( !_keepTrailingSpaces && character == SPACE ) {
                // The space ends the line and is not drawn.
                _endLineWithCharacter();
            } else {
                _wrapBefore( charWidth );
            }
        }

        // The character belongs to the line and ends it.
        void _endLineWithCharacter()
        {
            ++_line.count;
            _emitLine();
            ++_position;
        }

        void _append( const uint8_t character, const int32_t charWidth )
        {
            _line.width += charWidth;
            ++_line.count;
            if ( character == SPACE ) {
                ++_line.trailing;
                _line.wordLength = 0;
            } else {
                _line.trailing = 0;
                ++_line.wordLength;
            }
            ++_position;
        }

        // The character does not fit; the word it belongs to moves along with it when it can.
        void _wrapBefore( const int32_t charWidth )
        {
            if ( _line.count == _line.wordLength ) {
                _wrapSingleWordLine( charWidth );
            } else if ( _line.wordLength > 0 ) {
                _moveToNextLine( _line.wordLength );
            }
            _emitLine();
        }

        // The line holds one word only, which cannot move whole to a line of its own.
        void _wrapSingleWordLine( const int32_t charWidth )
        {
            const int32_t hyphen = _findFirstHyphenOnLine();
            if ( hyphen >= 0 ) {
                // The word breaks after its first hyphen; a hyphen at the end of the line moves nothing.
                _moveToNextLine( _position - 1 - hyphen );
            } else if ( _firstLineX > 0 && !_hasEmitted ) {
                // The word does not fit behind the text it follows: all of it starts the next line.
                _position -= _line.count;
                _line.count = 0;
                _line.width = _firstLineX;
            } else if ( _line.count == 0 && _line.startX == 0 ) {
                // A character wider than the whole line stays on a line of its own.
                _line.width += charWidth;
                ++_line.count;
                ++_position;
            }
            // Otherwise the word is broken where it stops fitting.
        }

        int32_t _findFirstHyphenOnLine() const
        {
            for ( int32_t k = _position - _line.count; k < _position; ++k ) {
                if ( _data[k] == HYPHEN ) {
                    return k;
                }
            }
            return -1;
        }

        // Takes the last characters of the line back so that they are read again on the next line.
        void _moveToNextLine( const int32_t characters )
        {
            for ( int32_t k = 0; k < characters; ++k ) {
                --_position;
                _line.width -= getCharWidth( _data[_position], _fontType );
            }
            _line.count -= characters;
        }

        void _emitLine()
        {
            if ( !_keepTrailingSpaces ) {
                _line.width -= _spaceWidth * _line.trailing;
            }
            _lines.emplace_back( _line.startX, _line.y, _line.width, _line.count );
            _line = LineState{ 0, _line.y + _rowHeight, 0, 0, 0, 0 };
            _hasEmitted = true;
        }

        const uint8_t* _data;
        const int32_t _size;
        const FontType& _fontType;
        const bool _keepTrailingSpaces;
        const int32_t _spaceWidth;
        const int32_t _maxWidth;
        const int32_t _rowHeight;
        std::vector<TextLineInfo>& _lines;
        const int32_t _firstLineX;

        LineState _line;
        int32_t _position{ 0 };
        bool _hasEmitted{ false };
    };
} // namespace

void getTextLineInfos( const Text& text, std::vector<TextLineInfo>& lines, const int32_t maxWidth,
                       const int32_t rowHeight, const bool keepLastTrailingSpaces )
{
    if ( maxWidth <= 0 ) {
        // Without a width limit the text is one line behind the texts before it.
        const int32_t x = lines.empty() ? 0 : lines.back().lineWidth;
        const int32_t y = lines.empty() ? 0 : lines.back().offsetY;
        const bool keep = text.keepTrailingSpaces() || keepLastTrailingSpaces;
        lines.emplace_back( x, y, x + getTextWidth( text.data(), text.size(), text.fontType(), keep ), text.size() );
        return;
    }

    LineBreaker( text, lines, maxWidth, rowHeight ).run( keepLastTrailingSpaces );
}
} // namespace tarnwick
