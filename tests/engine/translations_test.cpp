// The catalogue loader on catalogues compiled by GNU msgfmt and on hand-built damaged ones; lookups, plural rules,
// lower-casing and word insertion.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/logging.h"
#include "engine/mo_file.h"
#include "engine/translations.h"
#include "support/byte_builder.h"
#include "support/file_bytes.h"
#include "support/log_environment.h"
#include "support/mo_catalogue.h"
#include "support/temp_directory.h"

namespace
{
using Translation::LanguageType;

// The loader's lines are read back from the log.
LogEnvironment* const logEnvironment = addLogEnvironment();

// Shared by the loading and the lookup tests: an id with a context before the bar, a plain id and
// a plural entry with two forms. Both tests compare these strings literally, so a change here has
// to be followed in both.
const std::string ENTRIES = "msgid \"hotkey|default left\"\n"
                            "msgstr \"links\"\n"
                            "\n"
                            "msgid \"Dragon\"\n"
                            "msgstr \"Drache\"\n"
                            "\n"
                            "msgid \"%d dragon\"\n"
                            "msgid_plural \"%d dragons\"\n"
                            "msgstr[0] \"%d Drache\"\n"
                            "msgstr[1] \"%d Drachen\"\n";

// A failed compile is recorded with EXPECT and not ASSERT, because ASSERT can only return from a
// void function. The path is returned either way, and the caller carries on with it.
std::string compile( const TempDirectory& directory, const std::string& name, const std::string& text,
                     const std::vector<std::string>& options = {} )
{
    const std::string path = directory.file( name );
    std::string error;
    EXPECT_TRUE( compileCatalogue( text, path, error, options ) ) << error;
    return path;
}

// HandBuiltCatalogues passes the same name for each row of its table, so it relies on the file
// being replaced by each write.
std::string writeBytes( const TempDirectory& directory, const std::string& name, const std::vector<uint8_t>& bytes )
{
    const std::string path = directory.file( name );
    EXPECT_TRUE( writeFileBytes( path, bytes ) );
    return path;
}

// Indexes the messages by their id instead of by the catalogue's own key, so that the tests can
// state what they expect in plain text. The expected maps hold no empty id, so comparing with them
// also shows that the header entry is not kept as a message.
std::map<std::string, std::vector<std::string>> contentsOf( const MOFile& catalogue )
{
    std::map<std::string, std::vector<std::string>> contents;
    for ( const auto& [key, message] : catalogue.messages() ) {
        contents[message.id] = message.forms;
    }
    return contents;
}

// The collision case depends on this checksum being the one by which the loader tells ids apart:
// it is zlib's CRC-32 over the bytes of the id, started from 0 and without a terminating NUL.
uint32_t crcOf( const std::string& text )
{
    return static_cast<uint32_t>(
        crc32( 0, reinterpret_cast<const Bytef*>( text.data() ), static_cast<uInt>( text.size() ) ) );
}

// The prefix followed by four bytes chosen so that the whole has the wanted CRC-32. For texts of one length the
// CRC-32 is affine in the bits, so the four bytes solve a linear system over GF(2).
std::string withCrc( const std::string& prefix, uint32_t wanted )
{
    // Appends the tail with its low byte first. The loop that builds the final text must use the
    // same order, or the bits solved for would land in other bytes and give another checksum.
    auto crcWith = [&prefix]( uint32_t tail ) {
        std::string text = prefix;
        for ( int i = 0; i < 4; ++i ) {
            text += static_cast<char>( tail >> ( 8 * i ) );
        }
        return crcOf( text );
    };

    // The checksum with an all-zero tail is the constant part of the affine map. XORing it out of
    // the columns and of the target leaves a purely linear problem.
    const uint32_t base = crcWith( 0 );
    // Rows of the augmented system: the column of each tail bit, with the bit itself remembered alongside.
    std::vector<std::pair<uint32_t, uint32_t>> columns;
    // Each pair says which checksum bits change when one tail bit is flipped. XORing two pairs as
    // a whole keeps that statement true for the combined tail bits.
    for ( int bit = 0; bit < 32; ++bit ) {
        columns.emplace_back( crcWith( 1u << bit ) ^ base, 1u << bit );
    }
    // The target holds the checksum bits that still have to change, and the tail collects the bits
    // chosen so far. Four trailing bytes reach each CRC-32 value exactly once, so the target ends
    // at zero.
    uint32_t target = wanted ^ base;
    uint32_t tail = 0;
    // Gaussian elimination on the columns, one pivot bit of the checksum at a time.
    for ( int pivot = 31; pivot >= 0; --pivot ) {
        const uint32_t mask = 1u << pivot;
        auto found = std::find_if( columns.begin(), columns.end(), [mask]( const std::pair<uint32_t, uint32_t>& c ) {
            return ( c.first & mask ) != 0;
        } );
        if ( found == columns.end() ) {
            continue;
        }
        // Copied before the erase, which invalidates the iterator. Removing the column makes sure
        // that it serves as pivot once.
        const std::pair<uint32_t, uint32_t> column = *found;
        columns.erase( found );
        // Clears the pivot bit from the columns that are left. Later steps therefore cannot
        // disturb a target bit that has already been settled.
        for ( auto& other : columns ) {
            if ( ( other.first & mask ) != 0 ) {
                other.first ^= column.first;
                other.second ^= column.second;
            }
        }
        // A two-bit example: the columns are 11 for tail bit 1 and 01 for tail bit 2, and the
        // target is 10. The high pivot takes the first column, leaving target 01 and tail 1; the
        // low pivot takes the second, leaving target 0 and tail 3. Indeed 11 XOR 01 is 10.
        if ( ( target & mask ) != 0 ) {
            target ^= column.first;
            tail ^= column.second;
        }
    }
    std::string text = prefix;
    for ( int i = 0; i < 4; ++i ) {
        text += static_cast<char>( tail >> ( 8 * i ) );
    }
    return text;
}

// Translation of the empty id in the hand-built catalogues. Its charset is what encoding() is
// expected to return, and the catalogues load without a plural rule in the header.
const std::string HEADER = "Content-Type: text/plain; charset=UTF-8\n";
} // namespace

