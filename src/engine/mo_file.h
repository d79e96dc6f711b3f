#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/translations.h"

// One GNU MO message catalogue, read whole at load. Messages are kept under the CRC-32 of their id; the id is
// kept too, so that an id whose checksum equals another's is not given the other's translation.
class MOFile
{
public:
    struct Message
    {
        std::string id;
        // The plural forms in order; a singular-only translation has one form.
        std::vector<std::string> forms;
    };

    // Reads the catalogue of the language name from the path. False when it is not usable: then one ERROR line
    // is written (none when the file cannot be opened) and loadError() holds its message.
    [[nodiscard]] bool load( const std::string& name, const std::string& path );

    bool isValid() const { return _isValid; }
    Translation::LanguageType language() const { return _language; }
    // The charset that the catalogue header names; empty when it names none.
    const std::string& encoding() const { return _encoding; }
    // The message of the last failed load; empty after a success or when the file could not be opened.
    const std::string& loadError() const { return _loadError; }

    // The forms of the id's translation; null when the catalogue has none for exactly this id.
    const std::vector<std::string>* find( std::string_view id ) const;

    const std::unordered_map<uint32_t, Message>& messages() const { return _translations; }

private:
    bool fail( const std::string& message );
    bool readMessages( const std::vector<uint8_t>& bytes, bool isBigEndian, uint32_t count, uint32_t idTable,
                       uint32_t translationTable, const std::string& path );

    std::unordered_map<uint32_t, Message> _translations;
    std::string _encoding;
    std::string _loadError;
    Translation::LanguageType _language{ Translation::LanguageType::NONE };
    bool _isValid{ false };
};
