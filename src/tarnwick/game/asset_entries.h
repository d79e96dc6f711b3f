#pragma once

#include <cstddef>

#include "tarnwick/game/asset_ids.h"

// The archive entry of every asset. Data only: the catalogue reads these entries and the data kit writes them.
namespace tarnwick
{
// Indexed by the id's value; NONE has no entry.
inline constexpr const char* IMAGE_ENTRY_NAMES[static_cast<size_t>( ImageId::COUNT )] = {
    nullptr,
    "layers.menu.main.0800.q7d",
    "layers.menu.main.1024.q7d",
    "layers.menu.main.1280.q7d",
    "bitmap_raw.menu.main.0800.q7d",
    "bitmap_raw.menu.main.1024.q7d",
    "bitmap_raw.menu.main.1280.q7d",
    "animation.sample_cursor.q7d",
    "font.prose_antique.10.q7d",
    "font.prose_antique.12.q7d",
    "font.prose_antique.14.q7d",
    "font.prose_antique.16.q7d",
    "font.prose_antique.18.q7d",
    "font.prose_antique.20.q7d",
    "font.prose_antique.22.q7d",
    "font.prose_antique.24.q7d",
    "font.prose_antique.26.q7d",
};

inline constexpr const char* AUDIO_ENTRY_NAMES[static_cast<size_t>( AudioId::COUNT )] = {
    nullptr,
    "sound.main_menu.q7d",
    "sound.miscellaneous.button.q7d",
};

constexpr const char* imageEntryName( const ImageId id )
{
    return IMAGE_ENTRY_NAMES[static_cast<size_t>( id )];
}

constexpr const char* audioEntryName( const AudioId id )
{
    return AUDIO_ENTRY_NAMES[static_cast<size_t>( id )];
}
} // namespace tarnwick
