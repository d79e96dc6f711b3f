/*
 * Keeps a text together with a cursor and works out what an input box shows: the visible
 * characters, the place of the cursor glyph and the position a click means. setText stores both
 * and calls updateCursorArea, which on a limited single line first has fitToOneRow choose a window
 * through RowWindow and then measures from the window's start to the cursor. width, drawInRoi and
 * getCursorPosition read that stored window, so they follow the last fit. Wrapped input takes its
 * lines from getTextLineInfos, computed anew on each call that needs them.
 */
#include "tarnwick/gui/ui_text_input.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/check.h"
#include "engine/image.h"
#include "tarnwick/gui/ui_text_language.h"

namespace
{
constexpr uint8_t CURSOR_CHARACTER = '|';
constexpr uint8_t QUESTION_MARK = '?';

const uint8_t ELLIPSIS[] = { '.', '.', '.' };
constexpr int32_t ELLIPSIS_LENGTH = 3;

// A line's first character and the line's index: the first line whose characters reach past the position,
// else the last line.
struct LinePosition
{
    size_t index{ 0 };
    int32_t start{ 0 };
};

LinePosition findLine( const std::vector<tarnwick::TextLineInfo>& lines, const int32_t position )
{
    LinePosition found;
    int32_t start = 0;
    for ( size_t i = 0; i < lines.size(); ++i ) {
        found = { i, start };
        if ( start + lines[i].characterCount > position ) {
            break;
        }
        start += lines[i].characterCount;
    }
    return found;
}
} // namespace

namespace tarnwick
{
TextInput::TextInput( const FontType& fontType, const int32_t maxWidth, const bool isMultiLine,
                      const std::optional<SupportedLanguage>& language )
    : Text( {}, fontType, language ), _maxWidth( maxWidth ), _isMultiLine( isMultiLine )
{
    // Without this the line breaker would take the spaces at the end of a wrapped line off its
    // width, while the cursor code still counts them as characters.
    _keepTrailingSpaces = true;
    updateCursorArea();
}

void TextInput::setText( std::string text, const int32_t cursorPosition )
{
    // The text goes in first because the clamp and the visible length below both read its new
    // size.
    _text = std::move( text );
    // A cursor outside the text would measure characters that do not exist.
    _cursorPositionInText = std::clamp( cursorPosition, 0, size() );
    // Without a width limit no fit follows, so the whole text counts as visible; a limited single
    // line overwrites this. The old window start stays, as the fit begins its search there.
    _visibleTextLength = size();
    updateCursorArea();
}

// A reversed or outside range measures 0 or only its part inside the text. No language scope is
// opened here, so the caller's must still be alive.
int32_t TextInput::_getWidth( int32_t first, int32_t last ) const
{
    first = std::clamp( first, 0, size() );
    last = std::clamp( last, first, size() );
    int32_t width = 0;
    for ( int32_t i = first; i < last; ++i ) {
        width += getCharWidth( data()[i], _fontType );
    }
    return width;
}

std::vector<TextLineInfo> TextInput::_getInputLines( const int32_t maxWidth ) const
{
    std::vector<TextLineInfo> lines;
    // The list starts empty, so the first line begins at 0, 0. At least one line comes back even
    // for an empty text, which lets callers use back().
    getTextLineInfos( *this, lines, maxWidth, getFontHeight( _fontType.size ), true );
    return lines;
}

namespace
{
    // The characters of a one-row text input that show: a window around the cursor, with an ellipsis on each side
    // where the text is cut off. The window shows four characters beyond the cursor where it can, and a short head or
    // tail that fits is shown instead of its ellipsis.
    class RowWindow
    {
    public:
        RowWindow( const uint8_t* data, const int32_t count, const FontType& fontType, const int32_t maxWidth )
            : _data( data ), _count( count ), _fontType( fontType ),
              _oneEllipsisRoom( maxWidth - getEllipsisWidth( fontType ) ),
              _twoEllipsesRoom( _oneEllipsisRoom - getEllipsisWidth( fontType ) )
        {}

