#include "datakit/entry_kind.h"

namespace
{
struct Prefix
{
    const char* text;
    datakit::EntryKind kind;
};

const Prefix PREFIXES[] = {
    { "bitmap_raw.", datakit::EntryKind::BITMAP_RAW }, { "layers.", datakit::EntryKind::LAYERS },
    { "animation.", datakit::EntryKind::ANIMATION },   { "font.", datakit::EntryKind::FONT },
    { "sound.", datakit::EntryKind::SOUND },           { "actor_sequence.", datakit::EntryKind::ACTOR_SEQUENCE }
};
} // namespace

namespace datakit
{
EntryKind getEntryKind( const std::string& name )
{
    for ( const Prefix& prefix : PREFIXES ) {
        if ( name.rfind( prefix.text, 0 ) == 0 ) {
            return prefix.kind;
        }
    }
    return EntryKind::OTHER;
}

std::string getKindName( const std::string& name )
{
    const size_t dot = name.find( '.' );
    return dot == std::string::npos || dot == 0 ? "data" : name.substr( 0, dot );
}

bool isPictureKind( EntryKind kind )
{
    return kind == EntryKind::BITMAP_RAW || kind == EntryKind::LAYERS || kind == EntryKind::ANIMATION ||
           kind == EntryKind::FONT;
}
} // namespace datakit
