/*
 * Keeps the loaded message catalogues by language name and answers text requests from the current
 * one. The setLanguage functions fill the table or move the current pointer, the two pieces of
 * state shared here. getText and getPluralText then go through lookUp, which falls back to the
 * English id with its context cut off; for plurals the catalogue's language first selects the form
 * index. replaceInText puts words into a finished sentence and fits their capitals to it with
 * stringLower, which follows the current language and charset.
 */
#include "engine/translations.h"

#include <array>
#include <cstring>
#include <map>
#include <unordered_map>

#include "engine/check.h"
#include "engine/mo_file.h"
#include "engine/tools.h"

namespace
{
using Translation::LanguageType;

// Every catalogue loaded in this run, valid or not, by language name; and the current one (always valid).
std::map<std::string, MOFile> catalogues;
// Points into the map above, whose nodes stay in place when others are added. Nothing here erases
// an entry, so the pointer and the texts handed out through it stay good. Null stands for English.
const MOFile* currentCatalogue = nullptr;

// Built on the first call and kept. Each language has two keys, its code and its English name, and
// the lookup compares them exactly, so "DE" is not found. A language added here also needs a case
// in getPluralForm, or it gets -1 there.
const std::unordered_map<std::string, LanguageType>& languageTypes()
{
    static const std::unordered_map<std::string, LanguageType> types = {
        { "af", LanguageType::AFRIKAANS },  { "afrikaans", LanguageType::AFRIKAANS },
        { "ar", LanguageType::ARABIC },     { "arabic", LanguageType::ARABIC },
        { "be", LanguageType::BELARUSIAN }, { "belarusian", LanguageType::BELARUSIAN },
        { "bg", LanguageType::BULGARIAN },  { "bulgarian", LanguageType::BULGARIAN },
        { "ca", LanguageType::CATALAN },    { "catalan", LanguageType::CATALAN },
        { "cs", LanguageType::CZECH },      { "czech", LanguageType::CZECH },
        { "da", LanguageType::DANISH },     { "danish", LanguageType::DANISH },
        { "de", LanguageType::GERMAN },     { "german", LanguageType::GERMAN },
        { "el", LanguageType::GREEK },      { "greek", LanguageType::GREEK },
        { "es", LanguageType::SPANISH },    { "spanish", LanguageType::SPANISH },
        { "et", LanguageType::ESTONIAN },   { "estonian", LanguageType::ESTONIAN },
        { "eu", LanguageType::BASQUE },     { "basque", LanguageType::BASQUE },
        { "fi", LanguageType::FINNISH },    { "finnish", LanguageType::FINNISH },
        { "fr", LanguageType::FRENCH },     { "french", LanguageType::FRENCH },
        { "gl", LanguageType::GALICIAN },   { "galician", LanguageType::GALICIAN },
        { "he", LanguageType::HEBREW },     { "hebrew", LanguageType::HEBREW },
        { "hr", LanguageType::CROATIAN },   { "croatian", LanguageType::CROATIAN },
        { "hu", LanguageType::HUNGARIAN },  { "hungarian", LanguageType::HUNGARIAN },
        { "id", LanguageType::INDONESIAN }, { "indonesian", LanguageType::INDONESIAN },
        { "it", LanguageType::ITALIAN },    { "italian", LanguageType::ITALIAN },
        { "la", LanguageType::LATIN },      { "latin", LanguageType::LATIN },
        { "lt", LanguageType::LITHUANIAN }, { "lithuanian", LanguageType::LITHUANIAN },
        { "lv", LanguageType::LATVIAN },    { "latvian", LanguageType::LATVIAN },
        { "mk", LanguageType::MACEDONIAN }, { "macedonian", LanguageType::MACEDONIAN },
        { "nb", LanguageType::NORWEGIAN },  { "norwegian", LanguageType::NORWEGIAN },
        { "nl", LanguageType::DUTCH },      { "dutch", LanguageType::DUTCH },
        { "pl", LanguageType::POLISH },     { "polish", LanguageType::POLISH },
        { "pt", LanguageType::PORTUGUESE }, { "portuguese", LanguageType::PORTUGUESE },
        { "ro", LanguageType::ROMANIAN },   { "romanian", LanguageType::ROMANIAN },
        { "ru", LanguageType::RUSSIAN },    { "russian", LanguageType::RUSSIAN },
        { "sk", LanguageType::SLOVAK },     { "slovak", LanguageType::SLOVAK },
        { "sl", LanguageType::SLOVENIAN },  { "slovenian", LanguageType::SLOVENIAN },
        { "sr", LanguageType::SERBIAN },    { "serbian", LanguageType::SERBIAN },
        { "sv", LanguageType::SWEDISH },    { "swedish", LanguageType::SWEDISH },
        { "tr", LanguageType::TURKISH },    { "turkish", LanguageType::TURKISH },
        { "uk", LanguageType::UKRAINIAN },  { "ukrainian", LanguageType::UKRAINIAN },
        { "vi", LanguageType::VIETNAMESE }, { "vietnamese", LanguageType::VIETNAMESE }
    };
    return types;
}

// The shared lower-case table of the CP1250 and CP1251 code pages.
const std::array<uint8_t, 256>& lowerCaseTable()
{
    static const std::array<uint8_t, 256> table = []() {
        std::array<uint8_t, 256> result{};
        // Every byte first maps to itself, so whatever the later steps do not overwrite comes out
        // unchanged; this loop must therefore run before them.
        for ( size_t i = 0; i < result.size(); ++i ) {
            result[i] = static_cast<uint8_t>( i );
        }
        for ( size_t i = 0x41; i <= 0x5A; ++i ) {
            result[i] = static_cast<uint8_t>( i + 0x20 );
        }
        // This block moves by 0x20 like the ASCII letters: 0xC0 becomes 0xE0 and 0xDF becomes
        // 0xFF, the last value that fits a byte.
        for ( size_t i = 0xC0; i <= 0xDF; ++i ) {
            result[i] = static_cast<uint8_t>( i + 0x20 );
        }
        // These bytes have no common distance to their targets, so each is listed: 0x8A moves by
        // 16 to 0x9A, 0xA5 by 20 to 0xB9. Two sources may share a target, as 0xA3 and 0xB2 do with
        // 0xB3, because one table serves both code pages.
        const std::pair<uint8_t, uint8_t> pairs[] = { { 0x80, 0x90 }, { 0x81, 0x83 }, { 0x8A, 0x9A }, { 0x8C, 0x9C },
                                                      { 0x8D, 0x9D }, { 0x8E, 0x9E }, { 0x8F, 0x9F }, { 0xA1, 0xA2 },
                                                      { 0xA3, 0xB3 }, { 0xA5, 0xB9 }, { 0xA8, 0xB8 }, { 0xAA, 0xBA },
                                                      { 0xAF, 0xBF }, { 0xB2, 0xB3 }, { 0xBC, 0xBE }, { 0xBD, 0xBE } };
        for ( const auto& [upper, lower] : pairs ) {
            result[upper] = lower;
        }
        return result;
    }();
    return table;
}

// The English text of an id: what follows its context, or the whole id.
const char* withoutContext( const char* id )
{
    const char* separator = std::strchr( id, '|' );
    return separator != nullptr ? separator + 1 : id;
}

// The search uses the whole id, context included. No current catalogue, an unknown id, a form
// index past the end and an empty translation all give the English text. The result points into
// the catalogue or into id itself, so the caller must keep id alive while using it.
const char* lookUp( const char* id, size_t formIndex )
{
    if ( currentCatalogue == nullptr ) {
        return withoutContext( id );
    }
    const std::vector<std::string>* forms = currentCatalogue->find( id );
    if ( forms == nullptr || forms->size() <= formIndex || ( *forms )[formIndex].empty() ) {
        return withoutContext( id );
    }
    return ( *forms )[formIndex].c_str();
}

bool isIn( uint64_t value, uint64_t low, uint64_t high )
{
    return value >= low && value <= high;
}

// The plural form index for the count, or -1 for a language without a rule.
int getPluralForm( LanguageType language, uint64_t n )
{
    // The last digit and the last two digits, which most rules below test: 112 gives d = 2 and m =
    // 12. The returned index must match the order of the forms in that language's catalogue.
    const uint64_t d = n % 10;
    const uint64_t m = n % 100;

    // Croatian, Latvian and Russian; Serbian differs from them for 1 alone.
    auto slavic = [d, m]() { return d == 1 && m != 11 ? 0 : isIn( d, 2, 4 ) && !isIn( m, 10, 19 ) ? 1 : 2; };

    switch ( language ) {
    case LanguageType::AFRIKAANS:
    case LanguageType::BULGARIAN:
    case LanguageType::DANISH:
    case LanguageType::GERMAN:
    case LanguageType::SPANISH:
    case LanguageType::ESTONIAN:
    case LanguageType::BASQUE:
    case LanguageType::FINNISH:
    case LanguageType::GALICIAN:
    case LanguageType::HEBREW:
    case LanguageType::HUNGARIAN:
    case LanguageType::INDONESIAN:
    case LanguageType::ITALIAN:
    case LanguageType::LATIN:
    case LanguageType::NORWEGIAN:
    case LanguageType::DUTCH:
    case LanguageType::SWEDISH:
    case LanguageType::TURKISH:
        return n != 1 ? 1 : 0;
    case LanguageType::GREEK:
    case LanguageType::FRENCH:
    case LanguageType::PORTUGUESE:
        return n > 1 ? 1 : 0;
    case LanguageType::ARABIC:
        // Above 2 the last two digits decide: 103 gives form 3, 111 gives 4, and 100 gives 5
        // because its m is 0.
        return n == 0 ? 0 : n == 1 ? 1 : n == 2 ? 2 : isIn( m, 3, 10 ) ? 3 : isIn( m, 11, 99 ) ? 4 : 5;
    case LanguageType::ROMANIAN:
        return n == 1 ? 0 : ( n == 0 || isIn( m, 1, 19 ) ) ? 1 : 2;
    case LanguageType::SLOVENIAN:
        // Hundreds do not matter here: 101 gives form 0, 102 gives 1, 103 gives 2 and 105 gives 3.
        return m == 1 ? 0 : m == 2 ? 1 : isIn( m, 3, 4 ) ? 2 : 3;
    case LanguageType::SERBIAN:
        // The number 1 itself takes the fourth form, while 21 goes through slavic and gets form 0.
        return n == 1 ? 3 : slavic();
    case LanguageType::CZECH:
    case LanguageType::SLOVAK:
        // The whole count is tested, not its last digit, so 3 gives form 1 but 23 gives form 2.
        return n == 1 ? 0 : isIn( n, 2, 4 ) ? 1 : 2;
    case LanguageType::CROATIAN:
    case LanguageType::LATVIAN:
    case LanguageType::RUSSIAN:
        return slavic();
    case LanguageType::LITHUANIAN:
        return d == 1 && m != 11 ? 0 : d >= 2 && !isIn( m, 10, 19 ) ? 1 : 2;
    case LanguageType::MACEDONIAN:
        return n == 1 || d == 1 ? 0 : 1;
    case LanguageType::POLISH:
        // Unlike in slavic, only 1 itself takes form 0: 21 gives 2, while 22 gives 1 and 12 gives
        // 2.
        return n == 1 ? 0 : isIn( d, 2, 4 ) && !isIn( m, 10, 19 ) ? 1 : 2;
    case LanguageType::BELARUSIAN:
    case LanguageType::UKRAINIAN:
        return d == 1 && m != 11 ? 0 : isIn( d, 2, 4 ) && !isIn( m, 12, 14 ) ? 1 : 2;
    default:
        return -1;
    }
}

// A placeholder at the start of the text, or after a full stop, exclamation mark or question mark (and any
// blanks), begins a sentence; one after nothing but blanks does not.
bool beginsSentence( const std::string& text, size_t position )
{
    if ( position == 0 ) {
        return true;
    }
    // Walks back over blanks to the nearest other character, which alone decides: in "Done. %s"
    // that is the full stop, so the placeholder begins a sentence.
    for ( size_t i = position; i > 0; --i ) {
        const char c = text[i - 1];
        if ( !isBlank( c ) ) {
            return c == '.' || c == '!' || c == '?';
        }
    }
    return false;
}
} // namespace