        // The window that held the cursor before starts the search, so the text does not jump while the cursor moves.
        void fit( const int32_t cursor, const int32_t previousBegin )
        {
            // The first three steps place the window so that the cursor and its margin show; the
            // others spend the room left over. Each step relies on _width matching the window, and
            // _showShortHead does not update it, so it has to stay last.
            _startNearCursor( cursor, previousBegin );
            _cutToRoom();
            _slideRightToCursor( cursor );
            _extendLeft();
            _showShortTail();
            _showShortHead();
        }

        int32_t begin() const { return _begin; }
        int32_t length() const { return _length; }

    private:
        static constexpr int32_t CURSOR_MARGIN = 4;
        // Compared with "less than", so a tail has at most three characters, the same as a head,
        // whose limit is compared with "at most".
        static constexpr int32_t SHORT_TAIL = 4;
        static constexpr int32_t SHORT_HEAD = 3;

        int32_t _charWidth( const int32_t index ) const { return getCharWidth( _data[index], _fontType ); }

        int32_t _widthOf( int32_t first, int32_t last ) const
        {
            first = std::clamp( first, 0, _count );
            last = std::clamp( last, first, _count );
            int32_t width = 0;
            for ( int32_t i = first; i < last; ++i ) {
                width += _charWidth( i );
            }
            return width;
        }

        int32_t _end() const { return _begin + _length; }

        // Room beside one ellipsis when the window reaches the end, else beside two.
        int32_t _room() const { return _end() == _count ? _oneEllipsisRoom : _twoEllipsesRoom; }

        // Keep the window where it was unless the cursor moved left of it.
        void _startNearCursor( const int32_t cursor, const int32_t previousBegin )
        {
            // With a previous start of 10, cursor 20 keeps it at 10 and cursor 12 moves it to 8.
            // The cursor also bounds a start left over from a longer text.
            _begin = cursor > CURSOR_MARGIN ? std::min( cursor - CURSOR_MARGIN, previousBegin ) : 0;
            ENGINE_CHECK( _begin <= _count );
            _length = _count - _begin;
            _width = _widthOf( _begin, _count );
        }

        void _cutToRoom()
        {
            // The window still runs to the end of the text here, so only a left ellipsis can be
            // needed.
            if ( _width <= _oneEllipsisRoom ) {
                return;
            }
            // From here the right side is cut off, so a window that also starts inside the text
            // must leave room for both ellipses.
            const int32_t room = _begin > 0 ? _twoEllipsesRoom : _oneEllipsisRoom;
            _length = getMaxCharacterCount( _data + _begin, _count - _begin, _fontType, room );
            _width = _widthOf( _begin, _end() );
        }

        // Slide right until the margin after the cursor shows.
        void _slideRightToCursor( const int32_t cursor )
        {
            // With rooms of 85 and 70, characters 10 wide, 20 in the text and cursor 12, a window
            // of characters 0 to 7 grows and sheds on the left until it holds 9 to 15. Its end is
            // then 16, the cursor plus the margin. Each pass moves the end right, so the loop
            // finishes.
            while ( _end() < cursor + CURSOR_MARGIN && _end() < _count ) {
                _width += _charWidth( _end() );
                ++_length;
                // Asked again after each added character, because reaching the end of the text
                // removes the right ellipsis and enlarges the room.
                const int32_t room = _room();
                while ( _width > room && _length > 0 ) {
                    _width -= _charWidth( _begin );
                    ++_begin;
                    --_length;
                }
                // Dropping one wide character on the left can make room for several narrow ones on
                // the right.
                while ( _end() < _count && _width + _charWidth( _end() ) <= _twoEllipsesRoom ) {
                    _width += _charWidth( _end() );
                    ++_length;
                }
            }
        }

