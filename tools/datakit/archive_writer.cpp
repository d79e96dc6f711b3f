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

void ArchiveWriter::addCompressedEntry( const std::string& name, const std::vector<uint8_t>& data )
{
    addEntry( name, gzipBytes( data ) );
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

std::vector<uint8_t> ArchiveWriter::write() const
{
    if ( _records.empty() || _records.size() > std::numeric_limits<uint32_t>::max() ) {
        return {};
    }

    ByteWriter writer;
    writer.putBytes( ARCHIVE_MAGIC.data(), ARCHIVE_MAGIC.size() );
    writer.put32( 0 );

    std::vector<uint32_t> offsets;
    for ( const ArchiveRecord& record : _records ) {
        if ( record.name.empty() || !fitsIn16( record.name ) || !fitsIn16( record.auxText ) ||
             !fitsIn16( record.reference ) ) {
            return {};
        }
        // The reader accepts a record only when it either stores bytes or refers to another entry.
        if ( record.stored.empty() == record.reference.empty() ) {
            return {};
        }
        if ( record.stored.empty() ) {
            offsets.push_back( 0 );
            continue;
        }
        if ( writer.size() + record.stored.size() > std::numeric_limits<uint32_t>::max() ) {
            return {};
        }
        offsets.push_back( static_cast<uint32_t>( writer.size() ) );
        writer.putBytes( record.stored );
    }

    const size_t directoryOffset = writer.size();
    if ( directoryOffset > std::numeric_limits<uint32_t>::max() ) {
        return {};
    }
    writer.patch32( 4, static_cast<uint32_t>( directoryOffset ) );

    writer.put32( static_cast<uint32_t>( _records.size() ) );
    for ( size_t i = 0; i < _records.size(); ++i ) {
        const ArchiveRecord& record = _records[i];
        const uint32_t size = static_cast<uint32_t>( record.stored.size() );
        writer.put32( offsets[i] );
        writer.put32( size );
        writer.put32( record.compressedSize != 0 ? record.compressedSize : size );
        writer.put32( record.auxValue1 );
        putText16( writer, record.name );
        putText16( writer, record.auxText );
        putText16( writer, record.reference );
        writer.put32( record.auxValue2 );
    }
    return writer.release();
}

bool ArchiveWriter::writeFile( const std::string& path ) const
{
    const std::vector<uint8_t> bytes = write();
    return !bytes.empty() && writeBinaryFile( path, bytes );
}
} // namespace datakit