namespace Translation
{
LanguageType getLanguageType( const std::string& name )
{
    const auto& types = languageTypes();
    const auto found = types.find( name );
    if ( !ENGINE_CHECK( found != types.end() ) ) {
        return LanguageType::NONE;
    }
    return found->second;
}

bool setLanguage( const std::string& name, const std::string& path )
{
    ENGINE_CHECK( !name.empty() );

    // try_emplace leaves an existing entry as it is, and isNew is true only on the first call for
    // the name, which is what limits loading to once.
    const auto [entry, isNew] = catalogues.try_emplace( name );
    MOFile& catalogue = entry->second;
    // A catalogue that failed to load stays in the table, invalid, so the name is not loaded again.
    const bool isLoaded = isNew && !path.empty() ? catalogue.load( name, path ) : catalogue.isValid();
    if ( !isLoaded ) {
        return false;
    }
    currentCatalogue = &catalogue;
    return true;
}

LanguageSwitch setLanguage( const std::string& name )
{
    // Searches without inserting: an entry created here would make the loading overload take the
    // name for an old one and skip its file.
    const auto entry = catalogues.find( name );
    if ( entry == catalogues.end() ) {
        return LanguageSwitch::NOT_LOADED;
    }
    if ( !entry->second.isValid() ) {
        return LanguageSwitch::NOT_VALID;
    }
    currentCatalogue = &entry->second;
    return LanguageSwitch::SWITCHED;
}

void reset()
{
    // The catalogues stay in the table, so a later setLanguage can return to one without reading
    // its file again.
    currentCatalogue = nullptr;
}

const char* getText( const char* id )
{
    if ( id == nullptr ) {
        return "";
    }
    return lookUp( id, 0 );
}

std::string getText( const std::string& id )
{
    // The result is copied into a string of its own, since lookUp may return a pointer into id,
    // which can be a temporary.
    return lookUp( id.c_str(), 0 );
}

const char* getPluralText( const char* singular, const char* plural, uint64_t count )
{
    if ( singular == nullptr || plural == nullptr ) {
        return "";
    }
    // One value, -1, covers both a missing catalogue and a language without a rule, and must be
    // caught before the cast to size_t below. In Russian a count of 22 gives form 1 of the
    // singular's entry.
    const int form = currentCatalogue != nullptr ? getPluralForm( currentCatalogue->language(), count ) : -1;
    if ( form < 0 ) {
        return withoutContext( count == 1 ? singular : plural );
    }
    return lookUp( singular, static_cast<size_t>( form ) );
}

LanguageType getCurrentLanguage()
{
    return currentCatalogue != nullptr ? currentCatalogue->language() : LanguageType::NONE;
}

bool isCurrentEncoding( const std::string& encoding )
{
    return currentCatalogue != nullptr && currentCatalogue->encoding() == encoding;
}

std::string stringLower( std::string text )
{
    if ( currentCatalogue == nullptr ) {
        return toLower( std::move( text ) );
    }
    // German nouns keep their capital letter.
    if ( currentCatalogue->language() == LanguageType::GERMAN ) {
        return text;
    }
    if ( isCurrentEncoding( "CP1250" ) || isCurrentEncoding( "CP1251" ) ) {
        const std::array<uint8_t, 256>& table = lowerCaseTable();
        for ( char& c : text ) {
            // The cast to uint8_t comes first because char may be signed, and a byte such as 0xC0
            // would then be a negative index.
            c = static_cast<char>( table[static_cast<uint8_t>( c )] );
        }
        return text;
    }
    return toLower( std::move( text ) );
}

void replaceInText( std::string& text, const char* placeholder, const std::string& replacement )
{
    if ( placeholder == nullptr || *placeholder == '\0' ) {
        return;
    }
    const size_t placeholderLength = std::strlen( placeholder );

    size_t position = text.find( placeholder );
    while ( position != std::string::npos ) {
        std::string inserted;
        // Judged on the text as already changed, so an earlier insertion that ends in a full stop
        // makes the next placeholder begin a sentence.
        if ( beginsSentence( text, position ) ) {
            const size_t space = replacement.find( ' ' );
            if ( space == std::string::npos ) {
                inserted = replacement;
            } else {
                // The space goes with the second part, so nothing is lost: "Gold Mine" becomes
                // "Gold mine" here and "gold mine" in mid-sentence, while German keeps "Gold Mine"
                // in both places.
                inserted = replacement.substr( 0, space ) + stringLower( replacement.substr( space ) );
            }
        } else {
            inserted = stringLower( replacement );
        }
        text.replace( position, placeholderLength, inserted );
        // The search goes on behind the inserted text, so a replacement that contains the
        // placeholder is not expanded again and the loop ends.
        position = text.find( placeholder, position + inserted.size() );
    }
}
} // namespace Translation
