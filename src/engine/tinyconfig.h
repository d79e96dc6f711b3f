#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/resolution_info.h"

// Reads a text file of "key = value" lines. Keys match loosely: ASCII case and the amount of white space do not
// matter ("Sound   Volume" is the key "sound volume"). Values are kept as written, without surrounding blanks.
class TinyConfig
{
public:
    // A line of the file as written (without surrounding blanks), counted from 1.
    struct Line
    {
        size_t number{ 0 };
        std::string text;
    };

    // A line that is not taken as written, and what becomes of it.
    struct RefusedLine
    {
        Line line;
        std::string reason;
    };

    TinyConfig( char separator, char comment );

    // False only when the file cannot be opened. Lines without the separator are skipped; for a duplicate key the
    // first value wins and an ERROR line names the key.
    [[nodiscard]] bool Load( const std::string& path );

    bool hasKey( const std::string& key ) const;

    // The keys read, loosely written keys in their normal form ("sound volume").
    std::vector<std::string> keys() const;
    // The line that gave the key its value; line number 0 when the key is absent.
    Line lineOf( const std::string& key ) const;
    // Lines skipped by the reader: no separator, or a key given before.
    const std::vector<RefusedLine>& refusedLines() const { return _refusedLines; }

    // Empty when the key is absent.
    std::string getString( const std::string& key ) const;

    // 0 when the key is absent or its value is not a plain decimal 32-bit integer ("-3" and "007" are, "+7" is not).
    int32_t getInt( const std::string& key ) const;

    // Accepts "WxH", "WxHxM" (on-screen size W*M x H*M) and "WxH:SWxSH"; anything else gives the default.
    ResolutionInfo getResolution( const std::string& key, const ResolutionInfo& defaultValue ) const;

    // True when the value is a plain decimal 32-bit integer, the only text getInt does not read as 0.
    static bool isInteger( const std::string& value );
    // True when the value is one of the resolution forms that getResolution reads.
    static bool isResolution( const std::string& value );

private:
    std::map<std::string, std::string> _entries;
    std::map<std::string, Line> _lines;
    std::vector<RefusedLine> _refusedLines;
    char _separator;
    char _comment;
};
