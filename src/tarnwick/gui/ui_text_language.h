#pragma once

#include <cstdint>
#include <optional>

#include "tarnwick/game/game_language.h"

namespace tarnwick
{
// Makes a text's own language the current one while the text is measured or drawn, and puts the previous setting
// back at the end of the scope. Nothing changes for a text without a language.
class TextLanguageScope
{
public:
    explicit TextLanguageScope( const std::optional<SupportedLanguage>& language );
    TextLanguageScope( const TextLanguageScope& ) = delete;
    TextLanguageScope& operator=( const TextLanguageScope& ) = delete;

private:
    std::optional<LanguageSwitcher> _switcher;
};
} // namespace tarnwick
