#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "tarnwick/gui/ui_text.h"

namespace tarnwick
{
// A text with a cursor, as an input box shows it. On one line it shows a window of the text around the cursor,
// with "..." where text is hidden; on several lines it wraps and centres like a Text. Trailing spaces count.
class TextInput : public Text
{
public:
    // maxWidth of 0 or less: no limit.
    TextInput( const FontType& fontType, int32_t maxWidth, bool isMultiLine,
               const std::optional<SupportedLanguage>& language = std::nullopt );

    // The cursor is kept between 0 and the text's length.
    void setText( std::string text, int32_t cursorPosition );

    // Where the cursor glyph goes, relative to the text's origin.
    const Rect& cursorArea() const { return _cursorArea; }
    // Recomputes the one-line window and the cursor area.
    void updateCursorArea();

    // The cursor position for a click at pointerX on one line drawn in the area.
    int32_t getCursorPosition( int32_t pointerX, const Rect& area, bool isCentred ) const;
    // The cursor position for a click on the wrapped text drawn in the area.
    int32_t getCursorPositionInArea( const Point& point, const Rect& area ) const;
    // The cursor position one line up or down; the same position when there is no such line.
    int32_t getCursorPositionOnNearbyRow( int32_t position, int32_t maxWidth, bool isUp ) const;

    using Text::width;
    // The visible characters plus one "..." for each end where text is hidden.
    int32_t width() const override;

    using Text::drawInRoi;
    // The visible window with its ellipses; the wrapped text when multi-line.
    void drawInRoi( int32_t x, int32_t y, Image& output, const Rect& roi ) const override;

    // Chooses the window of characters shown on one line around the cursor.
    void fitToOneRow( int32_t maxWidth ) override;

    int32_t cursorPosition() const { return _cursorPositionInText; }
    int32_t visibleTextBeginPos() const { return _visibleTextBeginPos; }
    int32_t visibleTextLength() const { return _visibleTextLength; }

private:
    // Sum of the character widths of the characters first to last - 1.
    int32_t _getWidth( int32_t first, int32_t last ) const;
    std::vector<TextLineInfo> _getInputLines( int32_t maxWidth ) const;
    bool _isWrapped() const { return _isMultiLine && _maxWidth > 0; }

    Rect _cursorArea;
    int32_t _cursorPositionInText{ 0 };
    int32_t _visibleTextBeginPos{ 0 };
    int32_t _visibleTextLength{ 0 };
    int32_t _maxWidth{ 0 };
    bool _isMultiLine{ false };
};
} // namespace tarnwick
