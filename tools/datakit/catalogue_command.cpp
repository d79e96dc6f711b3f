#include <algorithm>
#include <cstdio>

#include "datakit/kit_commands.h"
#include "engine/mo_file.h"

namespace
{
// Backslash, tab, line feed and carriage return as C escapes; other control bytes and DEL as \xhh.
std::string escape( const std::string& text )
{
    std::string result;
    for ( const char c : text ) {
        const auto byte = static_cast<unsigned char>( c );
        if ( c == '\\' ) {
            result += "\\\\";
        } else if ( c == '\t' ) {
            result += "\\t";
        } else if ( c == '\n' ) {
            result += "\\n";
        } else if ( c == '\r' ) {
            result += "\\r";
        } else if ( byte < 0x20 || byte == 0x7F ) {
            char code[8];
            std::snprintf( code, sizeof( code ), "\\x%02x", byte );
            result += code;
        } else {
            result += c;
        }
    }
    return result;
}
} // namespace

namespace datakit
{
int runCatalogueCommand( const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err )
{
    if ( arguments.size() != 1 ) {
        err << "usage: q7r-kit catalogue FILE.mo\n";
        return 2;
    }
    const std::string& path = arguments[0];

    MOFile catalogue;
    if ( !catalogue.load( "", path ) ) {
        // The loader names every problem except a file that does not open.
        err << ( catalogue.loadError().empty() ? "Unable to open " + path : catalogue.loadError() ) << "\n";
        return 1;
    }

    std::vector<const MOFile::Message*> messages;
    for ( const auto& [key, message] : catalogue.messages() ) {
        messages.push_back( &message );
    }
    // std::string compares as unsigned bytes, so this is the byte order of the ids.
    std::sort( messages.begin(), messages.end(),
               []( const MOFile::Message* left, const MOFile::Message* right ) { return left->id < right->id; } );

    out << "encoding: " << catalogue.encoding() << "\n";
    out << "messages: " << messages.size() << "\n";
    for ( const MOFile::Message* message : messages ) {
        out << escape( message->id );
        for ( const std::string& form : message->forms ) {
            out << "\t" << escape( form );
        }
        out << "\n";
    }
    return 0;
}
} // namespace datakit
