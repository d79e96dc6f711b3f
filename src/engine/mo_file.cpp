#include "engine/mo_file.h"

#include <cstdio>

#include "engine/checksum.h"
#include "engine/logging.h"
#include "engine/serialize_file.h"
#include "engine/tools.h"

namespace
{
// The loader's messages have always been logged under this name.
const char* const LOAD_NAME = "`anonymous-namespace'::MOFile::load";

constexpr uint32_t MAGIC_LITTLE_ENDIAN = 0x950412de;
constexpr uint32_t MAGIC_BIG_ENDIAN = 0xde120495;

// The header line that names the charset, as in "Content-Type: text/plain; charset=UTF-8".
const std::string CONTENT_TYPE = "Content-Type:";
const std::string CHARSET = "charset=";
constexpr size_t MIN_CONTENT_TYPE_LENGTH = 22;

struct StringEntry
{
    uint32_t length{ 0 };
    uint32_t offset{ 0 };
};

std::string hexText( uint32_t value, int digits )
{
    char text[16];
    std::snprintf( text, sizeof( text ), "0x%0*x", digits, value );
    return text;
}

// Reads entry `index` of the string table at `table`. Positions past the end land at the end, so an entry that
// lies outside the file fails the read.
bool readStringEntry( const std::vector<uint8_t>& bytes, bool isBigEndian, uint32_t table, uint32_t index,
                      StringEntry& entry )
{
    ROStreamBuf stream( bytes );
    stream.setBigEndian( isBigEndian );
    stream.skip( static_cast<size_t>( static_cast<uint64_t>( table ) + static_cast<uint64_t>( index ) * 8 ) );
    entry.length = stream.get32();
    entry.offset = stream.get32();
    return !stream.fail();
}

// A message id is its bytes up to the first zero byte (of a plural entry, the singular id). All of its bytes
// must be in the file.
bool readMessageId( const std::vector<uint8_t>& bytes, const StringEntry& entry, std::string& id )
{
    ROStreamBuf stream( bytes );
    stream.skip( entry.offset );
    if ( stream.size() < entry.length ) {
        return false;
    }
    id = std::string( stream.getStringView( entry.length ) );
    return true;
}

// A translation is as many of its bytes as the file has, split at every zero byte into its plural forms.
std::vector<std::string> readTranslation( const std::vector<uint8_t>& bytes, const StringEntry& entry )
{
    ROStreamBuf stream( bytes );
    stream.skip( entry.offset );
    const ByteView view = stream.getRawView( entry.length );
    const std::string text( reinterpret_cast<const char*>( view.data ), view.size );
    return split( text, '\0' );
}

struct CatalogueHeader
{
    bool isBigEndian{ false };
    uint32_t count{ 0 };
    uint32_t idTable{ 0 };
    uint32_t translationTable{ 0 };
};

// The header's fields follow one another: magic, revision, string count, id table offset, translation table
// offset. The message that says what is wrong with them, or empty.
std::string readHeader( const std::vector<uint8_t>& bytes, const std::string& path, CatalogueHeader& header )
{
    const std::string ioError = "I/O error when parsing " + path;

    ROStreamBuf stream( bytes );
    uint32_t magic = 0;
    for ( int i = 0; i < 4; ++i ) {
        magic |= static_cast<uint32_t>( stream.get8() ) << ( 8 * i );
    }
    if ( stream.fail() ) {
        return ioError;
    }
    if ( magic != MAGIC_LITTLE_ENDIAN && magic != MAGIC_BIG_ENDIAN ) {
        return "Incorrect magic number " + hexText( magic, 8 ) + " for " + path;
    }
    header.isBigEndian = magic == MAGIC_BIG_ENDIAN;
    stream.setBigEndian( header.isBigEndian );

    const uint32_t revision = stream.get32();
    if ( stream.fail() ) {
        return ioError;
    }
    // Only the major revision (the upper half) must be 0; minor revisions add nothing that is read here.
    if ( ( revision >> 16 ) != 0 ) {
        return "Incorrect major version " + hexText( revision >> 16, 4 ) + " for " + path;
    }

    header.count = stream.get32();
    if ( header.count == 0 ) {
        return "There are no translated strings in " + path;
    }
    header.idTable = stream.get32();
    header.translationTable = stream.get32();
    return stream.fail() ? ioError : std::string();
}

// The charset that the catalogue header names on its content-type line; empty when it names none.
std::string readEncoding( const std::vector<uint8_t>& bytes, const StringEntry& headerEntry )
{
    for ( const std::string& line : split( readTranslation( bytes, headerEntry ).front(), '\n' ) ) {
        if ( line.size() >= MIN_CONTENT_TYPE_LENGTH && line.compare( 0, CONTENT_TYPE.size(), CONTENT_TYPE ) == 0 ) {
            const size_t charset = line.find( CHARSET );
            if ( charset != std::string::npos ) {
                return line.substr( charset + CHARSET.size() );
            }
        }
    }
    return {};
}

uint32_t checksumOf( std::string_view text )
{
    return calculateCRC32( reinterpret_cast<const uint8_t*>( text.data() ), text.size() );
}
} // namespace

