#include "tarnwick/gui/ui_text_language.h"

#include "tarnwick/game/game_language.h"

namespace tarnwick
{
TextLanguageScope::TextLanguageScope( const std::optional<SupportedLanguage>& language )
{
    if ( language ) {
        _switcher = std::make_unique<LanguageSwitcher>( *language );
    }
}

TextLanguageScope::~TextLanguageScope() = default;
} // namespace tarnwick
