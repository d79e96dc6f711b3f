#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/resolution_info.h"

// Reads a text file of "key = value" lines. Keys match loosely: ASCII case and the amount of white space do not
// matter ("Sound   Volume" is the key "sound volume"). Values are kept as written, without surrounding blanks.
class TinyConfig
{
public:
    TinyConfig( char separator, char comment );

    // False only when the file cannot be opened. Lines without the separator are skipped; for a duplicate key the
    // first value wins and an ERROR line names the key.
    bool Load( const std::string& path );

    bool hasKey( const std::string& key ) const;

    // Empty when the key is absent.
    std::string getString( const std::string& key ) const;

    // 0 when the key is absent or its value is not a plain decimal 32-bit integer ("-3" and "007" are, "+7" is not).
    int32_t getInt( const std::string& key ) const;

    // Accepts "WxH", "WxHxM" (on-screen size W*M x H*M) and "WxH:SWxSH"; anything else gives the default.
    ResolutionInfo getResolution( const std::string& key, const ResolutionInfo& defaultValue ) const;

private:
    std::map<std::string, std::string> _entries;
    char _separator;
    char _comment;
};
