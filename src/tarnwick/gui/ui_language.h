#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarnwick/game/game_language.h"
#include "tarnwick/gui/ui_text.h"

namespace tarnwick
{
// A piece of a text in one language, with a font type of its own when the pieces differ in font.
struct LocalizedTextPart
{
    LocalizedTextPart( std::string text_, const std::optional<SupportedLanguage>& language_ )
        : text( std::move( text_ ) ), language( language_ )
    {}

    std::string text;
    std::optional<SupportedLanguage> language;
};

struct FontTypedTextPart : LocalizedTextPart
{
    FontTypedTextPart( std::string text_, const std::optional<SupportedLanguage>& language_, const FontType& font )
        : LocalizedTextPart( std::move( text_ ), language_ ), fontType( font )
    {}

    FontType fontType;
};

// Puts the inserted text in place of the placeholder. In one language: every occurrence, one part. In two: the
// first occurrence only, giving the text before it, the inserted text and the rest as three parts.
std::vector<LocalizedTextPart> splitTextByLanguage( std::string text, const std::optional<SupportedLanguage>& language,
                                                    const std::string& placeholder, const std::string& inserted,
                                                    const std::optional<SupportedLanguage>& insertedLanguage );

// No parts: none; one part: a Text; several: a MultiFontText of one Text per part, in order.
std::unique_ptr<TextBase> createMultiLanguageText( std::vector<LocalizedTextPart> parts, const FontType& fontType );
std::unique_ptr<TextBase> createMultiLanguageText( std::vector<FontTypedTextPart> parts );
} // namespace tarnwick