TEST( MoFile, CompiledCatalogueLoadsInBothByteOrders )
{
    const TempDirectory directory;
    const std::string text = poText( "UTF-8", "nplurals=2; plural=(n != 1);", ENTRIES );
    const std::string little = compile( directory, "little.mo", text, { "--endianness=little" } );
    const std::string big = compile( directory, "big.mo", text, { "--endianness=big" } );
    // If both options produced the same bytes, the loop below would test one byte order twice
    // without anyone noticing.
    ASSERT_NE( readFileBytes( little ), readFileBytes( big ) );

    const std::map<std::string, std::vector<std::string>> expected = { { "hotkey|default left", { "links" } },
                                                                       { "Dragon", { "Drache" } },
                                                                       { "%d dragon", { "%d Drache", "%d Drachen" } } };

    for ( const std::string& path : { little, big } ) {
        SCOPED_TRACE( path );
        MOFile catalogue;
        ASSERT_TRUE( catalogue.load( "de", path ) );
        EXPECT_TRUE( catalogue.isValid() );
        EXPECT_EQ( catalogue.language(), LanguageType::GERMAN );
        EXPECT_EQ( catalogue.encoding(), "UTF-8" );
        EXPECT_EQ( contentsOf( catalogue ), expected );
        ASSERT_NE( catalogue.find( "Dragon" ), nullptr );
        // Messages are found by the singular id; the plural id of an entry is no key.
        EXPECT_EQ( catalogue.find( "%d dragons" ), nullptr );
        EXPECT_TRUE( catalogue.loadError().empty() );
    }
}

