#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datakit
{
// Appends little-endian values to a byte vector, the byte order of every game file.
class ByteWriter
{
public:
    void put8( uint32_t value ) { _bytes.push_back( static_cast<uint8_t>( value ) ); }

    void put16( uint32_t value )
    {
        put8( value );
        put8( value >> 8 );
    }

    void put32( uint32_t value )
    {
        put16( value );
        put16( value >> 16 );
    }

    void putSigned32( int32_t value ) { put32( static_cast<uint32_t>( value ) ); }

    void putBytes( const std::vector<uint8_t>& bytes ) { _bytes.insert( _bytes.end(), bytes.begin(), bytes.end() ); }

    void putBytes( const uint8_t* data, size_t size ) { _bytes.insert( _bytes.end(), data, data + size ); }

    void putText( const std::string& text ) { _bytes.insert( _bytes.end(), text.begin(), text.end() ); }

    void putZeros( size_t count ) { _bytes.insert( _bytes.end(), count, 0 ); }

    size_t size() const { return _bytes.size(); }

    // Overwrites four bytes already written, for fields known only later (offsets).
    void patch32( size_t position, uint32_t value )
    {
        for ( size_t i = 0; i < 4; ++i ) {
            _bytes[position + i] = static_cast<uint8_t>( value >> ( 8 * i ) );
        }
    }

    const std::vector<uint8_t>& bytes() const { return _bytes; }
    std::vector<uint8_t> release() { return std::move( _bytes ); }

private:
    std::vector<uint8_t> _bytes;
};
} // namespace datakit
