#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/serialize_file.h"

// A ".q7r" resource archive: named entries (each a gzip stream) and a directory at the end of the file.
//
// Layout, all integers unsigned little-endian:
//   header:    magic 'Q' '7' 'R' 0x05, directory offset (32 bits; at least 8 and less than the file size)
//   directory: entry count (32 bits, at least 1), then one record per entry:
//              offset, size, compressedSize, auxValue1 (32 bits each),
//              name length (16 bits, at least 1) and name,
//              auxText length (16 bits) and auxText,
//              reference length (16 bits) and reference,
//              auxValue2 (32 bits)
// Texts end at their first zero byte; names and references are lower-cased when read.

constexpr std::array<uint8_t, 4> ARCHIVE_MAGIC = { 'Q', '7', 'R', 0x05 };

struct FileEntry
{
    // Position of the stored bytes in the archive; 0 for an entry that refers to another one.
    uint32_t offset{ 0 };
    uint32_t size{ 0 };
    uint32_t compressedSize{ 0 };
    uint32_t auxValue1{ 0 };
    std::string auxText;
    // Lower-cased name of the entry this one refers to; empty for a stored entry.
    std::string reference;
    uint32_t auxValue2{ 0 };
};

// Why an archive did not open.
enum class ArchiveProblem
{
    NONE,
    CANNOT_READ, // the file cannot be opened or its size told
    TOO_SHORT,   // shorter than the header and an entry count
    WRONG_MAGIC,
    DIRECTORY_OUTSIDE_FILE, // the directory offset is below 8 or not below the file size
    COUNT_CUT_SHORT,        // the file ends inside the entry count
    NO_ENTRIES,             // the entry count is 0
    EMPTY_NAME,             // a record's name length is 0
    RECORD_CUT_SHORT,       // the file ends inside a record
    NO_REFERENCE,           // a record at offset 0 refers to no other entry
    STORED_WITH_REFERENCE,  // a record with stored bytes also refers to another entry
    ZERO_SIZE,              // a stored record's size is 0
    ZERO_COMPRESSED_SIZE,   // a stored record's compressed size is 0
    OUTSIDE_FILE            // a stored record's bytes reach past the end of the file
};

// What open found wrong. The record fields tell which record (from 0, of recordCount) broke a rule, and what was
// read of it; they are set for the problems from EMPTY_NAME on.
struct ArchiveRefusal
{
    ArchiveProblem problem{ ArchiveProblem::NONE };
    uint64_t fileSize{ 0 };
    uint32_t directoryOffset{ 0 };
    uint32_t recordCount{ 0 };
    uint32_t recordIndex{ 0 };
    // Lower-cased, as the directory keys it.
    std::string recordName;
    FileEntry record;
};

class ArchiveFile
{
public:
    ArchiveFile() = default;
    ArchiveFile( const ArchiveFile& ) = delete;
    ArchiveFile& operator=( const ArchiveFile& ) = delete;

    // Opens the file and loads its directory. False, with no entries kept, when the file cannot be read or breaks
    // a rule of the layout: a stored entry needs a non-zero size and compressed size, bytes inside the file and no
    // reference; an entry at offset 0 needs a reference. For names that repeat (letter case ignored) the first
    // record wins.
    [[nodiscard]] bool open( const std::string& path );

    // Why the last open failed; NONE after a successful one.
    const ArchiveRefusal& refusal() const { return _refusal; }

    // The stored (still compressed) bytes of the entry with exactly this lower-case name; empty when there is no
    // such entry, when it is a reference (references are not followed) or when the bytes cannot be read.
    // Safe to call from several threads.
    std::vector<uint8_t> getFile( const std::string& name );

    // The directory, by name in byte-wise order. Unchanged after open.
    const std::map<std::string, FileEntry>& getEntries() const { return _entries; }

private:
    StreamFile _file;
    std::map<std::string, FileEntry> _entries;
    ArchiveRefusal _refusal;
    // One seek and one read per entry must not interleave with another thread's.
    std::mutex _mutex;

    bool readHeader();
    bool readDirectory();
    bool refuse( ArchiveProblem problem );
};