TEST( MoFile, HandBuiltCatalogues )
{
    const TempDirectory directory;
    const std::vector<MoMessage> messages = { { "", HEADER }, { "Dragon", "Drache" }, { "Knight", "Ritter" } };
    MoLayout layout;
    // The layout receives the offsets of the tables and strings in the good file, so the cuts
    // below can be placed by section and not by fixed numbers.
    const std::vector<uint8_t> good = buildMoFile( messages, false, 0, &layout );
    // Keeps the first size bytes. The size must not exceed that of the good file, since the end
    // iterator is not checked.
    auto cut = [&good]( size_t size ) { return std::vector<uint8_t>( good.begin(), good.begin() + size ); };

    // The third id is "Knight" with four bytes appended that give it the checksum of "Dragon".
    const std::vector<uint8_t> withCollision =
        buildMoFile( { { "", HEADER }, { "Dragon", "Drache" }, { withCrc( "Knight", crcOf( "Dragon" ) ), "Ritter" } } );

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        // Empty: the catalogue loads with Dragon and Knight; otherwise the message before " for PATH" or " PATH".
        std::string error;
    };
    // The upper 16 bits of the revision decide: 0x00000001 loads, while 0x00010000 is refused as
    // major version 0x0001. Table entries are eight bytes, a length and then an offset. The cut at
    // idTable + 8 + 5 thus leaves the second id with its length and one byte of its offset, and
    // the cut at translationTable + 8 + 3 falls inside the second length.
    const Case cases[] = {
        { "little-endian", good, "" },
        { "big-endian twin", buildMoFile( messages, true ), "" },
        { "minor revision 1", buildMoFile( messages, false, 0x00000001 ), "" },
        { "major revision 1", buildMoFile( messages, false, 0x00010000 ), "Incorrect major version 0x0001 for" },
        { "big-endian major revision 0xabcd", buildMoFile( messages, true, 0xabcd0000 ),
          "Incorrect major version 0xabcd for" },
        { "wrong magic", ByteBuilder().le32( 0x12345678 ).fill( 24, 0 ), "Incorrect magic number 0x12345678 for" },
        { "N = 0", buildMoFile( {} ), "There are no translated strings in" },
        { "header only", buildMoFile( { { "", HEADER } } ), "There are no translated strings in" },
        { "only an empty translation", buildMoFile( { { "", HEADER }, { "Dragon", "" } } ),
          "There are no translated strings in" },
        { "empty file", {}, "I/O error when parsing" },
        { "cut inside the magic", cut( 3 ), "I/O error when parsing" },
        { "cut inside the revision", cut( 6 ), "I/O error when parsing" },
        { "cut after N", cut( 12 ), "I/O error when parsing" },
        { "cut inside the id table", cut( layout.idTable + 8 + 5 ), "I/O error when parsing" },
        { "cut inside the translation table", cut( layout.translationTable + 8 + 3 ), "I/O error when parsing" },
        { "cut inside the ids", cut( layout.idStrings + 2 ), "I/O error when parsing" },
    };

    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.name );
        const std::string path = writeBytes( directory, "catalogue.mo", testCase.bytes );
        MOFile catalogue;
        const bool loaded = catalogue.load( "de", path );
        // An empty error marks the rows that must load. They share one expected map, so the
        // big-endian and the minor revision rows must give the same contents as the plain file.
        if ( testCase.error.empty() ) {
            ASSERT_TRUE( loaded ) << catalogue.loadError();
            EXPECT_EQ( catalogue.encoding(), "UTF-8" );
            const std::map<std::string, std::vector<std::string>> expected = { { "Dragon", { "Drache" } },
                                                                               { "Knight", { "Ritter" } } };
            EXPECT_EQ( contentsOf( catalogue ), expected );
        } else {
            EXPECT_FALSE( loaded );
            EXPECT_FALSE( catalogue.isValid() );
            // The words "for" and "in" belong to the expected text of the row, so a space and the
            // path complete the message.
            EXPECT_EQ( catalogue.loadError(), testCase.error + " " + path );
            EXPECT_TRUE( catalogue.messages().empty() );
            // The same message must also reach the log, here matched with its severity, tab and
            // function prefix. Changing the log format or the name of the loading method breaks
            // this check.
            EXPECT_NE( logEnvironment->logText().find(
                           "[ERROR]\t`anonymous-namespace'::MOFile::load:  " + testCase.error + " " + path + "\n" ),
                       std::string::npos );
        }
    }

    // Translations are read as far as the file goes: a file cut inside the last one keeps its beginning.
    {
        SCOPED_TRACE( "cut inside the translations" );
        // The last translation is "Ritter" with its terminating NUL, seven bytes at the end of the
        // file. Dropping four leaves "Rit".
        const std::string path = writeBytes( directory, "cut.mo", cut( good.size() - 4 ) );
        MOFile catalogue;
        ASSERT_TRUE( catalogue.load( "de", path ) );
        EXPECT_EQ( *catalogue.find( "Knight" ), std::vector<std::string>{ "Rit" } );
    }

    // An empty translation is skipped; an empty plural form is kept and shows English.
    {
        SCOPED_TRACE( "empty translation" );
        // The length 7 keeps the leading NUL, which separates plural forms in a catalogue:
        // "\0Ritter" is an empty form 0 followed by form 1.
        const std::string path = writeBytes(
            directory, "empty.mo",
            buildMoFile( { { "", HEADER }, { "Dragon", "" }, { "Knight", std::string( "\0Ritter", 7 ) } } ) );
        MOFile catalogue;
        ASSERT_TRUE( catalogue.load( "de", path ) );
        EXPECT_EQ( catalogue.find( "Dragon" ), nullptr );
        EXPECT_EQ( *catalogue.find( "Knight" ), ( std::vector<std::string>{ "", "Ritter" } ) );
    }

    // Two ids with one CRC-32: the first keeps the key, the second is reported and shows English.
    {
        SCOPED_TRACE( "equal checksums" );
        const std::string forged = withCrc( "Knight", crcOf( "Dragon" ) );
        // Confirms the solved bytes first. Without a real collision the checks below would say
        // nothing about how one is handled.
        ASSERT_EQ( crcOf( forged ), crcOf( "Dragon" ) );
        const std::string path = writeBytes( directory, "collision.mo", withCollision );
        MOFile catalogue;
        ASSERT_TRUE( catalogue.load( "de", path ) );
        EXPECT_EQ( *catalogue.find( "Dragon" ), std::vector<std::string>{ "Drache" } );
        EXPECT_EQ( catalogue.find( forged ), nullptr );
        EXPECT_NE(
            logEnvironment->logText().find( "MOFile::load:  Hash collision detected for string \"" + forged + "\"\n" ),
            std::string::npos );

        // A name keeps its catalogue for the rest of the run, so "latin" is taken from here on.
        // The other tests do not use it; PluralRules loads under the code "la".
        ASSERT_TRUE( Translation::setLanguage( "latin", path ) );
        // The forged id shares its checksum with "Dragon" but must not receive "Drache": equal
        // checksums alone do not make a match.
        EXPECT_STREQ( Translation::getText( forged.c_str() ), forged.c_str() );
        EXPECT_STREQ( Translation::getText( "Dragon" ), "Drache" );
        // The current language is state shared by the tests of one process, so it is put back
        // before the next block.
        Translation::reset();
    }

    // A file that does not open is no error of the catalogue.
    {
        SCOPED_TRACE( "missing file" );
        // Compared with the log after the attempt, to show that a missing file adds no line. An
        // existing but empty file, by contrast, is an I/O error in the table above.
        const std::string before = logEnvironment->logText();
        MOFile catalogue;
        EXPECT_FALSE( catalogue.load( "de", directory.file( "missing.mo" ) ) );
        EXPECT_TRUE( catalogue.loadError().empty() );
        EXPECT_EQ( logEnvironment->logText(), before );
    }
}

