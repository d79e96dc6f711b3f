#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/byte_builder.h"

// One directory record exactly as it goes into the file; texts are written with their length, zero bytes included.
struct ArchiveRecord
{
    uint32_t offset{ 0 };
    uint32_t size{ 0 };
    uint32_t compressedSize{ 0 };
    uint32_t auxValue1{ 0 };
    std::string name;
    std::string auxText;
    std::string reference;
    uint32_t auxValue2{ 0 };
};

// Builds ".q7r" archive bytes: the header, the stored entry bytes in order, then the directory.
class ArchiveBuilder
{
public:
    // Stores the bytes and adds a record for them.
    ArchiveBuilder& addEntry( const std::string& name, const std::vector<uint8_t>& bytes )
    {
        ArchiveRecord record;
        record.offset = static_cast<uint32_t>( HEADER_SIZE + _data.size() );
        record.size = static_cast<uint32_t>( bytes.size() );
        record.compressedSize = record.size;
        record.name = name;
        _data.bytes( bytes );
        return addRecord( record );
    }

    ArchiveBuilder& addReference( const std::string& name, const std::string& reference )
    {
        ArchiveRecord record;
        record.name = name;
        record.reference = reference;
        return addRecord( record );
    }

    ArchiveBuilder& addRecord( const ArchiveRecord& record )
    {
        _records.push_back( record );
        return *this;
    }

    // Offset of the next stored byte.
    uint32_t nextOffset() const { return static_cast<uint32_t>( HEADER_SIZE + _data.size() ); }

    // The directory's entry count; by default the number of records.
    ArchiveBuilder& setCount( uint32_t count )
    {
        _count = count;
        _hasCount = true;
        return *this;
    }

    std::vector<uint8_t> build() const
    {
        ByteBuilder out;
        out.bytes( { 'Q', '7', 'R', 0x05 } ).le32( static_cast<uint32_t>( HEADER_SIZE + _data.size() ) );
        out.bytes( _data.data() );
        out.le32( _hasCount ? _count : static_cast<uint32_t>( _records.size() ) );
        for ( const ArchiveRecord& record : _records ) {
            out.le32( record.offset ).le32( record.size ).le32( record.compressedSize ).le32( record.auxValue1 );
            out.le16( static_cast<uint16_t>( record.name.size() ) ).text( record.name );
            out.le16( static_cast<uint16_t>( record.auxText.size() ) ).text( record.auxText );
            out.le16( static_cast<uint16_t>( record.reference.size() ) ).text( record.reference );
            out.le32( record.auxValue2 );
        }
        return out.data();
    }

    static constexpr size_t HEADER_SIZE = 8;

private:
    ByteBuilder _data;
    std::vector<ArchiveRecord> _records;
    uint32_t _count{ 0 };
    bool _hasCount{ false };
};
