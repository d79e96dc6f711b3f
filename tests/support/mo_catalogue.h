#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Message catalogues for the translation tests: real ones compiled by GNU msgfmt from .po text, and hand-built
// bytes for the damaged ones that msgfmt would never write.

// Compiles the .po text into the MO file at the path, with msgfmt's extra options ("--endianness=big");
// false (with msgfmt's complaint in error) when it fails.
bool compileCatalogue( const std::string& poText, const std::string& moPath, std::string& error,
                       const std::vector<std::string>& options = {} );

// The .po text of a catalogue: a header naming the charset (and the plural forms when not empty), then the
// entries as written.
std::string poText( const std::string& charset, const std::string& pluralForms, const std::string& entries );

struct MoMessage
{
    // Raw bytes: a plural id or translation holds its forms separated by zero bytes.
    std::string id;
    std::string translation;
};

// Where the parts of a hand-built catalogue start.
struct MoLayout
{
    size_t idTable{ 0 };
    size_t translationTable{ 0 };
    size_t idStrings{ 0 };
    size_t translationStrings{ 0 };
};

// A catalogue as msgfmt lays it out (header, id table, translation table, ids, translations; no hash table), in
// either byte order and with any revision word.
std::vector<uint8_t> buildMoFile( const std::vector<MoMessage>& messages, bool isBigEndian = false,
                                  uint32_t revision = 0, MoLayout* layout = nullptr );
