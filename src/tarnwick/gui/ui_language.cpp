/*
 * Cuts a string around an inserted value into parts tagged with a language, and turns such parts
 * into one drawable text object. The parts from splitTextByLanguage can go straight into
 * createMultiLanguageText, whose first overload gives them a common font type and hands them to
 * the second. Strings are taken by value and moved along the way.
 */
#include "tarnwick/gui/ui_language.h"

namespace tarnwick
{
std::vector<LocalizedTextPart> splitTextByLanguage( std::string text, const std::optional<SupportedLanguage>& language,
                                                    const std::string& placeholder, const std::string& inserted,
                                                    const std::optional<SupportedLanguage>& insertedLanguage )
{
    std::vector<LocalizedTextPart> parts;
    // An empty placeholder is found at every position, so the replacing loop below would never
    // end.
    if ( placeholder.empty() ) {
        parts.emplace_back( std::move( text ), language );
        return parts;
    }

    // Two unset languages compare equal and also take this branch.
    if ( language == insertedLanguage ) {
        size_t position = text.find( placeholder );
        while ( position != std::string::npos ) {
            text.replace( position, placeholder.size(), inserted );
            // The search resumes behind the inserted text, so a placeholder inside that text is
            // not expanded again.
            position = text.find( placeholder, position + inserted.size() );
        }
        parts.emplace_back( std::move( text ), language );
        return parts;
    }

    const size_t position = text.find( placeholder );
    if ( position == std::string::npos ) {
        parts.emplace_back( std::move( text ), language );
        return parts;
    }
    // The outer parts are empty strings when the placeholder stands at an end of the text;
    // MultiFontText::add drops those later.
    parts.emplace_back( text.substr( 0, position ), language );
    parts.emplace_back( inserted, insertedLanguage );
    parts.emplace_back( text.substr( position + placeholder.size() ), language );
    return parts;
}

std::unique_ptr<TextBase> createMultiLanguageText( std::vector<LocalizedTextPart> parts, const FontType& fontType )
{
    std::vector<FontTypedTextPart> typed;
    for ( LocalizedTextPart& part : parts ) {
        typed.emplace_back( std::move( part.text ), part.language, fontType );
    }
    return createMultiLanguageText( std::move( typed ) );
}

std::unique_ptr<TextBase> createMultiLanguageText( std::vector<FontTypedTextPart> parts )
{
    if ( parts.empty() ) {
        return nullptr;
    }
    if ( parts.size() == 1 ) {
        return std::make_unique<Text>( std::move( parts.front().text ), parts.front().fontType,
                                       parts.front().language );
    }
    auto text = std::make_unique<MultiFontText>();
    for ( FontTypedTextPart& part : parts ) {
        text->add( Text( std::move( part.text ), part.fontType, part.language ) );
    }
    return text;
}
} // namespace tarnwick
