#pragma once

#include <string>
#include <vector>

#include "engine/tinyconfig.h"

namespace tarnwick
{
class Settings;

// One key of the configuration file: everything the settings do with it, in one row.
struct SettingKey
{
    const char* name;
    // The comment line written above the key's line.
    const char* comment;
    // Why a value does not take effect as written ("... ; read as ..."); empty when it does, and for the keys whose
    // values are carried as written.
    std::string ( *judge )( const std::string& value );
    // Applies the value that the file holds for the key; null for a key that is written but not read back.
    void ( *apply )( Settings& settings, const TinyConfig& config, const std::string& key );
    // The value written for the key.
    std::string ( *write )( const Settings& settings );
    // When the key is applied relative to the others: the full-screen switch first, the resolution last but two.
    int applyOrder;
};

// The keys in the order the file lists them.
const std::vector<SettingKey>& settingKeys();
// The keys that are applied on reading, in the order they are applied.
std::vector<const SettingKey*> settingKeysInApplyOrder();
// The key of the given name; null for a name that is no setting of this version.
const SettingKey* findSettingKey( const std::string& name );
} // namespace tarnwick
