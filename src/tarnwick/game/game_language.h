#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick
{
// The interface languages the game offers. The setting "lang" names one by its code or English name.
enum class SupportedLanguage : uint8_t
{
    ENGLISH = 0,
    FRENCH,
    POLISH,
    GERMAN,
    RUSSIAN,
    ITALIAN,
    CZECH,
    SPANISH,
    BELARUSIAN,
    BULGARIAN,
    DANISH,
    DUTCH,
    GREEK,
    HUNGARIAN,
    NORWEGIAN,
    PORTUGUESE,
    ROMANIAN,
    SLOVAK,
    SWEDISH,
    TURKISH,
    UKRAINIAN,
    VIETNAMESE
};

// The language's code ("pl"); empty for English.
const char* getLanguageAbbreviation( SupportedLanguage language );
// The language's English name ("Polish") in the current catalogue's language.
const char* getLanguageName( SupportedLanguage language );
// The language of a code or English name, any letter case; English for an empty or unknown text.
SupportedLanguage getLanguageFromAbbreviation( const std::string& text );
// The language that the setting "lang" names.
SupportedLanguage getCurrentLanguage();
// The code-page group (1 to 8) of the language's texts.
int getCodePage( SupportedLanguage language );
// The language of the game's own resources: English.
SupportedLanguage getResourceLanguage();

// The languages to offer in a language choice: English, then the resource language, then the others grouped by
// code page. Rewrites the setting "lang" with the code of the language it names.
std::vector<SupportedLanguage> getSupportedLanguages();

// The catalogue files of the language, "lang/<code>.mo" in the data directories, in data-directory order; the
// last one is the one loaded. Empty for English, which needs none.
std::vector<std::string> findLanguageCatalogues( SupportedLanguage language );

// Makes the catalogue of the language that the setting "lang" names current: "lang/<code>.mo", the last one found
// in the data directories. English loads nothing. Without such a file (one ERROR line names the file and the
// folders searched) or with a damaged one, the texts stay English. True when a catalogue is current.
[[nodiscard]] bool loadLanguageCatalogue();

// Sets the setting "lang" to a language for its lifetime and then puts the old text back unchanged.
class LanguageSwitcher
{
public:
    explicit LanguageSwitcher( SupportedLanguage language );
    LanguageSwitcher( const LanguageSwitcher& ) = delete;
    LanguageSwitcher& operator=( const LanguageSwitcher& ) = delete;
    ~LanguageSwitcher();

private:
    std::string _previousLanguage;
};
} // namespace tarnwick
