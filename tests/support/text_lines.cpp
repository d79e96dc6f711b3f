/*
 * Splits text at newlines, keeping empty lines and carriage returns; an empty text gives no lines.
 */
#include "support/text_lines.h"

#include <sstream>

std::vector<std::string> splitLines( const std::string& text )
{
    std::vector<std::string> lines;
    std::istringstream stream( text );
    std::string line;
    while ( std::getline( stream, line ) ) {
        lines.push_back( line );
    }
    return lines;
}
