/*
 * Checks an archive from end to end with the engine's own reading code. checkArchive opens the
 * file, then takes its entries one by one through reading, inflating and decoding. A refused file
 * ends the check at once with the reader's reason, while a bad entry is noted and the loop goes
 * on, so one run lists the failing entries together. Helpers word each failure, and an empty
 * problem string means that a step found nothing wrong.
 */
#include <string>

#include "datakit/archive_check.h"
#include "datakit/archive_refusal.h"
#include "datakit/entry_kind.h"
#include "engine/q7d_file.h"
#include "engine/q7r_file.h"
#include "engine/zzlib.h"

namespace
{
std::string pixelLimitText()
{
    // The figures in brackets are fixed text, so a change of MAX_ENTRY_PIXELS has to be repeated
    // here.
    return "its pictures hold more than the limit of " + std::to_string( MAX_ENTRY_PIXELS ) +
           " pixels (64 Mi, 256 MiB) per entry";
}

// Why the inflated entry does not decode; empty when it does (or when the engine has no decoder for it).
std::string decodeProblem( const std::string& name, const std::vector<uint8_t>& data )
{
    const EntryKind kind = getEntryKind( name );
    // Each call starts a fresh budget, so the pixels of one entry do not count against the next.
    PixelBudget budget;
    if ( isPictureKind( kind ) ) {
        if ( !decodeImages( name, data, budget ).empty() ) {
            return {};
        }
        return "does not decode as a " + datakit::getKindName( name ) + " entry" +
               ( budget.isExceeded() ? ": " + pixelLimitText() : std::string() );
    }
    if ( kind == EntryKind::SOUND ) {
        return decodeSound( name, data ).empty() ? "does not decode as a sound entry" : std::string();
    }
    if ( kind == EntryKind::ACTOR_SEQUENCE ) {
        if ( checkEntry( name, data, budget ) ) {
            return {};
        }
        return "does not decode as an actor sequence" +
               ( budget.isExceeded() ? ": " + pixelLimitText() : std::string() );
    }
    return {};
}

// Why the stored bytes do not inflate.
std::string inflateProblem( const InflateFailure failure )
{
    if ( failure == InflateFailure::TOO_LARGE ) {
        return "does not inflate: it inflates to more than the limit of " + std::to_string( MAX_INFLATED_SIZE ) +
               " bytes (512 MiB) per entry";
    }
    return "does not inflate: the gzip stream is damaged, cut short or empty";
}

} // namespace

namespace datakit
{
std::string ArchiveCheck::describeEntries() const
{
    // Meaningful only once opens is set: a refused archive has no entries and no failures either.
    if ( failures.empty() ) {
        return "all " + std::to_string( entryCount ) + " entries are good";
    }
    return std::to_string( failures.size() ) + " of " + std::to_string( entryCount ) + " entries fail";
}

ArchiveCheck checkArchive( const std::string& path )
{
    ArchiveCheck check;
    ArchiveFile archive;
    if ( !archive.open( path ) ) {
        check.refusal = describeArchiveRefusal( archive.refusal() );
        return check;
    }
    check.opens = true;
    check.entryCount = archive.getEntries().size();

    for ( const auto& [name, entry] : archive.getEntries() ) {
        // A referring entry has no stored bytes to inflate; it still counts in entryCount.
        if ( !entry.reference.empty() ) {
            continue;
        }
        std::string problem;
        const std::vector<uint8_t> stored = archive.getFile( name );
        if ( stored.empty() ) {
            problem = "its stored bytes cannot be read";
        } else {
            InflateFailure failure = InflateFailure::NONE;
            const std::vector<uint8_t> data = inflateGzip( stored.data(), stored.size(), failure );
            // No bytes out counts as a failure to inflate, even for a stream that holds nothing.
            problem = data.empty() ? inflateProblem( failure ) : decodeProblem( name, data );
        }
        if ( !problem.empty() ) {
            check.failures.emplace_back( name, problem );
        }
    }
    return check;
}
} // namespace datakit
