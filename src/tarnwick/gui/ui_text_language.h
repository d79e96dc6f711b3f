#pragma once

#include <cstdint>
#include <optional>

namespace tarnwick
{
enum class SupportedLanguage : uint8_t;

// Makes a text's own language the current one while the text is measured or drawn, and puts the previous one
// back at the end of the scope. Nothing changes for a text without a language.
class TextLanguageScope
{
public:
    explicit TextLanguageScope( const std::optional<SupportedLanguage>& language );
    TextLanguageScope( const TextLanguageScope& ) = delete;
    TextLanguageScope& operator=( const TextLanguageScope& ) = delete;
    ~TextLanguageScope();
};
} // namespace tarnwick
