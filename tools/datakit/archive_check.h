#pragma once

#include <string>
#include <utility>
#include <vector>

namespace datakit
{
// An archive read as the engine reads it: opened, then every stored entry inflated and decoded.
struct ArchiveCheck
{
    bool opens{ false };
    // Why the engine's reader refuses the file; empty when it opens.
    std::string refusal;
    size_t entryCount{ 0 };
    // The entries that fail, by name, with the reason.
    std::vector<std::pair<std::string, std::string>> failures;

    bool isGood() const { return opens && failures.empty(); }
    // "all 17 entries are good" or "2 of 17 entries fail".
    std::string describeEntries() const;
};

ArchiveCheck checkArchive( const std::string& path );
} // namespace datakit
