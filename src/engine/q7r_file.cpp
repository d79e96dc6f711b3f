#include "engine/q7r_file.h"

#include "engine/tools.h"

namespace
{
// Magic (4 bytes), directory offset (4 bytes) and at least an entry count (4 bytes).
constexpr int32_t MINIMUM_ARCHIVE_SIZE = 12;
constexpr uint32_t MINIMUM_DIRECTORY_OFFSET = 8;

bool isWellFormed( const FileEntry& entry, uint32_t fileSize )
{
    if ( entry.offset == 0 ) {
        return !entry.reference.empty();
    }

    // The sum is taken in 64 bits so that a huge size cannot wrap around.
    return entry.size > 0 && entry.compressedSize > 0 && entry.offset < fileSize &&
           static_cast<uint64_t>( entry.offset ) + entry.size <= fileSize && entry.reference.empty();
}

std::string readText( StreamFile& file )
{
    const uint16_t length = file.getLE16();
    return length > 0 ? file.toString( length ) : std::string();
}
} // namespace

bool ArchiveFile::open( const std::string& path )
{
    const std::lock_guard<std::mutex> guard( _mutex );

    _entries.clear();
    if ( path.empty() || !_file.open( path, "rb" ) ) {
        return false;
    }

    const int32_t fileSize = _file.totalSize();
    if ( _file.fail() || fileSize < MINIMUM_ARCHIVE_SIZE ) {
        return false;
    }

    for ( const uint8_t expected : ARCHIVE_MAGIC ) {
        if ( _file.get8() != expected ) {
            return false;
        }
    }

    const uint32_t directoryOffset = _file.getLE32();
    if ( directoryOffset < MINIMUM_DIRECTORY_OFFSET || directoryOffset >= static_cast<uint32_t>( fileSize ) ) {
        return false;
    }
    _file.seek( static_cast<int32_t>( directoryOffset ) );

    if ( !readDirectory( static_cast<uint32_t>( fileSize ) ) ) {
        _entries.clear();
        return false;
    }
    return true;
}

bool ArchiveFile::readDirectory( uint32_t fileSize )
{
    const uint32_t count = _file.getLE32();
    if ( count == 0 ) {
        return false;
    }

    for ( uint32_t i = 0; i < count; ++i ) {
        FileEntry entry;
        entry.offset = _file.getLE32();
        entry.size = _file.getLE32();
        entry.compressedSize = _file.getLE32();
        entry.auxValue1 = _file.getLE32();

        const uint16_t nameLength = _file.getLE16();
        if ( nameLength == 0 ) {
            return false;
        }
        std::string name = toLower( _file.toString( nameLength ) );
        entry.auxText = readText( _file );
        entry.reference = toLower( readText( _file ) );
        entry.auxValue2 = _file.getLE32();

        // A record cut short by the end of the file, or one that does not describe readable bytes.
        if ( _file.fail() || !isWellFormed( entry, fileSize ) ) {
            return false;
        }

        // The first record of a name wins.
        _entries.emplace( std::move( name ), std::move( entry ) );
    }

    return !_file.fail();
}

std::vector<uint8_t> ArchiveFile::getFile( const std::string& name )
{
    const std::lock_guard<std::mutex> guard( _mutex );

    const auto found = _entries.find( name );
    if ( found == _entries.end() ) {
        return {};
    }

    const FileEntry& entry = found->second;
    if ( !entry.reference.empty() || entry.size == 0 ) {
        return {};
    }

    // Each read stands alone: an earlier failed read must not spoil this one.
    _file.setFail( false );
    _file.seek( static_cast<int32_t>( entry.offset ) );
    if ( _file.fail() ) {
        return {};
    }
    return _file.getRaw( entry.size );
}
