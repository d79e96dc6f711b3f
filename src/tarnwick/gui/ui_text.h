#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "tarnwick/game/asset_ids.h"

class Image;
class Sprite;

namespace tarnwick
{
// The interface languages; the full list lives with the language selection.
enum class SupportedLanguage : uint8_t;

enum class FontSize : uint8_t
{
    SMALL = 0,
    NORMAL = 1,
    LARGE = 2,
    BUTTON_RELEASED = 3,
    BUTTON_PRESSED = 4
};

struct FontType
{
    FontType() = default;
    FontType( FontSize size_, uint8_t variant_ ) : size( size_ ), variant( variant_ ) {}

    bool operator==( const FontType& other ) const { return size == other.size && variant == other.variant; }
    bool operator!=( const FontType& other ) const { return !( *this == other ); }

    FontSize size{ FontSize::NORMAL };
    uint8_t variant{ 0 };
};

// Metrics of a font size; 0 for a size outside the enumeration (a failed consistency check).
int32_t getFontHeight( FontSize size );
int32_t getSpaceCharWidth( FontSize size );
int32_t getMaxCharCode( FontSize size );

// The font asset that draws the font type; ImageId::NONE (and a failed consistency check) for a combination the
// game has no font for.
ImageId getFontImageId( const FontType& fontType );

// The glyph of the code: x is its distance from the pen, y from the top of the row, and the pen moves on by
// x + width. Codes 32 and below and invalid font types give the empty sprite, and so does a missing font.
const Sprite& getCharSprite( uint8_t character, const FontType& fontType );

// Space: the space width; line break: 0; other codes the advance of their glyph, or of "?" for codes the font
// size cannot draw.
int32_t getCharWidth( uint8_t character, const FontType& fontType );

// Width of the characters on one line. Without keepTrailingSpaces, spaces count only when a visible character
// follows them.
int32_t getTextWidth( const uint8_t* text, int32_t count, const FontType& fontType, bool keepTrailingSpaces );

// How many leading characters fit in maxWidth; 0 when maxWidth is 0 or less.
int32_t getMaxCharacterCount( const uint8_t* text, int32_t count, const FontType& fontType, int32_t maxWidth );

// Width of "..." in the font size, measured once per size and kept for the run.
int32_t getEllipsisWidth( const FontType& fontType );

// Draws the characters on one line with the pen starting at x, the row's top at y, limited to roi (alpha
// blending). Gives the pen's x after the last character.
int32_t renderText( const uint8_t* text, int32_t count, int32_t x, int32_t y, Image& output, const Rect& roi,
                    const FontType& fontType );

// One laid-out line, relative to the text's origin.
struct TextLineInfo
{
    TextLineInfo() = default;
    TextLineInfo( int32_t offsetX_, int32_t offsetY_, int32_t lineWidth_, int32_t characterCount_ )
        : offsetX( offsetX_ ), offsetY( offsetY_ ), lineWidth( lineWidth_ ), characterCount( characterCount_ )
    {}

    bool operator==( const TextLineInfo& other ) const
    {
        return offsetX == other.offsetX && offsetY == other.offsetY && lineWidth == other.lineWidth &&
               characterCount == other.characterCount;
    }

    int32_t offsetX{ 0 };
    int32_t offsetY{ 0 };
    // Where the line ends: offsetX plus the widths of its characters.
    int32_t lineWidth{ 0 };
    // Characters of the text on the line, a closing line break or a space dropped at the break included.
    int32_t characterCount{ 0 };
};

class Text;

// Appends the lines of the text wrapped at maxWidth (one line when maxWidth is 0 or less). When the list is not
// empty the text continues its last line.
void getTextLineInfos( const Text& text, std::vector<TextLineInfo>& lines, int32_t maxWidth, int32_t rowHeight,
                       bool keepLastTrailingSpaces );

class TextBase
{
public:
    TextBase() = default;
    explicit TextBase( const std::optional<SupportedLanguage>& language ) : _language( language ) {}
    virtual ~TextBase() = default;

