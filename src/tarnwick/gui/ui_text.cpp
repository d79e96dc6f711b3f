/*
 * Measures, wraps, shortens and draws a text held in a single font. The wrapped operations ask
 * _getLines for a fresh layout on every call, and nothing is cached, so a shortened text needs no
 * further update. Public methods that measure or draw glyphs return early on an empty text and
 * then open the language scope, which has to be in place before the private helpers run. Drawing
 * and character widths come from the free functions that MultiFontText uses as well.
 */
#include "tarnwick/gui/ui_text.h"

#include <algorithm>
#include <utility>

#include "engine/check.h"
#include "engine/image.h"
#include "tarnwick/gui/ui_text_language.h"

namespace
{
constexpr uint8_t LINE_BREAK = 10;
constexpr uint8_t SPACE = 32;
constexpr uint8_t QUESTION_MARK = 63;

// Has to match the string that getEllipsisWidth measures, or fitToOneRow would reserve the wrong
// room.
const char* const ELLIPSIS = "...";
} // namespace

namespace tarnwick
{
Text::Text( std::string text, const FontType& fontType ) : _text( std::move( text ) ), _fontType( fontType ) {}

Text::Text( std::string text, const FontType& fontType, const std::optional<SupportedLanguage>& language )
    : TextBase( language ), _text( std::move( text ) ), _fontType( fontType )
{}

std::vector<TextLineInfo> Text::_getLines( const int32_t maxWidth ) const
{
    std::vector<TextLineInfo> lines;
    // The list starts out empty, so the text begins on a line of its own instead of continuing an
    // earlier one.
    getTextLineInfos( *this, lines, maxWidth, getFontHeight( _fontType.size ), false );
    return lines;
}

int32_t Text::_getWidestWordWidth() const
{
    const int32_t spaceWidth = getSpaceCharWidth( _fontType.size );
    int32_t widest = 0;
    int32_t word = 0;
    for ( const char value : _text ) {
        const uint8_t character = static_cast<uint8_t>( value );
        if ( character == SPACE || character == LINE_BREAK ) {
            // A space with no word before it counts as a word of its own.
            widest = std::max( widest, ( word == 0 && character == SPACE ) ? spaceWidth : word );
            word = 0;
        } else {
            word += getCharWidth( character, _fontType );
        }
    }
    widest = std::max( widest, word );
    // At least 1, so the search in width never starts from a width of 0, which would mean no
    // wrapping at all.
    return std::max( widest, 1 );
}

int32_t Text::width( const int32_t maxWidth ) const
{
    if ( _text.empty() ) {
        return 0;
    }
    const TextLanguageScope languageScope( _language );

    const std::vector<TextLineInfo> lines = _getLines( maxWidth );
    // A single line is already as narrow as it can be. This also covers a maxWidth of 0 or less,
    // so the search below works with a positive one.
    if ( lines.size() == 1 ) {
        return lines.front().lineWidth;
    }

    if ( _isBalanced ) {
        // The narrowest width that keeps the number of lines.
        int32_t low = _getWidestWordWidth();
        int32_t high = maxWidth;
        // high is always a width that needs no more lines than maxWidth does, and low rises to
        // widths that need more. From 40 and 100 the first try is 70: if it takes an extra line,
        // the search goes on between 70 and 100, otherwise between 40 and 70. When the widest word
        // is not narrower than maxWidth, the loop is skipped and maxWidth is returned.
        while ( low + 1 < high ) {
            const int32_t middle = ( low + high ) / 2;
            if ( _getLines( middle ).size() > lines.size() ) {
                low = middle;
            } else {
                high = middle;
            }
        }
        return high;
    }

    int32_t widest = 0;
    for ( const TextLineInfo& line : lines ) {
        widest = std::max( widest, line.lineWidth );
    }
    return widest;
}

int32_t Text::width() const
{
    if ( _text.empty() ) {
        return 0;
    }
    const TextLanguageScope languageScope( _language );
    return getTextWidth( data(), size(), _fontType, _keepTrailingSpaces );
}

int32_t Text::height( const int32_t maxWidth ) const
{
    if ( _text.empty() ) {
        return 0;
    }
    const TextLanguageScope languageScope( _language );
    // back() needs at least one line, which is why the empty text has left above.
    return getFontHeight( _fontType.size ) + _getLines( maxWidth ).back().offsetY;
}

int32_t Text::height() const
{
    if ( _text.empty() ) {
        return 0;
    }
    return getFontHeight( _fontType.size );
}

int32_t Text::rows( const int32_t maxWidth ) const
{
    if ( _text.empty() ) {
        return 0;
    }
    const TextLanguageScope languageScope( _language );
    return static_cast<int32_t>( _getLines( maxWidth ).size() );
}

Rect Text::area() const
{
    if ( _text.empty() ) {
        return {};
    }
    const TextLanguageScope languageScope( _language );

    const int32_t maxCharCode = getMaxCharCode( _fontType.size );
    Rect area;
    for ( size_t i = 0; i < _text.size(); ++i ) {
        uint8_t character = static_cast<uint8_t>( _text[i] );
        if ( character <= SPACE || character > maxCharCode ) {
            character = QUESTION_MARK;
        }
        const Sprite& glyph = getCharSprite( character, _fontType );
        if ( i == 0 ) {
            area = { glyph.x(), glyph.y(), glyph.width(), glyph.height() };
            continue;
        }
        if ( glyph.y() < area.y ) {
            // Raising the top lengthens the rectangle by the same amount, so the bottom edge stays
            // put before the next step compares it.
            area.height += area.y - glyph.y();
            area.y = glyph.y();
        }
        area.height = std::max( area.height, glyph.y() + glyph.height() - area.y );
        area.width += glyph.x() + glyph.width();
    }
    return area;
}

void Text::drawInRoi( const int32_t x, const int32_t y, const int32_t maxWidth, Image& output, const Rect& roi ) const
{
    // Without a width there is nothing to centre in, so the single-line overload takes over, with
    // its own empty test and language scope.
    if ( maxWidth <= 0 ) {
        drawInRoi( x, y, output, roi );
        return;
    }
    if ( _text.empty() ) {
        return;
    }
    const TextLanguageScope languageScope( _language );

    int32_t start = 0;
    for ( const TextLineInfo& line : _getLines( maxWidth ) ) {
        if ( line.characterCount > 0 ) {
            // Each line is centred in maxWidth.
            renderText( data() + start, line.characterCount, x + line.offsetX + ( maxWidth - line.lineWidth ) / 2,
                        y + line.offsetY, output, roi, _fontType );
        }
        // Line infos hold only counts, so this sum is what finds the first byte of the next line.
        // The count includes characters dropped at the break; leaving them out would shift all
        // later lines.
        start += line.characterCount;
    }
}

void Text::drawInRoi( const int32_t x, const int32_t y, Image& output, const Rect& roi ) const
{
    if ( _text.empty() ) {
        return;
    }
    const TextLanguageScope languageScope( _language );
    renderText( data(), size(), x, y, output, roi, _fontType );
}

void Text::fitToOneRow( const int32_t maxWidth )
{
    if ( !ENGINE_CHECK( maxWidth > 0 ) || _text.empty() ) {
        return;
    }
    // Needed although width() opens a scope too: that one ends with the call, and the ellipsis and
    // the character count are measured after it.
    const TextLanguageScope languageScope( _language );

    if ( width() > maxWidth ) {
        // The ellipsis is paid for first: with maxWidth 50 and an ellipsis of 9, the kept
        // characters may take 41. When nothing is left for them the count is 0 and the text
        // becomes just "...".
        const int32_t count =
            getMaxCharacterCount( data(), size(), _fontType, maxWidth - getEllipsisWidth( _fontType ) );
        _text.resize( static_cast<size_t>( count ) );
        _text += ELLIPSIS;
    }
}
} // namespace tarnwick
