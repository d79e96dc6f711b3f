#pragma once

#include <string>

namespace datakit
{
// What the engine makes of an entry, told by the start of its name.
enum class EntryKind
{
    BITMAP_RAW,
    LAYERS,
    ANIMATION,
    FONT,
    SOUND,
    ACTOR_SEQUENCE,
    OTHER
};

EntryKind getEntryKind( const std::string& name );
// The name's first component ("layers" for "layers.menu.main.0800.q7d"), or "data" when it has no dot.
std::string getKindName( const std::string& name );
bool isPictureKind( EntryKind kind );
} // namespace datakit