TEST( Translation, LookupsFallBackToEnglishWithoutContext )
{
    const TempDirectory directory;
    const std::string path = compile( directory, "nl.mo", poText( "UTF-8", "nplurals=2; plural=(n != 1);", ENTRIES ) );

    Translation::reset();
    // Without a catalogue the id itself is shown, less its context. The context ends at the first
    // bar, so "a|b|c" becomes "b|c" and later bars are text.
    EXPECT_STREQ( Translation::getText( "hotkey|default left" ), "default left" );
    EXPECT_STREQ( Translation::getText( "Dragon" ), "Dragon" );
    EXPECT_STREQ( Translation::getText( "a|b|c" ), "b|c" );
    EXPECT_EQ( Translation::getText( std::string( "hotkey|default up" ) ), "default up" );
    // The English rule takes the singular for 1 alone, so 0 is plural.
    EXPECT_STREQ( Translation::getPluralText( "%d dragon", "%d dragons", 0 ), "%d dragons" );
    EXPECT_STREQ( Translation::getPluralText( "%d dragon", "%d dragons", 1 ), "%d dragon" );
    EXPECT_STREQ( Translation::getPluralText( "%d dragon", "%d dragons", 2 ), "%d dragons" );
    EXPECT_EQ( Translation::getCurrentLanguage(), LanguageType::NONE );

    // A name that this program never loads (catalogues stay loaded for the whole run).
    EXPECT_EQ( Translation::setLanguage( "swedish" ), Translation::LanguageSwitch::NOT_LOADED );
    // The language follows from the name passed in, not from the file, whose translations are
    // German.
    ASSERT_TRUE( Translation::setLanguage( "dutch", path ) );
    EXPECT_EQ( Translation::getCurrentLanguage(), LanguageType::DUTCH );
    EXPECT_TRUE( Translation::isCurrentEncoding( "UTF-8" ) );
    // Encoding names are compared with regard to case.
    EXPECT_FALSE( Translation::isCurrentEncoding( "utf-8" ) );
    // The context is part of the key. The full id finds "links", while "default left" alone is
    // another id and comes back unchanged.
    EXPECT_STREQ( Translation::getText( "hotkey|default left" ), "links" );
    EXPECT_STREQ( Translation::getText( "default left" ), "default left" );
    EXPECT_STREQ( Translation::getText( "Knight" ), "Knight" );
    // For an id without a translation the context is cut off here too, as it is without a
    // catalogue.
    EXPECT_STREQ( Translation::getText( "hotkey|Knight" ), "Knight" );
    EXPECT_STREQ( Translation::getPluralText( "%d dragon", "%d dragons", 1 ), "%d Drache" );
    EXPECT_STREQ( Translation::getPluralText( "%d dragon", "%d dragons", 7 ), "%d Drachen" );
    // With a catalogue current, a missing translation shows the English singular for every count.
    EXPECT_STREQ( Translation::getPluralText( "%d knight", "%d knights", 7 ), "%d knight" );

    // A name is read once: the file is gone, the loaded catalogue stays.
    std::remove( path.c_str() );
    // Reset drops the current language but not the loaded catalogues, so the switch by name alone
    // succeeds.
    Translation::reset();
    EXPECT_EQ( Translation::setLanguage( "dutch" ), Translation::LanguageSwitch::SWITCHED );
    EXPECT_STREQ( Translation::getText( "Dragon" ), "Drache" );
    Translation::reset();
    // The call with a path must also take the loaded catalogue, because the file at that path has
    // been removed.
    EXPECT_TRUE( Translation::setLanguage( "dutch", path ) );
    EXPECT_STREQ( Translation::getText( "Dragon" ), "Drache" );

    // A failed name stays failed, even once its file has appeared, and leaves the current catalogue.
    const std::string later = directory.file( "fr.mo" );
    EXPECT_FALSE( Translation::setLanguage( "french", later ) );
    // Puts a valid file in place between the two attempts, so the second failure can only come
    // from the remembered first one.
    compile( directory, "fr.mo", poText( "UTF-8", "", "msgid \"Dragon\"\nmsgstr \"Dragon (fr)\"\n" ) );
    EXPECT_FALSE( Translation::setLanguage( "french", later ) );
    // NOT_VALID means a name that was tried and failed, as opposed to NOT_LOADED for "swedish",
    // which was never tried.
    EXPECT_EQ( Translation::setLanguage( "french" ), Translation::LanguageSwitch::NOT_VALID );
    EXPECT_STREQ( Translation::getText( "Dragon" ), "Drache" );
    EXPECT_FALSE( Translation::setLanguage( "italian", "" ) );

    Translation::reset();
    EXPECT_STREQ( Translation::getText( "Dragon" ), "Dragon" );
}

