#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "datakit/archive_refusal.h"
#include "datakit/file_io.h"
#include "datakit/kit_commands.h"
#include "engine/q7r_file.h"

namespace datakit
{
namespace
{
    // Neighbouring ranges of one group are joined into a piece of at most this size; a single entry is never split.
    constexpr uint64_t MAXIMUM_JOINED_PIECE = 512 * 1024;

    enum class PieceGroup
    {
        START, // read before the first frame: the header, the directory and the entries named first
        AHEAD, // read soon after it: the entries named after "--"
        LATER  // everything else
    };

    const char* groupName( const PieceGroup group )
    {
        return group == PieceGroup::START ? "start" : group == PieceGroup::AHEAD ? "ahead" : "later";
    }

    // A range of the archive's bytes and when it is read: its group and, within the group, the position of its first
    // entry among the named ones (the header and the directory come first).
    struct ByteRange
    {
        uint64_t offset{ 0 };
        uint64_t size{ 0 };
        PieceGroup group{ PieceGroup::LATER };
        size_t rank{ 0 };
    };

    std::string baseName( const std::string& path )
    {
        const size_t slash = path.find_last_of( "/\\" );
        return slash == std::string::npos ? path : path.substr( slash + 1 );
    }

    // The archive's bytes as ranges in file order: the header, each stored entry and the directory, each reaching to
    // the start of the next one or to the end of the file (bytes between them go with the one before). Entries that
    // share their first byte make one range, read when the earliest of them is.
    std::vector<ByteRange> archiveRanges( const ArchiveFile& archive, const std::vector<std::string>& start,
                                          const std::vector<std::string>& ahead, uint64_t fileSize,
                                          uint64_t directoryOffset )
    {
        std::vector<ByteRange> anchors{ { 0, 0, PieceGroup::START, 0 }, { directoryOffset, 0, PieceGroup::START, 0 } };
        for ( const auto& [name, entry] : archive.getEntries() ) {
            if ( !entry.reference.empty() ) {
                continue;
            }
            ByteRange range{ entry.offset, 0, PieceGroup::LATER, std::numeric_limits<size_t>::max() };
            const auto inStart = std::find( start.begin(), start.end(), name );
            const auto inAhead = std::find( ahead.begin(), ahead.end(), name );
            if ( inStart != start.end() ) {
                range.group = PieceGroup::START;
                range.rank = 1 + static_cast<size_t>( inStart - start.begin() );
            } else if ( inAhead != ahead.end() ) {
                range.group = PieceGroup::AHEAD;
                range.rank = static_cast<size_t>( inAhead - ahead.begin() );
            }
            anchors.push_back( range );
        }
        const auto isEarlier = []( const ByteRange& a, const ByteRange& b ) {
            return a.group != b.group ? a.group < b.group : a.rank < b.rank;
        };
        std::stable_sort( anchors.begin(), anchors.end(),
                          []( const ByteRange& a, const ByteRange& b ) { return a.offset < b.offset; } );

        std::vector<ByteRange> ranges;
        for ( const ByteRange& anchor : anchors ) {
            if ( !ranges.empty() && ranges.back().offset == anchor.offset ) {
                if ( isEarlier( anchor, ranges.back() ) ) {
                    ranges.back().group = anchor.group;
                    ranges.back().rank = anchor.rank;
                }
                continue;
            }
            ranges.push_back( anchor );
        }
        for ( size_t i = 0; i < ranges.size(); ++i ) {
            const uint64_t end = i + 1 < ranges.size() ? ranges[i + 1].offset : fileSize;
            ranges[i].size = end - ranges[i].offset;
        }
        return ranges;
    }

