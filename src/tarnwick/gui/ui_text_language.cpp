/*
 * Builds the switcher in place only if a language is given.
 */
#include "tarnwick/gui/ui_text_language.h"

namespace tarnwick
{
TextLanguageScope::TextLanguageScope( const std::optional<SupportedLanguage>& language )
{
    if ( language ) {
        _switcher.emplace( *language );
    }
}
} // namespace tarnwick