// Codes and full names are both accepted, in lower case: "German" gives NONE, although "german" is
// used as a name elsewhere.
TEST( Translation, LanguageTypesByCodeAndName )
{
    EXPECT_EQ( Translation::getLanguageType( "af" ), LanguageType::AFRIKAANS );
    EXPECT_EQ( Translation::getLanguageType( "vietnamese" ), LanguageType::VIETNAMESE );
    EXPECT_EQ( Translation::getLanguageType( "sr" ), LanguageType::SERBIAN );
    EXPECT_EQ( Translation::getLanguageType( "pl" ), LanguageType::POLISH );
    // Pins the numeric value itself. Adding, removing or moving an enumerator before this one
    // changes it and fails here.
    EXPECT_EQ( static_cast<int>( Translation::getLanguageType( "uk" ) ), 36 );
    EXPECT_EQ( Translation::getLanguageType( "German" ), LanguageType::NONE );
    EXPECT_EQ( Translation::getLanguageType( "" ), LanguageType::NONE );
}

TEST( Translation, PluralRules )
{
    const TempDirectory directory;
    // Six forms, each naming its index, so that the form chosen can be read off the text.
    const std::string path = compile( directory, "plural.mo",
                                      poText( "UTF-8", "nplurals=6; plural=n;",
                                              "msgid \"%d dragon\"\nmsgid_plural \"%d dragons\"\n"
                                              "msgstr[0] \"form 0\"\nmsgstr[1] \"form 1\"\nmsgstr[2] \"form 2\"\n"
                                              "msgstr[3] \"form 3\"\nmsgstr[4] \"form 4\"\nmsgstr[5] \"form 5\"\n" ) );

    struct Case
    {
        // Serves the failure trace; the languages below are what select the rule.
        const char* family;
        std::vector<const char*> languages;
        // Each pair is a count and the index of the form expected for it.
        std::vector<std::pair<uint64_t, int>> counts;
    };
    // The forms follow from the language and not from the header's "plural=n", by which 0 would
    // give form 0 in the first row. The count 4294967297 is 2^32 + 1: cut to 32 bits it would be 1
    // and give form 0. Arabic goes by the last two digits from 3 on, so 103 gives form 3 as 3
    // does, and 111 gives form 4 as 11 does. Serbian has a form of its own for exactly 1, while 21
    // gives form 0. In Polish 21 gives form 2, unlike in Russian.
    const Case cases[] = {
        { "n != 1",
          { "af", "bg", "da", "de", "es", "et", "eu", "fi", "gl", "he", "hu", "id", "it", "la", "nb", "nl", "sv",
            "tr" },
          { { 0, 1 }, { 1, 0 }, { 2, 1 }, { 11, 1 }, { 21, 1 }, { 101, 1 }, { 4294967297u, 1 } } },
        { "n > 1", { "el", "fr", "pt" }, { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 100, 1 } } },
        { "arabic",
          { "ar" },
          { { 0, 0 },
            { 1, 1 },
            { 2, 2 },
            { 3, 3 },
            { 10, 3 },
            { 11, 4 },
            { 99, 4 },
            { 100, 5 },
            { 101, 5 },
            { 102, 5 },
            { 103, 3 },
            { 111, 4 } } },
        { "romanian",
          { "ro" },
          { { 1, 0 }, { 0, 1 }, { 2, 1 }, { 19, 1 }, { 20, 2 }, { 100, 2 }, { 101, 1 }, { 119, 1 }, { 120, 2 } } },
        { "slovenian",
          { "sl" },
          { { 1, 0 },
            { 101, 0 },
            { 2, 1 },
            { 102, 1 },
            { 3, 2 },
            { 4, 2 },
            { 104, 2 },
            { 5, 3 },
            { 0, 3 },
            { 11, 3 } } },
        { "serbian",
          { "sr" },
          { { 1, 3 },
            { 21, 0 },
            { 101, 0 },
            { 11, 2 },
            { 2, 1 },
            { 4, 1 },
            { 22, 1 },
            { 12, 2 },
            { 5, 2 },
            { 0, 2 } } },
        { "czech and slovak",
          { "cs", "sk" },
          { { 1, 0 }, { 2, 1 }, { 4, 1 }, { 5, 2 }, { 0, 2 }, { 22, 2 }, { 101, 2 } } },
        { "croatian, latvian and russian",
          { "hr", "lv", "ru" },
          { { 1, 0 },
            { 21, 0 },
            { 101, 0 },
            { 11, 2 },
            { 111, 2 },
            { 2, 1 },
            { 4, 1 },
            { 22, 1 },
            { 12, 2 },
            { 14, 2 },
            { 5, 2 },
            { 0, 2 } } },
        { "lithuanian",
          { "lt" },
          { { 1, 0 },
            { 21, 0 },
            { 11, 2 },
            { 2, 1 },
            { 9, 1 },
            { 29, 1 },
            { 10, 2 },
            { 12, 2 },
            { 19, 2 },
            { 0, 2 } } },
        { "macedonian", { "mk" }, { { 1, 0 }, { 11, 0 }, { 21, 0 }, { 2, 1 }, { 0, 1 }, { 12, 1 } } },
        { "polish",
          { "pl" },
          { { 1, 0 }, { 2, 1 }, { 5, 2 }, { 12, 2 }, { 22, 1 }, { 112, 2 }, { 0, 2 }, { 21, 2 }, { 24, 1 } } },
        { "belarusian and ukrainian",
          { "be", "uk" },
          { { 1, 0 }, { 21, 0 }, { 11, 2 }, { 2, 1 }, { 22, 1 }, { 12, 2 }, { 14, 2 }, { 5, 2 }, { 0, 2 } } },
    };

    for ( const Case& testCase : cases ) {
        for ( const char* language : testCase.languages ) {
            // The languages share one file, yet each code is loaded as a name of its own. The
            // assertion ends the test on failure, since the counts would otherwise be checked
            // against the previous language.
            ASSERT_TRUE( Translation::setLanguage( language, path ) ) << language;
            for ( const auto& [count, form] : testCase.counts ) {
                SCOPED_TRACE( std::string( testCase.family ) + ", " + language + ", " + std::to_string( count ) );
                EXPECT_EQ( Translation::getPluralText( "%d dragon", "%d dragons", count ),
                           "form " + std::to_string( form ) );
            }
        }
    }

    // Languages without a rule show English, as without a catalogue.
    for ( const char* language : { "ca", "vi" } ) {
        // The entry exists in the catalogue with six forms, and still neither language shows one.
        // The count 2 gives the English plural here, unlike a missing translation, which gives the
        // singular for each count.
        SCOPED_TRACE( language );
        ASSERT_TRUE( Translation::setLanguage( language, path ) );
        EXPECT_STREQ( Translation::getPluralText( "%d dragon", "%d dragons", 1 ), "%d dragon" );
        EXPECT_STREQ( Translation::getPluralText( "%d dragon", "%d dragons", 2 ), "%d dragons" );
    }

    // A form the catalogue does not have shows the English singular.
    const std::string threeForms =
        compile( directory, "three.mo",
                 poText( "UTF-8", "nplurals=3; plural=n%3;",
                         "msgid \"%d dragon\"\nmsgid_plural \"%d dragons\"\n"
                         "msgstr[0] \"form 0\"\nmsgstr[1] \"form 1\"\nmsgstr[2] \"form 2\"\n" ) );
    // Loaded as "serbian" because "sr" already holds the catalogue with six forms and would not be
    // read again.
    ASSERT_TRUE( Translation::setLanguage( "serbian", threeForms ) );
    // The count 1 selects form 3 in Serbian, one past the last of the three forms. The count 2
    // selects form 1, which exists.
    EXPECT_STREQ( Translation::getPluralText( "%d dragon", "%d dragons", 1 ), "%d dragon" );
    EXPECT_STREQ( Translation::getPluralText( "%d dragon", "%d dragons", 2 ), "form 1" );
    Translation::reset();
}