    // Width of the text wrapped at maxWidth: the narrowest width that keeps the number of lines while balanced.
    virtual int32_t width( int32_t maxWidth ) const = 0;
    // Width of the text on one line.
    virtual int32_t width() const = 0;
    virtual int32_t height( int32_t maxWidth ) const = 0;
    // The row height.
    virtual int32_t height() const = 0;
    virtual int32_t rows( int32_t maxWidth ) const = 0;
    // Bounding rectangle of the glyphs on one line, relative to the pen's start.
    virtual Rect area() const = 0;

    // Draws the text wrapped at maxWidth, each line centred in it, limited to roi.
    virtual void drawInRoi( int32_t x, int32_t y, int32_t maxWidth, Image& output, const Rect& roi ) const = 0;
    // Draws the text on one line, limited to roi.
    virtual void drawInRoi( int32_t x, int32_t y, Image& output, const Rect& roi ) const = 0;

    virtual bool empty() const = 0;
    // Shortens the text with "..." until it fits in maxWidth.
    virtual void fitToOneRow( int32_t maxWidth ) = 0;
    virtual std::string text() const = 0;

    const std::optional<SupportedLanguage>& language() const { return _language; }

    void setBalanced( bool isBalanced ) { _isBalanced = isBalanced; }
    bool isBalanced() const { return _isBalanced; }

protected:
    std::optional<SupportedLanguage> _language;
    bool _isBalanced{ true };
};

// A text in one font.
class Text : public TextBase
{
public:
    Text( std::string text, const FontType& fontType );
    Text( std::string text, const FontType& fontType, const std::optional<SupportedLanguage>& language );

    int32_t width( int32_t maxWidth ) const override;
    int32_t width() const override;
    int32_t height( int32_t maxWidth ) const override;
    int32_t height() const override;
    int32_t rows( int32_t maxWidth ) const override;
    Rect area() const override;

    void drawInRoi( int32_t x, int32_t y, int32_t maxWidth, Image& output, const Rect& roi ) const override;
    void drawInRoi( int32_t x, int32_t y, Image& output, const Rect& roi ) const override;

    bool empty() const override { return _text.empty(); }
    void fitToOneRow( int32_t maxWidth ) override;
    std::string text() const override { return _text; }

    const FontType& fontType() const { return _fontType; }
    bool keepTrailingSpaces() const { return _keepTrailingSpaces; }

    // The bytes of the text.
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>( _text.data() ); }
    int32_t size() const { return static_cast<int32_t>( _text.size() ); }

protected:
    // Shortens the parts' texts.
    friend class MultiFontText;

    // The lines at maxWidth with the row height of the font and no trailing spaces kept on the last line.
    std::vector<TextLineInfo> _getLines( int32_t maxWidth ) const;
    // The greatest width of a word (at least 1).
    int32_t _getWidestWordWidth() const;

    std::string _text;
    FontType _fontType;
    bool _keepTrailingSpaces{ false };
};

// Texts in several fonts laid out one after another.
class MultiFontText : public TextBase
{
public:
    MultiFontText() = default;

    // Appends the part unless its text is empty.
    void add( Text text );

    int32_t width( int32_t maxWidth ) const override;
    int32_t width() const override;
    int32_t height( int32_t maxWidth ) const override;
    int32_t height() const override;
    int32_t rows( int32_t maxWidth ) const override;
    Rect area() const override;

    void drawInRoi( int32_t x, int32_t y, int32_t maxWidth, Image& output, const Rect& roi ) const override;
    void drawInRoi( int32_t x, int32_t y, Image& output, const Rect& roi ) const override;

    bool empty() const override { return _texts.empty(); }
    void fitToOneRow( int32_t maxWidth ) override;
    std::string text() const override;

    const std::vector<Text>& parts() const { return _texts; }

private:
    // The parts laid out in order into one list; partEnds[i] is the number of lines once part i is laid out.
    std::vector<TextLineInfo> _getLines( int32_t maxWidth, std::vector<size_t>* partEnds = nullptr ) const;

    std::vector<Text> _texts;
};
} // namespace tarnwick
