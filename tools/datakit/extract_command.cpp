/*
 * Unpacks an archive into a folder: the command opens it, checks the requested names, creates the
 * folder and walks the archive's entries. References and names unfit for a file are turned away;
 * other entries are inflated and written under their own name, and then pictures and sounds are
 * also decoded into subfolders. The inflated file comes first, so a failed decode still leaves it
 * on disk. Problems found after the usage check are printed to out, and each entry's result feeds
 * the exit code.
 */
#include <cstdio>
#include <filesystem>
#include <set>

#include "datakit/archive_refusal.h"
#include "datakit/entry_kind.h"
#include "datakit/file_io.h"
#include "datakit/kit_commands.h"
#include "datakit/png_writer.h"
#include "engine/q7d_file.h"
#include "engine/q7r_file.h"
#include "engine/zzlib.h"

namespace
{
namespace fs = std::filesystem;

const char* const PICTURE_DIRECTORY = "png";
const char* const AUDIO_DIRECTORY = "audio";

// An entry name becomes a file name only when it cannot reach outside the output folder.
bool isSafeFileName( const std::string& name )
{
    // Both separators are refused on every platform, and an embedded NUL would cut the path short
    // once it reaches the system as a C string.
    return !name.empty() && name != "." && name != ".." && name.find_first_of( "/\\" ) == std::string::npos &&
           name.find( '\0' ) == std::string::npos;
}

// Sprite 7 of "layers.a" at x -3, y 12 becomes "layers.a.007_x-3_y12.png". The longest suffix,
// with a 20-digit index and two 11-character offsets, takes 51 characters and so fits the buffer.
std::string spriteFileName( const std::string& entry, size_t index, const Sprite& sprite )
{
    char suffix[64];
    std::snprintf( suffix, sizeof( suffix ), ".%03zu_x%d_y%d.png", index, sprite.x(), sprite.y() );
    return entry + suffix;
}

// Red, green, blue and alpha bytes of the sprite; raw bitmaps carry no alpha and are written opaque.
std::vector<uint8_t> toRgba( const Sprite& sprite, bool opaque )
{
    std::vector<uint8_t> rgba;
    rgba.reserve( static_cast<size_t>( sprite.width() ) * sprite.height() * 4 );
    const uint32_t* pixels = sprite.pixels();
    for ( size_t i = 0; i < static_cast<size_t>( sprite.width() ) * sprite.height(); ++i ) {
        // Red sits in the lowest byte: 0x80112233 gives the bytes 0x33, 0x22, 0x11 and the alpha
        // 0x80.
        const uint32_t pixel = pixels[i];
        rgba.push_back( static_cast<uint8_t>( pixel ) );
        rgba.push_back( static_cast<uint8_t>( pixel >> 8 ) );
        rgba.push_back( static_cast<uint8_t>( pixel >> 16 ) );
        rgba.push_back( opaque ? 255 : static_cast<uint8_t>( pixel >> 24 ) );
    }
    return rgba;
}

// A folder for the decoded files; an entry of the same name may already stand there as a file.
bool createFolder( const fs::path& folder, const std::string& name, std::ostream& out )
{
    std::error_code error;
    fs::create_directories( folder, error );
    // The error code is tested, not the return value, because create_directories also returns
    // false when the folder already exists.
    if ( error ) {
        out << name << ": cannot create " << folder.string() << ": " << error.message() << "\n";
        return false;
    }
    return true;
}

// Writes the decoded pictures or sound of the entry; false when its kind has a decoder that fails.
bool writeDecoded( const std::string& name, const std::vector<uint8_t>& data, const fs::path& directory,
                   std::ostream& out )
{
    const EntryKind kind = getEntryKind( name );
    if ( isPictureKind( kind ) ) {
        const std::vector<Sprite> sprites = decodeImages( name, data );
        if ( sprites.empty() ) {
            out << name << ": does not decode as a " << datakit::getKindName( name ) << " entry\n";
            return false;
        }
        if ( !createFolder( directory / PICTURE_DIRECTORY, name, out ) ) {
            return false;
        }
        for ( size_t i = 0; i < sprites.size(); ++i ) {
            const Sprite& sprite = sprites[i];
            // Empty sprites are passed over but keep their index, so when only sprite 1 of three
            // is empty the files are numbered 000 and 002.
            if ( sprite.empty() ) {
                continue;
            }
            const fs::path path = directory / PICTURE_DIRECTORY / spriteFileName( name, i, sprite );
            if ( !datakit::writePngFile( path.string(), sprite.width(), sprite.height(),
                                         toRgba( sprite, kind == EntryKind::BITMAP_RAW ) ) ) {
                out << name << ": cannot write " << path.string() << "\n";
                return false;
            }
        }
        return true;
    }
    if ( kind == EntryKind::SOUND ) {
        const std::vector<uint8_t> audio = decodeSound( name, data );
        if ( audio.empty() ) {
            out << name << ": does not decode as a sound entry\n";
            return false;
        }
        // The first four bytes choose the extension, since WAV files begin with RIFF; the size
        // test comes first so that shorter data is not read past its end.
        const bool isWave =
            audio.size() >= 4 && audio[0] == 'R' && audio[1] == 'I' && audio[2] == 'F' && audio[3] == 'F';
        if ( !createFolder( directory / AUDIO_DIRECTORY, name, out ) ) {
            return false;
        }
        const fs::path path = directory / AUDIO_DIRECTORY / ( name + ( isWave ? ".wav" : ".audio" ) );
        if ( !datakit::writeBinaryFile( path.string(), audio ) ) {
            out << name << ": cannot write " << path.string() << "\n";
            return false;
        }
    }
    // Kinds without a decoder here end up as a success too: their inflated file is all there is to
    // write.
    return true;
}
// Outcome of one entry: only WRITTEN adds to the printed total and only FAILED changes the exit
// code, so SKIPPED does neither.
enum class Extraction
{
    WRITTEN,
    SKIPPED,
    FAILED
};

// Writes one entry (and its decoded form) into the folder; references are skipped.
Extraction extractEntry( ArchiveFile& archive, const std::string& name, const FileEntry& entry,
                         const fs::path& directory, std::ostream& out )
{
    if ( !entry.reference.empty() ) {
        out << name << ": skipped, it refers to " << entry.reference << "\n";
        return Extraction::SKIPPED;
    }
    if ( !isSafeFileName( name ) ) {
        // Despite the word "skipped", this counts as a failure and makes the command return 1,
        // unlike a reference.
        out << name << ": skipped, the name is not a plain file name\n";
        return Extraction::FAILED;
    }
    const std::vector<uint8_t> data = inflateGzip( archive.getFile( name ) );
    if ( data.empty() ) {
        out << name << ": does not inflate: the gzip stream is damaged, cut short or empty\n";
        return Extraction::FAILED;
    }
    const fs::path path = directory / name;
    if ( !datakit::writeBinaryFile( path.string(), data ) ) {
        out << name << ": cannot write " << path.string() << "\n";
        return Extraction::FAILED;
    }
    // The entry itself is out; a picture or sound that does not decode still counts as a failure.
    return writeDecoded( name, data, directory, out ) ? Extraction::WRITTEN : Extraction::FAILED;
}
} // namespace

