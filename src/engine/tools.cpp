#include "engine/tools.h"

#include <array>

namespace
{
bool isBlank( char c )
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::array<uint32_t, 256> makeCrc32Table()
{
    std::array<uint32_t, 256> table{};
    for ( uint32_t i = 0; i < 256; ++i ) {
        uint32_t value = i;
        for ( int bit = 0; bit < 8; ++bit ) {
            value = ( value & 1 ) != 0 ? ( value >> 1 ) ^ 0xEDB88320u : value >> 1;
        }
        table[i] = value;
    }
    return table;
}
} // namespace

std::string trim( std::string text )
{
    size_t end = text.size();
    while ( end > 0 && isBlank( text[end - 1] ) ) {
        --end;
    }
    text.erase( end );

    size_t begin = 0;
    while ( begin < text.size() && isBlank( text[begin] ) ) {
        ++begin;
    }
    text.erase( 0, begin );
    return text;
}

std::vector<std::string> split( const std::string& text, char separator )
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for ( ;; ) {
        const size_t found = text.find( separator, start );
        if ( found == std::string::npos ) {
            pieces.emplace_back( text, start );
            return pieces;
        }
        pieces.emplace_back( text, start, found - start );
        start = found + 1;
    }
}

std::string toLower( std::string text )
{
    for ( char& c : text ) {
        if ( c >= 'A' && c <= 'Z' ) {
            c = static_cast<char>( c - 'A' + 'a' );
        }
    }
    return text;
}

std::string toUpper( std::string text )
{
    for ( char& c : text ) {
        if ( c >= 'a' && c <= 'z' ) {
            c = static_cast<char>( c - 'a' + 'A' );
        }
    }
    return text;
}

uint32_t calculateCRC32( const uint8_t* data, size_t length )
{
    static const std::array<uint32_t, 256> table = makeCrc32Table();

    uint32_t crc = 0xFFFFFFFFu;
    for ( size_t i = 0; i < length; ++i ) {
        crc = table[( crc ^ data[i] ) & 0xFF] ^ ( crc >> 8 );
    }
    return ~crc;
}
