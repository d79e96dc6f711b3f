#pragma once

#include <string>

struct ArchiveRefusal;

namespace datakit
{
// Why the engine's reader refused an archive, in words for people whose files do not open: the rule broken and,
// for a record, which one and what it holds.
std::string describeArchiveRefusal( const ArchiveRefusal& refusal );
} // namespace datakit