namespace datakit
{
int runExtractCommand( const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err )
{
    if ( arguments.size() < 2 ) {
        err << "usage: q7r-kit extract ARCHIVE DIR [ENTRY...]\n";
        // Wrong usage returns 2, which keeps it apart from the 1 of a failed extraction.
        return 2;
    }
    const std::string& path = arguments[0];
    const fs::path directory = arguments[1];
    ArchiveFile archive;
    if ( !archive.open( path ) ) {
        out << path << ": does not open: " << describeArchiveRefusal( archive.refusal() ) << "\n";
        return 1;
    }

    // The set drops names given twice, and an empty set means that the whole archive is wanted.
    std::set<std::string> wanted( arguments.begin() + 2, arguments.end() );
    bool allGood = true;
    for ( const std::string& name : wanted ) {
        if ( archive.getEntries().count( name ) == 0 ) {
            out << name << ": no such entry in " << path << "\n";
            // An unknown name spoils the exit code but does not stop the extraction of the others.
            allGood = false;
        }
    }
    std::error_code error;
    // The folder is created only after the archive has opened, so a refused archive leaves nothing
    // behind.
    fs::create_directories( directory, error );
    if ( error ) {
        out << "cannot create " << directory.string() << ": " << error.message() << "\n";
        return 1;
    }

    size_t written = 0;
    for ( const auto& [name, entry] : archive.getEntries() ) {
        if ( !wanted.empty() && wanted.count( name ) == 0 ) {
            continue;
        }
        const Extraction result = extractEntry( archive, name, entry, directory, out );
        written += result == Extraction::WRITTEN ? 1 : 0;
        // The entry has already been extracted by this point, so an earlier failure does not keep
        // later entries from being written.
        allGood = allGood && result != Extraction::FAILED;
    }
    out << "Extracted " << written << " entries to " << directory.string() << "\n";
    return allGood ? 0 : 1;
}
} // namespace datakit
