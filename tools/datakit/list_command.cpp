/*
 * Opens an archive and prints a table of its entries in two passes: the first finds the longest
 * name, the second writes the rows with that width. Sizes after inflation are found by inflating
 * the data itself.
 */
#include <iomanip>

#include "datakit/archive_refusal.h"
#include "datakit/entry_kind.h"
#include "datakit/kit_commands.h"
#include "engine/q7r_file.h"
#include "engine/zzlib.h"

namespace datakit
{
int runListCommand( const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err )
{
    if ( arguments.size() != 1 ) {
        err << "usage: q7r-kit list ARCHIVE\n";
        return 2;
    }
    const std::string& path = arguments[0];
    ArchiveFile archive;
    if ( !archive.open( path ) ) {
        out << path << ": does not open: " << describeArchiveRefusal( archive.refusal() ) << "\n";
        return 1;
    }

    // Starts at the length of the heading "name", so the heading fits even when the names are
    // shorter or there are no entries.
    size_t nameWidth = 4;
    for ( const auto& [name, entry] : archive.getEntries() ) {
        nameWidth = std::max( nameWidth, name.size() );
    }
    out << std::left << std::setw( static_cast<int>( nameWidth ) ) << "name"
        << "  " << std::setw( 14 ) << "kind" << std::right << std::setw( 10 ) << "stored" << std::setw( 10 )
        << "inflated"
        << "  reference\n";
    for ( const auto& [name, entry] : archive.getEntries() ) {
        std::string inflated = "-";
        // An entry with a reference is not inflated: it keeps the dash, and its row ends with the
        // reference instead.
        if ( entry.reference.empty() ) {
            const std::vector<uint8_t> data = inflateGzip( archive.getFile( name ) );
            inflated = data.empty() ? "damaged" : std::to_string( data.size() );
        }
        out << std::left << std::setw( static_cast<int>( nameWidth ) ) << name << "  " << std::setw( 14 )
            << getKindName( name ) << std::right << std::setw( 10 ) << entry.size << std::setw( 10 ) << inflated;
        if ( !entry.reference.empty() ) {
            out << "  -> " << entry.reference;
        }
        out << "\n";
    }
    // A damaged entry shows in its row but leaves the status at 0.
    return 0;
}
} // namespace datakit
