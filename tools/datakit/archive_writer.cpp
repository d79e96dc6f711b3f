/*
 * Lays out an archive in memory and can write it to a file. The add methods only collect records;
 * write checks them all, works out where each part will lie and then emits the bytes in that
 * order. The directory is serialised twice, first with zero offsets to learn its size and then
 * with the real ones. An empty result stands for failure all the way up to writeFile.
 */
#include "datakit/archive_writer.h"

#include <limits>

#include "datakit/byte_writer.h"
#include "datakit/file_io.h"
#include "datakit/gzip_writer.h"
#include "engine/q7r_file.h"

namespace
{
bool fitsIn16( const std::string& text )
{
    return text.size() <= std::numeric_limits<uint16_t>::max();
}

// The length field has 16 bits and a longer text would have its length cut, so write() tests each
// text with fitsIn16 first.
void putText16( datakit::ByteWriter& writer, const std::string& text )
{
    writer.put16( static_cast<uint32_t>( text.size() ) );
    writer.putText( text );
}
} // namespace

namespace datakit
{
void ArchiveWriter::addEntry( const std::string& name, std::vector<uint8_t> stored )
{
    ArchiveRecord record;
    record.name = name;
    record.stored = std::move( stored );
    _records.push_back( std::move( record ) );
}

void ArchiveWriter::addCompressedEntry( const std::string& name, const std::vector<uint8_t>& data,
                                        const GzipOptions& options )
{
    addEntry( name, gzipBytes( data, options ) );
}

void ArchiveWriter::addReference( const std::string& name, const std::string& reference )
{
    ArchiveRecord record;
    record.name = name;
    record.reference = reference;
    _records.push_back( std::move( record ) );
}

void ArchiveWriter::addRecord( ArchiveRecord record )
{
    _records.push_back( std::move( record ) );
}

// Needs one offset for each record, in the order of _records, with 0 for a record that only refers
// to another.
std::vector<uint8_t> ArchiveWriter::directoryBytes( const std::vector<uint32_t>& offsets ) const
{
    ByteWriter writer;
    writer.put32( static_cast<uint32_t>( _records.size() ) );
    for ( size_t i = 0; i < _records.size(); ++i ) {
        const ArchiveRecord& record = _records[i];
        const uint32_t size = static_cast<uint32_t>( record.stored.size() );
        writer.put32( offsets[i] );
        writer.put32( size );
        // A compressedSize other than 0 is written as given and not compared with the stored
        // bytes.
        writer.put32( record.compressedSize != 0 ? record.compressedSize : size );
        writer.put32( record.auxValue1 );
        putText16( writer, record.name );
        putText16( writer, record.auxText );
        putText16( writer, record.reference );
        writer.put32( record.auxValue2 );
    }
    return writer.release();
}

std::vector<uint8_t> ArchiveWriter::write() const
{
    // An archive without entries is not built, as the engine's reader has a refusal for a count of
    // 0.
    if ( _records.empty() || _records.size() > std::numeric_limits<uint32_t>::max() ) {
        return {};
    }
    for ( const ArchiveRecord& record : _records ) {
        if ( record.name.empty() || !fitsIn16( record.name ) || !fitsIn16( record.auxText ) ||
             !fitsIn16( record.reference ) ) {
            return {};
        }
        // The reader accepts a record only when it either stores bytes or refers to another entry.
        if ( record.stored.empty() == record.reference.empty() ) {
            return {};
        }
    }

    constexpr size_t headerSize = 8;
    // The directory's size does not depend on the offsets it holds, so a directory placed first is sized before
    // the offsets are known.
    const size_t directorySize = directoryBytes( std::vector<uint32_t>( _records.size(), 0 ) ).size();
    // Counted in 64 bits so that passing the 32-bit limit can be noticed. With the default layout
    // and entries of 100 and 50 bytes, the offsets are 8 and 108 and the directory lies at 158.
    uint64_t position = headerSize + ( _layout.directoryFirst ? directorySize : 0 );
    std::vector<uint32_t> offsets;
    for ( const ArchiveRecord& record : _records ) {
        // A reference takes no room and no gap, so position stays where it is.
        if ( record.stored.empty() ) {
            offsets.push_back( 0 );
            continue;
        }
        position += _layout.gapBeforeEntries;
        offsets.push_back( static_cast<uint32_t>( position ) );
        position += record.stored.size();
        if ( position > std::numeric_limits<uint32_t>::max() ) {
            return {};
        }
    }
    const uint64_t directoryOffset = _layout.directoryFirst ? headerSize : position;
    // Covers the whole file, including a directory and padding that come after the last entry.
    if ( directoryOffset + directorySize + _layout.bytesAtEnd > std::numeric_limits<uint32_t>::max() ) {
        return {};
    }

    ByteWriter writer;
    writer.putBytes( ARCHIVE_MAGIC.data(), ARCHIVE_MAGIC.size() );
    writer.put32( static_cast<uint32_t>( directoryOffset ) );
    const std::vector<uint8_t> directory = directoryBytes( offsets );
    if ( _layout.directoryFirst ) {
        writer.putBytes( directory );
    }
    // Must follow the same order and gap rule as the loop that computed the offsets, or the
    // directory would point at the wrong bytes.
    for ( const ArchiveRecord& record : _records ) {
        if ( !record.stored.empty() ) {
            writer.putZeros( _layout.gapBeforeEntries );
            writer.putBytes( record.stored );
        }
    }
    if ( !_layout.directoryFirst ) {
        writer.putBytes( directory );
    }
    writer.putZeros( _layout.bytesAtEnd );
    return writer.release();
}

bool ArchiveWriter::writeFile( const std::string& path ) const
{
    const std::vector<uint8_t> bytes = write();
    // When the build fails, writeBinaryFile is not called.
    return !bytes.empty() && writeBinaryFile( path, bytes );
}
} // namespace datakit