        void _extendLeft()
        {
            // Fills the row when the window is narrower than its room, for example after text was
            // deleted at the end. The end does not move, so the room stays the same throughout.
            while ( _begin > 0 && _width + _charWidth( _begin - 1 ) <= _room() ) {
                --_begin;
                ++_length;
                _width += _charWidth( _begin );
            }
        }

        void _showShortTail()
        {
            const int32_t end = _end();
            if ( end < _count && _count - end < SHORT_TAIL ) {
                const int32_t tailWidth = _widthOf( end, _count );
                // Showing the tail frees the right ellipsis, so only one is reserved. With a room
                // of 85 and a window of 70, a tail of 10 fits the remaining 15 and a tail of 20
                // does not.
                if ( tailWidth <= _oneEllipsisRoom - _width ) {
                    _length = _count - _begin;
                    _width += tailWidth;
                }
            }
        }

        void _showShortHead()
        {
            if ( _begin > 0 && _begin <= SHORT_HEAD && _widthOf( 0, _begin ) <= _oneEllipsisRoom - _width ) {
                _begin = 0;
                // The left ellipsis is gone, so the row is filled again from the first character.
                _length = getMaxCharacterCount( _data, _count, _fontType, _oneEllipsisRoom );
            }
        }

        const uint8_t* _data;
        const int32_t _count;
        const FontType& _fontType;
        const int32_t _oneEllipsisRoom;
        const int32_t _twoEllipsesRoom;

