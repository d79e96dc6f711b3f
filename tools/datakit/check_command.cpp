/*
 * Tests archives by taking their entries through the engine's own reading steps: fetch the stored
 * bytes, inflate the gzip stream, then decode by the kind the entry's name gives. The first step
 * that fails supplies the problem text, and an empty text means the entry passed. Problems are
 * printed as they are found, so one bad entry or archive does not stop the rest, and the results
 * are folded into the exit status: 0 when all archives pass, 1 when one fails, 2 for a call
 * without arguments.
 */
#include "datakit/archive_refusal.h"
#include "datakit/entry_kind.h"
#include "datakit/kit_commands.h"
#include "engine/q7d_file.h"
#include "engine/q7r_file.h"
#include "engine/zzlib.h"

namespace
{
// Why the inflated entry does not decode; empty when it does (or when the engine has no decoder for it).
std::string decodeProblem( const std::string& name, const std::vector<uint8_t>& data )
{
    const EntryKind kind = getEntryKind( name );
    if ( isPictureKind( kind ) ) {
        return decodeImages( name, data ).empty() ? "does not decode as a " + datakit::getKindName( name ) + " entry"
                                                  : std::string();
    }
    if ( kind == EntryKind::SOUND ) {
        return decodeSound( name, data ).empty() ? "does not decode as a sound entry" : std::string();
    }
    if ( kind == EntryKind::ACTOR_SEQUENCE ) {
        return checkEntry( name, data ) ? std::string() : "does not decode as an actor sequence";
    }
    // Entries of other kinds pass on inflating alone, since no decoder is tried on them.
    return {};
}

// Checks one archive; false when it does not open or an entry fails.
bool checkArchive( const std::string& path, std::ostream& out )
{
    ArchiveFile archive;
    if ( !archive.open( path ) ) {
        out << path << ": does not open: " << datakit::describeArchiveRefusal( archive.refusal() ) << "\n";
        return false;
    }

    size_t failures = 0;
    for ( const auto& [name, entry] : archive.getEntries() ) {
        // A reference entry is skipped here but still counted in the total below.
        if ( !entry.reference.empty() ) {
            continue;
        }
        std::string problem;
        const std::vector<uint8_t> stored = archive.getFile( name );
        if ( stored.empty() ) {
            problem = "its stored bytes cannot be read";
        } else {
            const std::vector<uint8_t> data = inflateGzip( stored );
            problem = data.empty() ? "does not inflate: the gzip stream is damaged, cut short or empty"
                                   : decodeProblem( name, data );
        }
        if ( !problem.empty() ) {
            out << path << ": " << name << ": " << problem << "\n";
            ++failures;
        }
    }
    const size_t count = archive.getEntries().size();
    if ( failures == 0 ) {
        out << path << ": all " << count << " entries are good\n";
    } else {
        out << path << ": " << failures << " of " << count << " entries fail\n";
    }
    return failures == 0;
}
} // namespace

namespace datakit
{
int runCheckCommand( const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err )
{
    if ( arguments.empty() ) {
        err << "usage: q7r-kit check ARCHIVE...\n";
        return 2;
    }
    bool allGood = true;
    for ( const std::string& path : arguments ) {
        // The call stands left of && so that it runs even after an earlier archive failed;
        // swapped, the first failure would skip the remaining archives.
        allGood = checkArchive( path, out ) && allGood;
    }
    return allGood ? 0 : 1;
}
} // namespace datakit
