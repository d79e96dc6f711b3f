#include "tarnwick/gui/ui_text_language.h"

#include <cstdint>

namespace tarnwick
{
TextLanguageScope::TextLanguageScope( const std::optional<SupportedLanguage>& /* language */ )
{
    // FIXME: hold a LanguageSwitcher for the language while it is set, once the language selection exists.
}

TextLanguageScope::~TextLanguageScope() = default;
} // namespace tarnwick
