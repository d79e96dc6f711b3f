#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Translated interface texts from GNU MO message catalogues. A message id may start with a context ending in "|"
// ("hotkey|default left"): the context belongs to the id for the lookup and is cut off whenever the English text
// is shown. Without a current catalogue every lookup gives English. Main thread only.
namespace Translation
{
// The language of a catalogue; NONE for a name that is no catalogue language.
enum class LanguageType : int32_t
{
    NONE = 0,
    AFRIKAANS,
    ARABIC,
    BELARUSIAN,
    BULGARIAN,
    CATALAN,
    CZECH,
    DANISH,
    GERMAN,
    GREEK,
    SPANISH,
    ESTONIAN,
    BASQUE,
    FINNISH,
    FRENCH,
    GALICIAN,
    HEBREW,
    CROATIAN,
    HUNGARIAN,
    INDONESIAN,
    ITALIAN,
    LATIN,
    LITHUANIAN,
    LATVIAN,
    MACEDONIAN,
    NORWEGIAN,
    DUTCH,
    POLISH,
    PORTUGUESE,
    ROMANIAN,
    RUSSIAN,
    SLOVAK,
    SLOVENIAN,
    SERBIAN,
    SWEDISH,
    TURKISH,
    UKRAINIAN,
    VIETNAMESE
};

// The language of a code ("de") or lower-case English name ("german"), matched exactly; NONE otherwise.
LanguageType getLanguageType( const std::string& name );

// Loads the catalogue of the path for the language name on the first call for that name and makes it current
// when it is valid. A name is loaded at most once per run: later calls only switch to it (a failed name stays
// failed). False when the catalogue is not valid; the current catalogue is then unchanged.
[[nodiscard]] bool setLanguage( const std::string& name, const std::string& path );

// What switching to a language loaded before did.
enum class LanguageSwitch
{
    // The name was never loaded: nothing changes.
    NOT_LOADED,
    // Its catalogue is valid and now current.
    SWITCHED,
    // Its catalogue failed to load: the current one is unchanged.
    NOT_VALID
};

// Switches to a name loaded before.
[[nodiscard]] LanguageSwitch setLanguage( const std::string& name );

// Back to English.
void reset();

// The translation of the id, or the id without its context. The text lives as long as the catalogue (the whole
// run) or is a part of the argument.
const char* getText( const char* id );
std::string getText( const std::string& id );

// The translation of the singular id in the plural form for the count by the current language's rule. With no
// catalogue or no rule for the language: the English singular for 1 and the plural otherwise.
const char* getPluralText( const char* singular, const char* plural, uint64_t count );

// The current catalogue's language; NONE without a current catalogue.
LanguageType getCurrentLanguage();

// True when the current catalogue's charset is exactly the text.
bool isCurrentEncoding( const std::string& encoding );

// Lower-cases the text by the current language: German keeps its capitals, CP1250 and CP1251 catalogues
// lower-case their letters above 0x7F, all others only ASCII letters.
std::string stringLower( std::string text );

// Replaces every occurrence of the placeholder by the replacement, lower-cased by stringLower except the
// replacement's first word where the occurrence begins a sentence. A null or empty placeholder does nothing.
void replaceInText( std::string& text, const char* placeholder, const std::string& replacement );
} // namespace Translation
