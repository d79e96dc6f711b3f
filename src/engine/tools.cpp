/*
 * Classifies, trims, splits, re-cases and compares strings byte by byte without asking the C
 * locale, so bytes above 0x7F keep their value.
 */
#include "engine/tools.h"

#include <algorithm>
#include <cstddef>

namespace
{
char toLowerAscii( char c )
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>( c - 'A' + 'a' ) : c;
}
} // namespace

bool isBlank( char c )
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string trim( std::string text )
{
    // The end is cut first, so fewer bytes move when the front goes; an all-blank text is already
    // empty by then.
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
        // This may equal the text's size, which is still a valid start: for "a\n" split at the
        // line feed it is 2, and the next round adds the final "".
        start = found + 1;
    }
}

std::string toLower( std::string text )
{
    for ( char& c : text ) {
        c = toLowerAscii( c );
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

bool endsWithIgnoringCase( const std::string& text, const std::string& suffix )
{
    // Without this test the subtraction below would step before the start of a shorter text.
    if ( text.size() < suffix.size() ) {
        return false;
    }
    return std::equal( suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>( suffix.size() ),
                       []( char left, char right ) { return toLowerAscii( left ) == toLowerAscii( right ); } );
}
