#include "datakit/archive_check.h"
#include "datakit/archive_refusal.h"
#include "datakit/entry_kind.h"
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
    return {};
}

} // namespace

namespace datakit
{
std::string ArchiveCheck::describeEntries() const
{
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
            check.failures.emplace_back( name, problem );
        }
    }
    return check;
}
} // namespace datakit
