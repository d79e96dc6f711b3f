/*
 * Makes message catalogues for tests, either by running msgfmt on PO text or by writing the MO
 * bytes directly, which allows both byte orders and any revision number. A third function puts the
 * PO header in front of given entries. The direct writer fixes the offsets of all parts first and
 * then emits the parts in that same order, so the offsets hold only while the two agree.
 */
#include "support/mo_catalogue.h"

#include <chrono>

#include "support/process.h"
#include "support/temp_directory.h"

bool compileCatalogue( const std::string& poText, const std::string& moPath, std::string& error,
                       const std::vector<std::string>& options )
{
    const TempDirectory work;
    const std::string poPath = work.file( "catalogue.po" );
    writeTextFile( poPath, poText );

    ChildProcess msgfmt;
    std::vector<std::string> arguments = options;
    arguments.insert( arguments.end(), { "-o", moPath, poPath } );
    if ( !msgfmt.start( "/usr/bin/msgfmt", arguments, {}, {}, work.path() ) ) {
        error = "msgfmt does not start (is gettext installed?)";
        return false;
    }
    const std::optional<int> status = msgfmt.waitForExit( std::chrono::seconds( 60 ) );
    // An empty optional also differs from 0, so a run that gives no exit status within 60 seconds
    // counts as failed.
    if ( status != 0 ) {
        error = "msgfmt failed: " + msgfmt.standardError();
        return false;
    }
    return true;
}

std::vector<uint8_t> buildMoFile( const std::vector<MoMessage>& messages, bool isBigEndian, uint32_t revision,
                                  MoLayout* layout )
{
    std::vector<uint8_t> bytes;
    auto put32 = [&bytes, isBigEndian]( uint32_t value ) {
        for ( int i = 0; i < 4; ++i ) {
            const int shift = isBigEndian ? 24 - 8 * i : 8 * i;
            bytes.push_back( static_cast<uint8_t>( value >> shift ) );
        }
    };

    const auto count = static_cast<uint32_t>( messages.size() );
    MoLayout parts;
    // The header is seven 32-bit words, 28 bytes, and each table entry is two words, length and
    // offset. Two messages put the tables at 28 and 44 and the first id at 60.
    parts.idTable = 28;
    parts.translationTable = parts.idTable + 8 * messages.size();
    parts.idStrings = parts.translationTable + 8 * messages.size();
    size_t offset = parts.idStrings;
    for ( const MoMessage& message : messages ) {
        // One more byte for the terminating zero, which the lengths in the tables leave out.
        offset += message.id.size() + 1;
    }
    parts.translationStrings = offset;

    // Written in the chosen byte order like the other numbers; a reader tells the order from how
    // this one reads.
    put32( 0x950412de );
    put32( revision );
    put32( count );
    put32( static_cast<uint32_t>( parts.idTable ) );
    put32( static_cast<uint32_t>( parts.translationTable ) );
    // A hash table size of 0 means that there is none.
    put32( 0 );
    put32( static_cast<uint32_t>( parts.idStrings ) );

    offset = parts.idStrings;
    for ( const MoMessage& message : messages ) {
        put32( static_cast<uint32_t>( message.id.size() ) );
        put32( static_cast<uint32_t>( offset ) );
        offset += message.id.size() + 1;
    }
    // The offset has reached translationStrings by now, just past the last id, and runs on from
    // there.
    for ( const MoMessage& message : messages ) {
        put32( static_cast<uint32_t>( message.translation.size() ) );
        put32( static_cast<uint32_t>( offset ) );
        offset += message.translation.size() + 1;
    }
    for ( const MoMessage& message : messages ) {
        bytes.insert( bytes.end(), message.id.begin(), message.id.end() );
        bytes.push_back( 0 );
    }
    for ( const MoMessage& message : messages ) {
        bytes.insert( bytes.end(), message.translation.begin(), message.translation.end() );
        bytes.push_back( 0 );
    }

    if ( layout != nullptr ) {
        *layout = parts;
    }
    return bytes;
}

std::string poText( const std::string& charset, const std::string& pluralForms, const std::string& entries )
{
    std::string text = "msgid \"\"\n"
                       "msgstr \"\"\n"
                       "\"Project-Id-Version: tarnwick tests\\n\"\n"
                       "\"MIME-Version: 1.0\\n\"\n"
                       "\"Content-Type: text/plain; charset=" +
                       charset + "\\n\"\n\"Content-Transfer-Encoding: 8bit\\n\"\n";
    if ( !pluralForms.empty() ) {
        text += "\"Plural-Forms: " + pluralForms + "\\n\"\n";
    }
    // The blank line separates the header, the entry with the empty msgid, from the entries that
    // follow.
    return text + "\n" + entries;
}
