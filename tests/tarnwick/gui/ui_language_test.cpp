// Texts made of parts in different languages.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarnwick/game/settings.h"
#include "tarnwick/gui/ui_language.h"
#include "tarnwick/gui/ui_text_language.h"

using tarnwick::SupportedLanguage;

namespace
{
// Flattens the parts into plain pairs, in order, so that one EXPECT_EQ can compare texts,
// languages and the number of parts. An unset language stays an empty optional and differs from
// each set one.
std::vector<std::pair<std::string, std::optional<SupportedLanguage>>>
describe( const std::vector<tarnwick::LocalizedTextPart>& parts )
{
    std::vector<std::pair<std::string, std::optional<SupportedLanguage>>> result;
    for ( const tarnwick::LocalizedTextPart& part : parts ) {
        result.emplace_back( part.text, part.language );
    }
    return result;
}
} // namespace

TEST( LanguageText, SplitTextByLanguage )
{
    using Parts = std::vector<std::pair<std::string, std::optional<SupportedLanguage>>>;
    const std::optional<SupportedLanguage> polish = SupportedLanguage::POLISH;
    const std::optional<SupportedLanguage> german = SupportedLanguage::GERMAN;
    const std::optional<SupportedLanguage> none;

    struct Case
    {
        const char* name;
        std::string text;
        std::optional<SupportedLanguage> language;
        std::string placeholder;
        std::string inserted;
        std::optional<SupportedLanguage> insertedLanguage;
        Parts expected;
    };
    // With equal languages the result is one part. In the first case the inserted text holds "%n"
    // itself, and the expected "Smok %n and Smok %n" shows that inserted text is not searched
    // again. With different languages the text is cut around the first "%n": as that stands at
    // position 0, an empty Polish part comes first, and the second "%n" stays in the last part.
    const Case cases[] = {
        { "one language: every occurrence",
          "%n and %n",
          polish,
          "%n",
          "Smok %n",
          polish,
          { { "Smok %n and Smok %n", polish } } },
        { "no language on either side", "a %n b", none, "%n", "x", none, { { "a x b", none } } },
        { "two languages: the first occurrence only",
          "%n meets %n.",
          polish,
          "%n",
          "Drache",
          german,
          { { "", polish }, { "Drache", german }, { " meets %n.", polish } } },
        { "two languages, no occurrence", "nothing", polish, "%n", "Drache", german, { { "nothing", polish } } },
        { "an empty placeholder", "a b", polish, "", "x", german, { { "a b", polish } } },
    };
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.name );
        EXPECT_EQ( describe( tarnwick::splitTextByLanguage( testCase.text, testCase.language, testCase.placeholder,
                                                            testCase.inserted, testCase.insertedLanguage ) ),
                   testCase.expected );
    }
}

// The number of parts decides the result: none gives a null pointer, one a plain Text, two a
// MultiFontText.
TEST( LanguageText, CreateMultiLanguageText )
{
    const tarnwick::FontType font( tarnwick::FontSize::SMALL, 0 );
    EXPECT_EQ( tarnwick::createMultiLanguageText( std::vector<tarnwick::LocalizedTextPart>{}, font ), nullptr );

    const std::unique_ptr<tarnwick::TextBase> single =
        tarnwick::createMultiLanguageText( { tarnwick::LocalizedTextPart( "Smok", SupportedLanguage::POLISH ) }, font );
    // The cast gives null when the object is of another type, so the ASSERT must come before the
    // pointer is used.
    const auto* text = dynamic_cast<const tarnwick::Text*>( single.get() );
    ASSERT_NE( text, nullptr );
    EXPECT_EQ( text->text(), "Smok" );
    EXPECT_EQ( text->fontType(), font );
    EXPECT_EQ( text->language(), SupportedLanguage::POLISH );

    // Here each part brings its own font, so no common font is passed.
    const std::unique_ptr<tarnwick::TextBase> several = tarnwick::createMultiLanguageText(
        { tarnwick::FontTypedTextPart( "Der ", SupportedLanguage::GERMAN, font ),
          tarnwick::FontTypedTextPart( "Smok", SupportedLanguage::POLISH,
                                       tarnwick::FontType( tarnwick::FontSize::LARGE, 0 ) ) } );
    const auto* multi = dynamic_cast<const tarnwick::MultiFontText*>( several.get() );
    ASSERT_NE( multi, nullptr );
    ASSERT_EQ( multi->parts().size(), 2u );
    EXPECT_EQ( multi->parts()[0].language(), SupportedLanguage::GERMAN );
    EXPECT_EQ( multi->parts()[1].fontType(), tarnwick::FontType( tarnwick::FontSize::LARGE, 0 ) );
    EXPECT_EQ( multi->parts()[1].text(), "Smok" );
}

TEST( LanguageText, TextLanguageScopeSwitchesTheSettingForItsLifetime )
{
    tarnwick::Settings& settings = tarnwick::Settings::instance();
    // The setting is written as a name, while the scope writes the code "de". Putting back a
    // converted value instead of the saved string would therefore show in the check after the
    // block.
    settings.setLanguage( "Polish" );
    {
        const tarnwick::TextLanguageScope scope( SupportedLanguage::GERMAN );
        EXPECT_EQ( settings.language(), "de" );
    }
    EXPECT_EQ( settings.language(), "Polish" );
    {
        // Without a language the scope must leave the setting alone, both while it lives and when
        // it ends.
        const tarnwick::TextLanguageScope scope( std::nullopt );
        EXPECT_EQ( settings.language(), "Polish" );
    }
    // The settings object is shared by the whole process, so "Polish" must not stay behind for
    // later tests.
    settings.setLanguage( "" );
}