TEST( Translation, StringLower )
{
    const TempDirectory directory;
    // One real entry is needed, because a catalogue holding just a header is refused. The text is
    // plain ASCII, so the same entry suits each of the charsets below.
    const std::string entries = "msgid \"Dragon\"\nmsgstr \"x\"\n";
    const std::string german = compile( directory, "de.mo", poText( "UTF-8", "", entries ) );
    const std::string russian = compile( directory, "ru.mo", poText( "CP1251", "", entries ) );
    const std::string czech = compile( directory, "cs.mo", poText( "CP1250", "", entries ) );
    const std::string polish = compile( directory, "pl.mo", poText( "UTF-8", "", entries ) );

    // The bytes from \xC0 on are meant to be read one by one. The final \xC3\x80 is also a valid
    // UTF-8 capital letter, which shows that such sequences are not lower-cased.
    const std::string mixed = "Black DRAGON \xC0\xD7\xDF\xE0\xA8\x80\x8A\xB2\xBD\xC3\x80";
    struct Case
    {
        const char* name;
        // Empty: no catalogue.
        std::string language;
        std::string path;
        std::string expected;
    };
    // In the CP1251 row \xC0, \xC3, \xD7 and \xDF move up by 0x20, \x80, \x8A and \xA8 by 0x10,
    // and \xB2 and \xBD by one; \xE0 is lower case already. The German row returns even the ASCII
    // capitals unchanged, so the language is decided before the encoding.
    const Case cases[] = {
        { "no catalogue: ASCII only", "", "", "black dragon \xC0\xD7\xDF\xE0\xA8\x80\x8A\xB2\xBD\xC3\x80" },
        { "German keeps capitals", "german", german, mixed },
        { "CP1251 table", "russian", russian, "black dragon \xE0\xF7\xFF\xE0\xB8\x90\x9A\xB3\xBE\xE3\x90" },
        { "CP1250 table", "czech", czech, "black dragon \xE0\xF7\xFF\xE0\xB8\x90\x9A\xB3\xBE\xE3\x90" },
        { "UTF-8: ASCII only", "polish", polish, "black dragon \xC0\xD7\xDF\xE0\xA8\x80\x8A\xB2\xBD\xC3\x80" },
    };

    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.name );
        // Clears the language of the previous row, without which a row with no catalogue would
        // depend on its place in the table.
        Translation::reset();
        if ( !testCase.language.empty() ) {
            ASSERT_TRUE( Translation::setLanguage( testCase.language, testCase.path ) );
        }
        EXPECT_EQ( Translation::stringLower( mixed ), testCase.expected );
    }
    Translation::reset();
}

