/*
 * Walks an archive's header and directory without the engine's reader and stops at the first
 * broken rule, which it puts into words. readHeader checks the size, magic and directory offset
 * and hands that offset to readDirectory, which parses the records through a DirectoryReader and
 * tests each with recordProblem. All of them write into one ArchiveScan, whose isValid turns true
 * only when the whole directory has passed. Stored bytes are never read; only their place is
 * compared with the file size.
 */
#include "datakit/archive_scan.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace
{
// The 8 header bytes plus the 4 bytes of the entry count.
constexpr uint64_t MINIMUM_FILE_SIZE = 12;
constexpr uint64_t HEADER_SIZE = 8;
const uint8_t MAGIC[4] = { 'Q', '7', 'R', 0x05 };

std::string hexBytes( const uint8_t* bytes, size_t count )
{
    std::string text;
    char buffer[4];
    for ( size_t i = 0; i < count; ++i ) {
        std::snprintf( buffer, sizeof( buffer ), i == 0 ? "%02X" : " %02X", bytes[i] );
        text += buffer;
    }
    return text;
}

// Reads the directory bytes; remembers where a read first ran past their end.
class DirectoryReader
{
public:
    DirectoryReader( std::vector<uint8_t> bytes, uint64_t start ) : _bytes( std::move( bytes ) ), _start( start ) {}

    // Puts count bytes together, lowest first: 10 02 00 00 gives 0x0210, which is 528. The result
    // has 32 bits, so count must not exceed 4.
    uint32_t get( size_t count )
    {
        uint32_t value = 0;
        for ( size_t i = 0; i < count; ++i ) {
            value |= static_cast<uint32_t>( byte() ) << ( 8 * i );
        }
        return value;
    }

    // Consumes all length bytes even when a zero byte ends the text earlier, so that the next
    // field is read from its right place: a length of 5 over "ab", a zero and "cd" returns "ab"
    // and moves on by 5.
    std::string text( size_t length )
    {
        std::string result;
        for ( size_t i = 0; i < length; ++i ) {
            result.push_back( static_cast<char>( byte() ) );
        }
        return result.substr( 0, result.find( '\0' ) );
    }

    // Once set it stays set, so a caller may read several fields and ask once afterwards.
    bool failed() const { return _failed; }
    uint64_t filePosition() const { return _start + _position; }

private:
    uint8_t byte()
    {
        if ( _position >= _bytes.size() ) {
            // Past the end the position stands still and zeros are handed out, so a length field
            // that is cut off cannot start a long read.
            _failed = true;
            return 0;
        }
        return _bytes[_position++];
    }

    std::vector<uint8_t> _bytes;
    uint64_t _start;
    size_t _position{ 0 };
    bool _failed{ false };
};

std::string toLower( std::string text )
{
    // Changes only A to Z, whatever the locale; other bytes stay as they are.
    for ( char& character : text ) {
        if ( character >= 'A' && character <= 'Z' ) {
            character = static_cast<char>( character - 'A' + 'a' );
        }
    }
    return text;
}

// The rule of a well-formed record that this one breaks; empty when it keeps them all.
std::string recordProblem( const datakit::ScannedRecord& record, uint64_t fileSize )
{
    std::ostringstream out;
    // Offset 0 marks a record that refers to another entry; its sizes are not checked.
    if ( record.offset == 0 ) {
        if ( record.reference.empty() ) {
            out << "is at offset 0 but refers to no other entry";
        }
    } else if ( !record.reference.empty() ) {
        out << "has stored bytes and also refers to \"" << record.reference << "\"";
    } else if ( record.size == 0 ) {
        out << "has a size of 0";
    } else if ( record.compressedSize == 0 ) {
        // Added in 64 bits: with an offset of 4294967295 and a size of 10, a 32-bit sum would wrap
        // round to 9 and pass.
        out << "has a compressed size of 0";
    } else if ( static_cast<uint64_t>( record.offset ) + record.size > fileSize ) {
        out << "reaches past the end of the file (offset " << record.offset << ", size " << record.size
            << ", file size " << fileSize << ")";
    }
    return out.str();
}

// Checks the file size, the magic and the directory offset; the offset, or nothing with the problem noted.
std::optional<uint64_t> readHeader( std::ifstream& file, datakit::ArchiveScan& scan )
{
    file.seekg( 0, std::ios::end );
    const std::streamoff end = file.tellg();
    // tellg gives -1 on failure, which would become a huge size if it were converted first.
    if ( end < 0 ) {
        scan.problem = "the file size cannot be determined";
        return std::nullopt;
    }
    scan.fileSize = static_cast<uint64_t>( end );
    if ( scan.fileSize < MINIMUM_FILE_SIZE ) {
        scan.problem = "the file is too short: " + std::to_string( scan.fileSize ) + " bytes, at least " +
                       std::to_string( MINIMUM_FILE_SIZE ) + " are needed";
        return std::nullopt;
    }

    uint8_t header[HEADER_SIZE];
    file.seekg( 0 );
    if ( !file.read( reinterpret_cast<char*>( header ), HEADER_SIZE ) ) {
        scan.problem = "the header cannot be read";
        return std::nullopt;
    }
    if ( !std::equal( std::begin( MAGIC ), std::end( MAGIC ), header ) ) {
        scan.problem =
            "wrong magic: the file starts with " + hexBytes( header, 4 ) + ", an archive with " + hexBytes( MAGIC, 4 );
        return std::nullopt;
    }
    const uint64_t directoryOffset = static_cast<uint64_t>( header[4] ) | static_cast<uint64_t>( header[5] ) << 8 |
                                     static_cast<uint64_t>( header[6] ) << 16 |
                                     static_cast<uint64_t>( header[7] ) << 24;
    // Passing this does not promise a whole entry count: in a 12-byte file offset 8 leaves exactly
    // its 4 bytes, while offset 11 passes here and fails in readDirectory.
    if ( directoryOffset < HEADER_SIZE || directoryOffset >= scan.fileSize ) {
        scan.problem = "the directory offset " + std::to_string( directoryOffset ) +
                       " lies outside the file: it must be at least " + std::to_string( HEADER_SIZE ) +
                       " and less than the file size " + std::to_string( scan.fileSize );
        return std::nullopt;
    }
    return directoryOffset;
}

// Reads every record of the directory; false with the problem noted at the first record that breaks a rule.
bool readDirectory( std::ifstream& file, uint64_t directoryOffset, datakit::ArchiveScan& scan )
{
    file.seekg( static_cast<std::streamoff>( directoryOffset ) );
    // Takes everything up to the end of the file, because the directory's length is stored
    // nowhere; bytes after the last record are not looked at.
    std::vector<uint8_t> directory( ( std::istreambuf_iterator<char>( file ) ), std::istreambuf_iterator<char>() );
    DirectoryReader reader( std::move( directory ), directoryOffset );

    const uint32_t count = reader.get( 4 );
    if ( reader.failed() ) {
        scan.problem = "the directory is cut short before its entry count";
        return false;
    }
    if ( count == 0 ) {
        scan.problem = "the directory's entry count is 0";
        return false;
    }
    // The count comes from the file and may be far too large, so no memory is reserved for it; the
    // loop ends at the first record that runs past the end.
    for ( uint32_t index = 0; index < count; ++index ) {
        const std::string place = "record " + std::to_string( index + 1 ) + " of " + std::to_string( count );
        const uint64_t recordStart = reader.filePosition();
        datakit::ScannedRecord record;
        record.offset = reader.get( 4 );
        record.size = reader.get( 4 );
        record.compressedSize = reader.get( 4 );
        record.auxValue1 = reader.get( 4 );
        const uint32_t nameLength = reader.get( 2 );
        // Asks failed() first, since a length that is cut off also reads as 0 and would be
        // reported as an empty name.
        if ( !reader.failed() && nameLength == 0 ) {
            scan.problem = place + " has a name length of 0";
            return false;
        }
        record.name = toLower( reader.text( nameLength ) );
        record.auxText = reader.text( reader.get( 2 ) );
        record.reference = toLower( reader.text( reader.get( 2 ) ) );
        record.auxValue2 = reader.get( 4 );
        // One test covers all the fields above, and it comes before recordProblem so that zeros
        // from missing bytes are not judged as real values.
        if ( reader.failed() ) {
            scan.problem = "the directory is cut short in " + place + " (it starts at byte " +
                           std::to_string( recordStart ) + " of " + std::to_string( scan.fileSize ) + ")";
            return false;
        }
        const std::string problem = recordProblem( record, scan.fileSize );
        if ( !problem.empty() ) {
            scan.problem = "the entry \"" + record.name + "\" " + problem;
            return false;
        }
        scan.records.push_back( std::move( record ) );
    }
    return true;
}
} // namespace

namespace datakit
{
ArchiveScan scanArchive( const std::string& path )
{
    ArchiveScan scan;
    std::ifstream file( path, std::ios::binary );
    if ( !file ) {
        scan.problem = "the file cannot be opened";
        return scan;
    }
    const std::optional<uint64_t> directoryOffset = readHeader( file, scan );
    if ( directoryOffset ) {
        // After a failure, records still holds those read before the broken one.
        scan.isValid = readDirectory( file, *directoryOffset, scan );
    }
    return scan;
}
} // namespace datakit
