#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datakit/gzip_writer.h"

namespace datakit
{
// One directory record of a ".q7r" archive. A record with a reference stores no bytes (offset 0).
struct ArchiveRecord
{
    std::string name;
    std::vector<uint8_t> stored;
    uint32_t compressedSize{ 0 }; // 0: the stored size is written
    uint32_t auxValue1{ 0 };
    std::string auxText;
    std::string reference;
    uint32_t auxValue2{ 0 };
};

// Where the parts of the archive lie; every layout here is one that readers must take. The default is the kit's
// own: the stored bytes back to back after the header, then the directory, ending the file.
struct ArchiveLayout
{
    // Zero bytes before each entry's stored bytes.
    size_t gapBeforeEntries{ 0 };
    // The directory right after the header, the stored bytes after it.
    bool directoryFirst{ false };
    // Zero bytes at the end of the file, after the directory or the last stored bytes.
    size_t bytesAtEnd{ 0 };
};

// Builds a resource archive: the engine's ARCHIVE_MAGIC, the directory offset, the stored bytes of
// every entry in the order added and the directory, placed as the layout says.
class ArchiveWriter
{
public:
    ArchiveWriter() = default;
    explicit ArchiveWriter( const ArchiveLayout& layout ) : _layout( layout ) {}

    // Stores the bytes as they are (callers gzip them first).
    void addEntry( const std::string& name, std::vector<uint8_t> stored );
    // Gzips the bytes and stores the result.
    void addCompressedEntry( const std::string& name, const std::vector<uint8_t>& data,
                             const GzipOptions& options = {} );
    void addReference( const std::string& name, const std::string& reference );
    void addRecord( ArchiveRecord record );

    // Empty when a name, text or size does not fit the format's fields, or when a record has both stored bytes
    // and a reference, or neither.
    std::vector<uint8_t> write() const;
    // False when the archive cannot be built or the file cannot be written.
    [[nodiscard]] bool writeFile( const std::string& path ) const;

    size_t entryCount() const { return _records.size(); }

private:
    std::vector<uint8_t> directoryBytes( const std::vector<uint32_t>& offsets ) const;

    ArchiveLayout _layout;
    std::vector<ArchiveRecord> _records;
};
} // namespace datakit