TEST( Translation, ReplaceInText )
{
    struct Case
    {
        const char* name;
        std::string text;
        // A plain pointer, so that a null placeholder can be passed. Null and empty both leave the
        // text as it was.
        const char* placeholder;
        std::string replacement;
        std::string expected;
    };
    // At the start of the text or of a sentence the first word keeps its capitals and the rest is
    // lowered, so "Black Dragon" becomes "Black dragon" and "DRAGON" stays. Elsewhere the whole
    // replacement is lowered. Leading blanks do not count as a start. Inserted text is not
    // searched again: with "%n X" for "%n" each placeholder is replaced once, where a search from
    // the beginning would never end.
    const Case cases[] = {
        { "after a word and after a full stop", "You meet %name. %name attacks!", "%name", "Black Dragon",
          "You meet black dragon. Black dragon attacks!" },
        { "at the start", "%name wins", "%name", "Black Dragon", "Black dragon wins" },
        { "after ? and ! with blanks", "Who?\t%n! \n %n", "%n", "Black Dragon", "Who?\tBlack dragon! \n Black dragon" },
        { "after blanks only", "  %n", "%n", "Black Dragon", "  black dragon" },
        { "after a comma", "Run, %n", "%n", "Black Dragon", "Run, black dragon" },
        { "one word at the start", "%n!", "%n", "DRAGON", "DRAGON!" },
        { "replacement holding the placeholder", "%n and %n", "%n", "%n X", "%n x and %n x" },
        { "no occurrence", "nothing here", "%n", "Dragon", "nothing here" },
        { "empty placeholder", "a %n", "", "Dragon", "a %n" },
        { "no placeholder", "a %n", nullptr, "Dragon", "a %n" },
    };

    // The table expects lower-casing of ASCII letters, which a German catalogue left current would
    // prevent.
    Translation::reset();
    for ( const Case& testCase : cases ) {
        SCOPED_TRACE( testCase.name );
        // The replacement is made in place, so each row works on a copy of its constant text.
        std::string text = testCase.text;
        Translation::replaceInText( text, testCase.placeholder, testCase.replacement );
        EXPECT_EQ( text, testCase.expected );
    }

    // German keeps the capitals everywhere.
    const TempDirectory directory;
    // If StringLower ran earlier in the same process, "german" is already loaded and this file is
    // not read. The check needs the language and not the translations, so either catalogue serves.
    ASSERT_TRUE( Translation::setLanguage(
        "german", compile( directory, "de.mo", poText( "UTF-8", "", "msgid \"Dragon\"\nmsgstr \"Drache\"\n" ) ) ) );
    std::string text = "Ihr trefft %n. %n greift an";
    Translation::replaceInText( text, "%n", "Schwarzer Drache" );
    // Both insertions keep their capitals, inside a sentence as well as after the full stop.
    EXPECT_EQ( text, "Ihr trefft Schwarzer Drache. Schwarzer Drache greift an" );
    Translation::reset();
}
