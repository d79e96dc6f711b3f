/*
 * Loads the directory of a resource archive into a map and reads single entries from the open file
 * on request. open runs readHeader, which leaves the file positioned at the entry count, and then
 * readDirectory, which reads on from there. Each refused step goes through refuse, which adds the
 * problem to the details already gathered in _refusal. open and getFile hold the same mutex, since
 * they share one file position and one map. The bytes handed out are still compressed.
 */
#include "engine/q7r_file.h"

#include "engine/tools.h"

namespace
{
// Magic (4 bytes), directory offset (4 bytes) and at least an entry count (4 bytes).
constexpr int32_t MINIMUM_ARCHIVE_SIZE = 12;
// The directory can start no earlier than the end of the header: 4 bytes of magic and 4 of offset.
constexpr uint32_t MINIMUM_DIRECTORY_OFFSET = 8;

// The rule of a stored or a referring entry that this record breaks.
ArchiveProblem findRecordProblem( const FileEntry& entry, uint64_t fileSize )
{
    // Position 0 holds the magic, so no stored bytes can start there and the value is free to mark
    // a reference.
    if ( entry.offset == 0 ) {
        return entry.reference.empty() ? ArchiveProblem::NO_REFERENCE : ArchiveProblem::NONE;
    }
    if ( !entry.reference.empty() ) {
        return ArchiveProblem::STORED_WITH_REFERENCE;
    }
    if ( entry.size == 0 ) {
        return ArchiveProblem::ZERO_SIZE;
    }
    if ( entry.compressedSize == 0 ) {
        return ArchiveProblem::ZERO_COMPRESSED_SIZE;
    }
    // The sum is taken in 64 bits so that a huge size cannot wrap around.
    if ( static_cast<uint64_t>( entry.offset ) + entry.size > fileSize ) {
        return ArchiveProblem::OUTSIDE_FILE;
    }
    // An entry that ends exactly at the end of the file passes. The compressed size is only tested
    // for zero.
    return ArchiveProblem::NONE;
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
    _refusal = {};
    if ( path.empty() || !_file.open( path, "rb" ) ) {
        return refuse( ArchiveProblem::CANNOT_READ );
    }
    // readDirectory fills the map as it goes, so a bad third record leaves the first two behind;
    // they are cleared to keep a refused archive empty.
    if ( !readHeader() || !readDirectory() ) {
        _entries.clear();
        return false;
    }
    return true;
}

// Returns false so that callers can return its result directly. The other fields stay as they are,
// to tell how far reading got.
bool ArchiveFile::refuse( ArchiveProblem problem )
{
    _refusal.problem = problem;
    return false;
}

bool ArchiveFile::readHeader()
{
    const int32_t fileSize = _file.totalSize();
    if ( _file.fail() || fileSize < 0 ) {
        return refuse( ArchiveProblem::CANNOT_READ );
    }
    _refusal.fileSize = static_cast<uint64_t>( fileSize );
    if ( fileSize < MINIMUM_ARCHIVE_SIZE ) {
        return refuse( ArchiveProblem::TOO_SHORT );
    }

    for ( const uint8_t expected : ARCHIVE_MAGIC ) {
        if ( _file.get8() != expected ) {
            return refuse( ArchiveProblem::WRONG_MAGIC );
        }
    }

    _refusal.directoryOffset = _file.getLE32();
    // In a 100-byte file the offsets 8 to 99 pass. An offset of 97 leaves 3 bytes, which
    // readDirectory then refuses as COUNT_CUT_SHORT.
    if ( _refusal.directoryOffset < MINIMUM_DIRECTORY_OFFSET || _refusal.directoryOffset >= _refusal.fileSize ) {
        return refuse( ArchiveProblem::DIRECTORY_OUTSIDE_FILE );
    }
    // The cast loses nothing: the offset is below a file size that came from an int32_t.
    _file.seek( static_cast<int32_t>( _refusal.directoryOffset ) );
    return true;
}

bool ArchiveFile::readDirectory()
{
    _refusal.recordCount = _file.getLE32();
    if ( _file.fail() ) {
        return refuse( ArchiveProblem::COUNT_CUT_SHORT );
    }
    if ( _refusal.recordCount == 0 ) {
        return refuse( ArchiveProblem::NO_ENTRIES );
    }

    for ( uint32_t i = 0; i < _refusal.recordCount; ++i ) {
        _refusal.recordIndex = i;
        // The record is read straight into the refusal, so that a failure midway shows what was
        // read; it is emptied first so that nothing of the previous record remains.
        FileEntry& entry = _refusal.record;
        entry = {};
        _refusal.recordName.clear();
        entry.offset = _file.getLE32();
        entry.size = _file.getLE32();
        entry.compressedSize = _file.getLE32();
        entry.auxValue1 = _file.getLE32();

        const uint16_t nameLength = _file.getLE16();
        // Tested before the length, so that a file ending here is not reported as an empty name.
        if ( _file.fail() ) {
            return refuse( ArchiveProblem::RECORD_CUT_SHORT );
        }
        if ( nameLength == 0 ) {
            return refuse( ArchiveProblem::EMPTY_NAME );
        }
        _refusal.recordName = toLower( _file.toString( nameLength ) );
        entry.auxText = readText( _file );
        entry.reference = toLower( readText( _file ) );
        entry.auxValue2 = _file.getLE32();
        // The fail flag stays set once a read fails, so one test covers the three texts and the
        // last number.
        if ( _file.fail() ) {
            return refuse( ArchiveProblem::RECORD_CUT_SHORT );
        }

        const ArchiveProblem problem = findRecordProblem( entry, _refusal.fileSize );
        if ( problem != ArchiveProblem::NONE ) {
            return refuse( problem );
        }

        // The first record of a name wins.
        _entries.emplace( _refusal.recordName, entry );
    }

    // Wipes the progress details too, so after success the refusal holds only default values.
    _refusal = {};
    return true;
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
    // The cast is lossless, as open accepted only entries that end within a file of int32_t size.
    _file.seek( static_cast<int32_t>( entry.offset ) );
    if ( _file.fail() ) {
        return {};
    }
    // The number of stored bytes is size, not compressedSize.
    return _file.getRaw( entry.size );
}
