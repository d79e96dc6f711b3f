/*
 * Packs the regular files lying directly in one folder into an archive, without descending into
 * subfolders. The names are gathered and sorted first, then each file is read and added to the
 * writer, and the archive is written only once all of them have been read. A wrong argument count
 * returns 2, the reported failures return 1 and success returns 0.
 */
#include <algorithm>
#include <filesystem>

#include "datakit/archive_writer.h"
#include "datakit/file_io.h"
#include "datakit/kit_commands.h"

namespace datakit
{
int runPackCommand( const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err )
{
    namespace fs = std::filesystem;
    if ( arguments.size() != 2 ) {
        err << "usage: q7r-kit pack DIR ARCHIVE\n";
        return 2;
    }
    const fs::path directory = arguments[0];
    std::vector<std::string> names;
    std::error_code error;
    for ( fs::directory_iterator it( directory, error ), end; !error && it != end; it.increment( error ) ) {
        if ( it->is_regular_file() ) {
            // Only the bare file name is kept, so the folder's own path does not enter the entry
            // names.
            names.push_back( it->path().filename().string() );
        }
    }
    // The loop also stops on an error, so a partial listing must be rejected here.
    if ( error ) {
        out << "cannot read the folder " << directory.string() << ": " << error.message() << "\n";
        return 1;
    }
    if ( names.empty() ) {
        out << directory.string() << " holds no files to pack\n";
        return 1;
    }
    // A fixed order keeps the archive the same from run to run.
    std::sort( names.begin(), names.end() );

    ArchiveWriter writer;
    for ( const std::string& name : names ) {
        std::vector<uint8_t> data;
        if ( !readBinaryFile( ( directory / name ).string(), data ) ) {
            out << "cannot read " << ( directory / name ).string() << "\n";
            return 1;
        }
        writer.addCompressedEntry( name, data );
    }
    if ( !writer.writeFile( arguments[1] ) ) {
        out << "cannot write the archive " << arguments[1] << "\n";
        return 1;
    }
    out << "Packed " << names.size() << " entries into " << arguments[1] << "\n";
    return 0;
}
} // namespace datakit