    // Neighbours of one group joined while the piece stays within the limit; the piece keeps its earliest rank.
    std::vector<ByteRange> joinRanges( const std::vector<ByteRange>& ranges )
    {
        std::vector<ByteRange> pieces;
        for ( const ByteRange& range : ranges ) {
            if ( !pieces.empty() && pieces.back().group == range.group &&
                 pieces.back().offset + pieces.back().size == range.offset &&
                 pieces.back().size + range.size <= MAXIMUM_JOINED_PIECE ) {
                pieces.back().size += range.size;
                pieces.back().rank = std::min( pieces.back().rank, range.rank );
                continue;
            }
            pieces.push_back( range );
        }
        return pieces;
    }
} // namespace

int runPiecesCommand( const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err )
{
    if ( arguments.size() < 2 ) {
        err << "usage: q7r-kit pieces ARCHIVE DIR [ENTRY...] [-- ENTRY...]\n";
        return 2;
    }
    const std::string& path = arguments[0];
    const std::string& directory = arguments[1];
    std::vector<std::string> start;
    std::vector<std::string> ahead;
    bool isAhead = false;
    for ( size_t i = 2; i < arguments.size(); ++i ) {
        if ( arguments[i] == "--" && !isAhead ) {
            isAhead = true;
            continue;
        }
        ( isAhead ? ahead : start ).push_back( arguments[i] );
    }

    ArchiveFile archive;
    if ( !archive.open( path ) ) {
        out << path << ": does not open: " << describeArchiveRefusal( archive.refusal() ) << "\n";
        return 1;
    }
    for ( const std::vector<std::string>* names : { &start, &ahead } ) {
        for ( const std::string& name : *names ) {
            if ( archive.getEntries().count( name ) == 0 ) {
                out << path << ": has no entry " << name << "\n";
                return 1;
            }
        }
    }

    std::vector<uint8_t> bytes;
    if ( !readBinaryFile( path, bytes ) || bytes.size() < 8 ) {
        out << path << ": cannot be read\n";
        return 1;
    }
    const uint64_t directoryOffset = static_cast<uint64_t>( bytes[4] ) | ( static_cast<uint64_t>( bytes[5] ) << 8 ) |
                                     ( static_cast<uint64_t>( bytes[6] ) << 16 ) |
                                     ( static_cast<uint64_t>( bytes[7] ) << 24 );

    std::vector<ByteRange> pieces = joinRanges( archiveRanges( archive, start, ahead, bytes.size(), directoryOffset ) );
    const std::string name = baseName( path );
    // Each piece is named by its place in the file; the list gives them in the order they are fetched.
    std::vector<std::pair<std::string, ByteRange>> named;
    for ( size_t i = 0; i < pieces.size(); ++i ) {
        const ByteRange& piece = pieces[i];
        const std::string file = name + "." + std::to_string( i );
        const std::vector<uint8_t> part( bytes.begin() + static_cast<std::ptrdiff_t>( piece.offset ),
                                         bytes.begin() + static_cast<std::ptrdiff_t>( piece.offset + piece.size ) );
        if ( !writeBinaryFile( directory + "/" + file, part ) ) {
            out << directory << "/" << file << ": cannot be written\n";
            return 1;
        }
        named.emplace_back( file, piece );
    }
    std::stable_sort( named.begin(), named.end(), []( const auto& a, const auto& b ) {
        return a.second.group != b.second.group ? a.second.group < b.second.group : a.second.rank < b.second.rank;
    } );

    std::string list = "{ \"name\": \"" + name + "\", \"size\": " + std::to_string( bytes.size() ) + ", \"pieces\": [";
    for ( size_t i = 0; i < named.size(); ++i ) {
        const ByteRange& piece = named[i].second;
        list += std::string( i == 0 ? "\n" : ",\n" ) + "  { \"file\": \"" + named[i].first +
                "\", \"offset\": " + std::to_string( piece.offset ) + ", \"size\": " + std::to_string( piece.size ) +
                ", \"group\": \"" + groupName( piece.group ) + "\" }";
    }
    list += "\n] }\n";
    const std::vector<uint8_t> listBytes( list.begin(), list.end() );
    if ( !writeBinaryFile( directory + "/" + name + ".pieces.json", listBytes ) ) {
        out << directory << "/" << name << ".pieces.json: cannot be written\n";
        return 1;
    }
    out << name << ": " << named.size() << " pieces\n";
    return 0;
}
} // namespace datakit
