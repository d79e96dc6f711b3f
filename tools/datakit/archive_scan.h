#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datakit
{
// One directory record as the scan found it (name and reference cut at their first zero byte and
// lower-cased, as the engine keys them).
struct ScannedRecord
{
    uint32_t offset{ 0 };
    uint32_t size{ 0 };
    uint32_t compressedSize{ 0 };
    uint32_t auxValue1{ 0 };
    std::string name;
    std::string auxText;
    std::string reference;
    uint32_t auxValue2{ 0 };
};

struct ArchiveScan
{
    bool isValid{ false };
    std::string problem; // why the engine refuses the archive; empty when valid
    uint64_t fileSize{ 0 };
    std::vector<ScannedRecord> records; // in file order, duplicates included
};

// Reads the header and the directory of an archive file and names the first rule the file breaks: too short,
// wrong magic, a directory offset outside the file, an entry count of 0, a name length of 0, a directory cut
// short, or a record whose bytes or reference do not fit the rules of a stored or a referring entry.
// A diagnostic for people whose files do not open; the engine's reader only says yes or no.
ArchiveScan scanArchive( const std::string& path );
} // namespace datakit
