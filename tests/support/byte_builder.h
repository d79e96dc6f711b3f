#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Builds fixture bytes field by field for decoder and archive tests.
class ByteBuilder
{
public:
    ByteBuilder& u8( uint8_t value )
    {
        _bytes.push_back( value );
        return *this;
    }

    ByteBuilder& le16( uint16_t value )
    {
        u8( static_cast<uint8_t>( value ) );
        return u8( static_cast<uint8_t>( value >> 8 ) );
    }

    ByteBuilder& le32( uint32_t value )
    {
        le16( static_cast<uint16_t>( value ) );
        return le16( static_cast<uint16_t>( value >> 16 ) );
    }

    ByteBuilder& be16( uint16_t value )
    {
        u8( static_cast<uint8_t>( value >> 8 ) );
        return u8( static_cast<uint8_t>( value ) );
    }

    ByteBuilder& be32( uint32_t value )
    {
        be16( static_cast<uint16_t>( value >> 16 ) );
        return be16( static_cast<uint16_t>( value ) );
    }

    ByteBuilder& bytes( std::initializer_list<uint8_t> values )
    {
        _bytes.insert( _bytes.end(), values.begin(), values.end() );
        return *this;
    }

    ByteBuilder& bytes( const std::vector<uint8_t>& values )
    {
        _bytes.insert( _bytes.end(), values.begin(), values.end() );
        return *this;
    }

    // The characters without a terminating zero.
    ByteBuilder& text( std::string_view value )
    {
        _bytes.insert( _bytes.end(), value.begin(), value.end() );
        return *this;
    }

    ByteBuilder& fill( size_t count, uint8_t value )
    {
        _bytes.insert( _bytes.end(), count, value );
        return *this;
    }

    ByteBuilder& patchLE32( size_t offset, uint32_t value )
    {
        for ( size_t i = 0; i < 4; ++i ) {
            _bytes.at( offset + i ) = static_cast<uint8_t>( value >> ( 8 * i ) );
        }
        return *this;
    }

    ByteBuilder& patchLE16( size_t offset, uint16_t value )
    {
        _bytes.at( offset ) = static_cast<uint8_t>( value );
        _bytes.at( offset + 1 ) = static_cast<uint8_t>( value >> 8 );
        return *this;
    }

    // Remembers where the next field starts, for tests that cut the bytes at every field.
    ByteBuilder& mark( const std::string& field )
    {
        _marks.emplace_back( field, _bytes.size() );
        return *this;
    }

    // Appends bytes whose fields a writer marked, counted from the start of those bytes.
    ByteBuilder& marked( const std::vector<uint8_t>& values, const std::vector<std::pair<std::string, size_t>>& marks )
    {
        for ( const auto& [field, offset] : marks ) {
            _marks.emplace_back( field, _bytes.size() + offset );
        }
        return bytes( values );
    }

    // Where the field starts; throws std::out_of_range for a field that was never marked.
    size_t at( const std::string& field ) const
    {
        for ( const auto& [name, offset] : _marks ) {
            if ( name == field ) {
                return offset;
            }
        }
        throw std::out_of_range( "no field " + field );
    }

    // Drops every byte from the offset on, as an entry cut short there.
    ByteBuilder& cut( size_t offset )
    {
        _bytes.resize( std::min( offset, _bytes.size() ) );
        return *this;
    }

    const std::vector<std::pair<std::string, size_t>>& marks() const { return _marks; }

    size_t size() const { return _bytes.size(); }
    const std::vector<uint8_t>& data() const { return _bytes; }
    operator const std::vector<uint8_t>&() const { return _bytes; }

private:
    std::vector<uint8_t> _bytes;
    std::vector<std::pair<std::string, size_t>> _marks;
};
