#include "datakit/archive_check.h"
#include "datakit/kit_commands.h"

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
        const ArchiveCheck check = checkArchive( path );
        if ( !check.opens ) {
            out << path << ": does not open: " << check.refusal << "\n";
        } else {
            for ( const auto& [name, problem] : check.failures ) {
                out << path << ": " << name << ": " << problem << "\n";
            }
            out << path << ": " << check.describeEntries() << "\n";
        }
        allGood = check.isGood() && allGood;
    }
    return allGood ? 0 : 1;
}
} // namespace datakit
