/*
 * Turns the free text of the "lang" setting into a language and back, and finds the translation
 * file that belongs to it. One constant table supplies codes, names and code-page groups, and a
 * map built from it serves the lookups by text. The current language is not stored here:
 * getCurrentLanguage parses the setting again at each call, and a text that names no language
 * counts as English. Changing the setting does not load any texts, so loadLanguageCatalogue has to
 * be called afterwards.
 */
#include "tarnwick/game/game_language.h"

#include <map>
#include <optional>
#include <unordered_map>

#include "engine/check.h"
#include "engine/logging.h"
#include "engine/system.h"
#include "engine/tools.h"
#include "engine/translations.h"
#include "tarnwick/game/settings.h"

namespace
{
using tarnwick::SupportedLanguage;

struct LanguageInfo
{
    const char* code;
    const char* name;
    const char* lowerName;
    int codePage;
};

// A row's position is the numeric value of its SupportedLanguage, because findInfo indexes the
// table with the enum value. A new language must go to the same place in both lists, or the
// languages after it would get a neighbour's code and name. English must stay row 0, since the
// loops below start at 1 to leave it out.
constexpr LanguageInfo LANGUAGES[] = {
    { "", "English", "english", 1 },         { "fr", "French", "french", 4 },
    { "pl", "Polish", "polish", 2 },         { "de", "German", "german", 4 },
    { "ru", "Russian", "russian", 3 },       { "it", "Italian", "italian", 4 },
    { "cs", "Czech", "czech", 2 },           { "es", "Spanish", "spanish", 4 },
    { "be", "Belarusian", "belarusian", 3 }, { "bg", "Bulgarian", "bulgarian", 3 },
    { "da", "Danish", "danish", 4 },         { "nl", "Dutch", "dutch", 4 },
    { "el", "Greek", "greek", 5 },           { "hu", "Hungarian", "hungarian", 2 },
    { "nb", "Norwegian", "norwegian", 4 },   { "pt", "Portuguese", "portuguese", 4 },
    { "ro", "Romanian", "romanian", 8 },     { "sk", "Slovak", "slovak", 2 },
    { "sv", "Swedish", "swedish", 4 },       { "tr", "Turkish", "turkish", 6 },
    { "uk", "Ukrainian", "ukrainian", 3 },   { "vi", "Vietnamese", "vietnamese", 7 }
};

constexpr size_t LANGUAGE_COUNT = sizeof( LANGUAGES ) / sizeof( LANGUAGES[0] );

// The pointer leads into the constant table, so it stays valid and nobody has to free it. A value
// past the table, such as 22 cast to the enum when there are 22 rows, gives null, and each caller
// then picks its own fallback: an empty text or code page 1.
const LanguageInfo* findInfo( SupportedLanguage language )
{
    const auto index = static_cast<size_t>( language );
    if ( !ENGINE_CHECK( index < LANGUAGE_COUNT ) ) {
        return nullptr;
    }
    return &LANGUAGES[index];
}

// Every language but English by its code and by its lower-case English name.
const std::unordered_map<std::string, SupportedLanguage> languagesByName = []() {
    std::unordered_map<std::string, SupportedLanguage> names;
    // Starting at 1 keeps the empty English code from becoming a key. "english" is missing from
    // the map too, yet it still resolves correctly, because a failed lookup means English.
    for ( size_t index = 1; index < LANGUAGE_COUNT; ++index ) {
        names.emplace( LANGUAGES[index].code, static_cast<SupportedLanguage>( index ) );
        names.emplace( LANGUAGES[index].lowerName, static_cast<SupportedLanguage>( index ) );
    }
    return names;
}();

std::optional<SupportedLanguage> resourceLanguage;

const char* const CATALOGUE_DIRECTORY = "lang";
} // namespace