bool MOFile::fail( const std::string& message )
{
    _loadError = message;
    logError( LOAD_NAME, message );
    return false;
}

bool MOFile::load( const std::string& name, const std::string& path )
{
    *this = MOFile();

    std::vector<uint8_t> bytes;
    {
        StreamFile file;
        if ( !file.open( path, "rb" ) ) {
            return false;
        }
        bytes = file.getRaw( 0 );
        if ( file.fail() ) {
            return fail( "I/O error when reading " + path );
        }
    }

    CatalogueHeader header;
    const std::string headerError = readHeader( bytes, path, header );
    if ( !headerError.empty() ) {
        return fail( headerError );
    }

    if ( !readMessages( bytes, header.isBigEndian, header.count, header.idTable, header.translationTable, path ) ) {
        return false;
    }
    if ( _translations.empty() ) {
        return fail( "There are no translated strings in " + path );
    }

    _language = Translation::getLanguageType( name );
    // Entry 0's translation is the catalogue header.
    StringEntry headerEntry;
    if ( !readStringEntry( bytes, header.isBigEndian, header.translationTable, 0, headerEntry ) ) {
        _translations.clear();
        return fail( "I/O error when parsing " + path );
    }
    _encoding = readEncoding( bytes, headerEntry );

    _isValid = true;
    return true;
}

bool MOFile::readMessages( const std::vector<uint8_t>& bytes, bool isBigEndian, uint32_t count, uint32_t idTable,
                           uint32_t translationTable, const std::string& path )
{
    for ( uint32_t i = 0; i < count; ++i ) {
        StringEntry idEntry;
        if ( !readStringEntry( bytes, isBigEndian, idTable, i, idEntry ) ) {
            _translations.clear();
            return fail( "I/O error when parsing " + path );
        }
        // The entry with the empty id is the catalogue header.
        if ( idEntry.length == 0 ) {
            continue;
        }

        std::string id;
        StringEntry translationEntry;
        if ( !readMessageId( bytes, idEntry, id ) ||
             !readStringEntry( bytes, isBigEndian, translationTable, i, translationEntry ) ) {
            _translations.clear();
            return fail( "I/O error when parsing " + path );
        }
        if ( translationEntry.length == 0 ) {
            continue;
        }

        const uint32_t key = checksumOf( id );
        if ( _translations.count( key ) > 0 ) {
            // The first message keeps the key; loading goes on.
            logError( LOAD_NAME, "Hash collision detected for string \"" + id + "\"" );
            continue;
        }
        _translations.emplace( key, Message{ std::move( id ), readTranslation( bytes, translationEntry ) } );
    }
    return true;
}

const std::vector<std::string>* MOFile::find( std::string_view id ) const
{
    const auto found = _translations.find( checksumOf( id ) );
    if ( found == _translations.end() || found->second.id != id ) {
        return nullptr;
    }
    return &found->second.forms;
}