        int32_t _begin{ 0 };
        int32_t _length{ 0 };
        int32_t _width{ 0 };
    };
} // namespace

void TextInput::fitToOneRow( const int32_t maxWidth )
{
    if ( maxWidth <= 0 || _text.empty() ) {
        _visibleTextBeginPos = 0;
        _visibleTextLength = 0;
        return;
    }
    const TextLanguageScope languageScope( _language );

    // A text that fits whole also resets the window, so an earlier scroll position does not
    // linger.
    if ( _getWidth( 0, size() ) < maxWidth ) {
        _visibleTextBeginPos = 0;
        _visibleTextLength = size();
        return;
    }

    RowWindow window( data(), size(), _fontType, maxWidth );
    // The stored start is passed in before it is overwritten, which keeps the window steady
    // between calls.
    window.fit( _cursorPositionInText, _visibleTextBeginPos );
    _visibleTextBeginPos = window.begin();
    _visibleTextLength = window.length();

    ENGINE_CHECK( _cursorPositionInText >= _visibleTextBeginPos );
}

int32_t TextInput::width() const
{
    if ( _isWrapped() ) {
        return Text::width( _maxWidth );
    }
    const TextLanguageScope languageScope( _language );

    // The stored window is clamped to the current text so that no character past its end is read.
    const int32_t begin = std::clamp( _visibleTextBeginPos, 0, size() );
    const int32_t length = std::clamp( _visibleTextLength, 0, size() - begin );
    int32_t width = getTextWidth( data() + begin, length, _fontType, _keepTrailingSpaces );
    // For 20 characters and a window of 7 starting at 9, both ends are hidden: characters 10 wide
    // and ellipses of 15 give 70 + 30 = 100.
    const int32_t hiddenEnds = ( begin > 0 ? 1 : 0 ) + ( begin + length < size() ? 1 : 0 );
    width += hiddenEnds * getEllipsisWidth( _fontType );
    return width;
}

void TextInput::drawInRoi( const int32_t x, const int32_t y, Image& output, const Rect& roi ) const
{
    // Wrapped input passes the length test too, since setText sets the visible length for it.
    if ( output.empty() || _text.empty() || _visibleTextLength == 0 ) {
        return;
    }
    if ( _isWrapped() ) {
        Text::drawInRoi( x, y, _maxWidth, output, roi );
        return;
    }
    const TextLanguageScope languageScope( _language );

    const int32_t begin = std::clamp( _visibleTextBeginPos, 0, size() );
    const int32_t length = std::clamp( _visibleTextLength, 0, size() - begin );
    int32_t penX = x;
    if ( begin > 0 ) {
        // renderText returns where the next piece starts, so the pieces must be drawn from left to
        // right.
        penX = renderText( ELLIPSIS, ELLIPSIS_LENGTH, penX, y, output, roi, _fontType );
    }
    penX = renderText( data() + begin, length, penX, y, output, roi, _fontType );
    if ( begin + length < size() ) {
        renderText( ELLIPSIS, ELLIPSIS_LENGTH, penX, y, output, roi, _fontType );
    }
}

void TextInput::updateCursorArea()
{
    // The window must be chosen first, as the single-line branch below measures from its start.
    if ( !_isMultiLine && _maxWidth > 0 ) {
        fitToOneRow( _maxWidth );
    }
    const TextLanguageScope languageScope( _language );

    // A font without the bar glyph uses a question mark instead.
    const uint8_t cursorCode = getMaxCharCode( _fontType.size ) < CURSOR_CHARACTER ? QUESTION_MARK : CURSOR_CHARACTER;
    const Sprite& charSprite = getCharSprite( cursorCode, _fontType );
    ENGINE_CHECK( !charSprite.empty() );
    // Half the glyph's width to the left centres it on the gap between two characters. The code
    // below only adds to this offset.
    _cursorArea = { charSprite.x() - charSprite.width() / 2, charSprite.y() - 1, charSprite.width(),
                    charSprite.height() };

    if ( _text.empty() ) {
        // Wrapped lines are centred, so the cursor of an empty text stands in the middle.
        if ( _isWrapped() ) {
            _cursorArea.x += _maxWidth / 2;
        }
        return;
    }

    int32_t lineStart = 0;
    if ( _isWrapped() ) {
        const std::vector<TextLineInfo> lines = _getInputLines( _maxWidth );
        const int32_t rowHeight = getFontHeight( _fontType.size );
        if ( _cursorPositionInText == size() ) {
            _cursorArea.y += rowHeight * static_cast<int32_t>( lines.size() - 1 );
            // The left edge of the centred line plus its width: for a line of 40 in 100 that is 30
            // + 40, the same as 140 / 2.
            _cursorArea.x += ( lines.back().lineWidth + _maxWidth ) / 2;
            return;
        }
        const LinePosition line = findLine( lines, _cursorPositionInText );
        _cursorArea.x += ( _maxWidth - lines[line.index].lineWidth ) / 2;
        _cursorArea.y += rowHeight * static_cast<int32_t>( line.index );
        lineStart = line.start;
    } else {
        lineStart = _visibleTextBeginPos;
        if ( lineStart > 0 ) {
            _cursorArea.x += getEllipsisWidth( _fontType );
        }
    }

    if ( lineStart < _cursorPositionInText ) {
        // With a window starting at 9, cursor 12, characters 10 wide and an ellipsis of 15, the
        // cursor moves right by 15 + 30 = 45.
        _cursorArea.x += _getWidth( lineStart, _cursorPositionInText );
    }
}

int32_t TextInput::getCursorPosition( const int32_t pointerX, const Rect& area, const bool isCentred ) const
{
    if ( _text.empty() ) {
        return 0;
    }
    const TextLanguageScope languageScope( _language );

    int32_t start = area.x;
    if ( isCentred ) {
        // The visible width includes the ellipses, so the start matches the text as drawn centred.
        start += ( area.width - width() ) / 2;
    }
    if ( _visibleTextBeginPos > 0 ) {
        start += getEllipsisWidth( _fontType );
    }
    // A click on the left ellipsis or before it gives the first visible character.
    if ( pointerX <= start ) {
        return _visibleTextBeginPos;
    }

    const int32_t end = std::min( _visibleTextBeginPos + _visibleTextLength, size() );
    int32_t sum = 0;
    for ( int32_t i = _visibleTextBeginPos; i < end; ++i ) {
        const int32_t charWidth = getCharWidth( data()[i], _fontType );
        // The nearer side of a character wins: with characters 10 wide, a click 5 pixels in gives
        // position 0 and one 6 pixels in gives 1.
        if ( start + sum + charWidth / 2 >= pointerX ) {
            return i;
        }
        sum += charWidth;
    }
    return end;
}

int32_t TextInput::getCursorPositionInArea( const Point& point, const Rect& area ) const
{
    if ( _text.empty() || area.width <= 0 || area.height <= 0 ) {
        return 0;
    }
    const TextLanguageScope languageScope( _language );

    const int32_t rowHeight = getFontHeight( _fontType.size );
    // A click above the area counts as the first row; with rows 20 high, 45 pixels down is row 2.
    const int32_t row = rowHeight > 0 ? std::max( 0, ( point.y - area.y ) / rowHeight ) : 0;
    const std::vector<TextLineInfo> lines = _getInputLines( _maxWidth );
    if ( static_cast<size_t>( row ) >= lines.size() ) {
        return size() - 1;
    }

    int32_t start = 0;
    for ( int32_t i = 0; i < row; ++i ) {
        // The counts include the line breaks and spaces that end lines, so their sum is an index
        // into the text.
        start += lines[static_cast<size_t>( i )].characterCount;
    }
    const TextLineInfo& line = lines[static_cast<size_t>( row )];
    // Undoes the centring that updateCursorArea applies, leaving the distance from the line's left
    // edge.
    const int32_t x = point.x - ( _maxWidth - line.lineWidth ) / 2 - area.x;
    if ( x <= 0 ) {
        return start;
    }
    if ( x > line.lineWidth ) {
        return start + line.characterCount;
    }

    int32_t sum = 0;
    for ( int32_t i = start; i < size() - 1; ++i ) {
        const int32_t charWidth = getCharWidth( data()[i], _fontType );
        if ( sum + charWidth / 2 >= x ) {
            return i;
        }
        sum += charWidth;
    }
    return size() - 1;
}

int32_t TextInput::getCursorPositionOnNearbyRow( const int32_t position, const int32_t maxWidth, const bool isUp ) const
{
    const TextLanguageScope languageScope( _language );

    const std::vector<TextLineInfo> lines = _getInputLines( maxWidth );
    const LinePosition line = findLine( lines, position );
    // findLine gives the last line for a position past the text, so moving down from there also
    // changes nothing.
    if ( ( isUp && line.index == 0 ) || ( !isUp && line.index + 1 >= lines.size() ) ) {
        return position;
    }

    const TextLineInfo& current = lines[line.index];
    const int32_t cursorX = ( maxWidth - current.lineWidth ) / 2 + _getWidth( line.start, position );

    const size_t targetIndex = isUp ? line.index - 1 : line.index + 1;
    const TextLineInfo& target = lines[targetIndex];
    // Lines follow each other without gaps, so one line's count leads to the start of its
    // neighbour.
    const int32_t targetStart = isUp ? line.start - target.characterCount : line.start + current.characterCount;
    const int32_t offset = ( maxWidth - target.lineWidth ) / 2;

    // The nearest place on the target line; the leftmost on a tie.
    int32_t best = targetStart;
    // In a width of 100, a cursor 20 into a line of 40 stands at 50. A target line of 60 starts at
    // 20, so with characters 10 wide its third gap is the exact match.
    int32_t bestDistance = std::abs( offset - cursorX );
    for ( int32_t i = targetStart + 1; i <= targetStart + target.characterCount; ++i ) {
        const int32_t distance = std::abs( offset + _getWidth( targetStart, i ) - cursorX );
        if ( distance < bestDistance ) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}
} // namespace tarnwick