namespace tarnwick
{
const char* getLanguageAbbreviation( SupportedLanguage language )
{
    const LanguageInfo* info = findInfo( language );
    return info != nullptr ? info->code : "";
}

const char* getLanguageName( SupportedLanguage language )
{
    const LanguageInfo* info = findInfo( language );
    // The lookup runs at each call, so the same language can give another text once a different
    // catalogue is current.
    return info != nullptr ? Translation::getText( info->name ) : "";
}

SupportedLanguage getLanguageFromAbbreviation( const std::string& text )
{
    if ( text.empty() ) {
        return SupportedLanguage::ENGLISH;
    }
    // The keys are lower case, so the text has to be lowered first: "Polish" and "PL" become
    // "polish" and "pl", and both find POLISH.
    const auto found = languagesByName.find( toLower( text ) );
    return found != languagesByName.end() ? found->second : SupportedLanguage::ENGLISH;
}

SupportedLanguage getCurrentLanguage()
{
    return getLanguageFromAbbreviation( Settings::instance().language() );
}

int getCodePage( SupportedLanguage language )
{
    const LanguageInfo* info = findInfo( language );
    return info != nullptr ? info->codePage : 1;
}

SupportedLanguage getResourceLanguage()
{
    if ( !resourceLanguage ) {
        resourceLanguage = SupportedLanguage::ENGLISH;
    }
    return *resourceLanguage;
}

std::vector<SupportedLanguage> getSupportedLanguages()
{
    const SupportedLanguage resource = getResourceLanguage();
    // A setting such as "xx" gives ENGLISH here, so the rewrite further down stores the empty code
    // and the original text is gone.
    const SupportedLanguage current = getCurrentLanguage();

    // The map iterates in ascending code page, and each group keeps the table's order. The result
    // starts with English, then Polish, Czech, Hungarian and Slovak from group 2, then Russian and
    // the rest of group 3.
    std::map<int, std::vector<SupportedLanguage>> groups;
    if ( resource != SupportedLanguage::ENGLISH ) {
        groups[getCodePage( resource )].push_back( resource );
    }
    for ( size_t index = 1; index < LANGUAGE_COUNT; ++index ) {
        const auto language = static_cast<SupportedLanguage>( index );
        if ( language != resource ) {
            groups[getCodePage( language )].push_back( language );
        }
    }

    std::vector<SupportedLanguage> languages{ SupportedLanguage::ENGLISH };
    for ( const auto& [codePage, group] : groups ) {
        languages.insert( languages.end(), group.begin(), group.end() );
    }

    // The setting is normalised to the code of the language it names ("Polish" becomes "pl").
    Settings::instance().setLanguage( getLanguageAbbreviation( current ) );

    ENGINE_CHECK( !languages.empty() );
    return languages;
}

bool loadLanguageCatalogue()
{
    const SupportedLanguage language = getCurrentLanguage();
    // English needs no file, so this false is no failure. The caller gets the same value as for a
    // missing file, only without a log line.
    if ( language == SupportedLanguage::ENGLISH ) {
        return false;
    }

    const std::string code = getLanguageAbbreviation( language );
    const std::string fileName = code + ".mo";
    const std::vector<std::string> files = Settings::findFiles( CATALOGUE_DIRECTORY, fileName, true );
    if ( files.empty() ) {
        std::string folders;
        for ( const std::string& directory : Settings::dataDirectories() ) {
            folders += ( folders.empty() ? "" : ", " ) + concatPath( directory, CATALOGUE_DIRECTORY );
        }
        logError( "tarnwick::loadLanguageCatalogue",
                  "The translation file " + fileName + " for the language '" + code +
                      "' is in none of these folders: " + ( folders.empty() ? "(none)" : folders ) +
                      "; the texts stay English." );
        return false;
    }

    // Like the other files in the data directories, the last one found wins.
    return Translation::setLanguage( code, files.back() );
}

// The old text is copied before the body overwrites it. Only the setting changes; no catalogue is
// loaded.
LanguageSwitcher::LanguageSwitcher( SupportedLanguage language ) : _previousLanguage( Settings::instance().language() )
{
    Settings::instance().setLanguage( getLanguageAbbreviation( language ) );
}

// Nested switchers unwind correctly because scoped objects are destroyed in reverse order, each
// restoring the text it found.
LanguageSwitcher::~LanguageSwitcher()
{
    Settings::instance().setLanguage( _previousLanguage );
}
} // namespace tarnwick
