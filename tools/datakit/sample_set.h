#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace datakit
{
// One archive entry before it is compressed.
struct NamedEntry
{
    std::string name;
    std::vector<uint8_t> data;
};

// The inflated entries of the sample set, in the order they are stored.
struct SampleEntries
{
    std::vector<NamedEntry> main;  // "valdmoor.q7r": pictures, cursor, fonts, button sound
    std::vector<NamedEntry> music; // "music.q7r": the menu music
};

struct SampleArchives
{
    std::vector<uint8_t> main;
    std::vector<uint8_t> music;
};

// Paints, renders and synthesises every entry the engine uses. Empty (with the reason in error) when a
// font file of fonts-dejavu-core is missing or a writer refuses its input.
std::optional<SampleEntries> buildSampleEntries( std::string& error );

std::optional<SampleArchives> buildSampleArchives( std::string& error );

// Writes DIRECTORY/data/valdmoor.q7r and DIRECTORY/data/music.q7r, creating the folders.
// False (with the reason in error) on any failure.
[[nodiscard]] bool writeSampleSet( const std::string& directory, std::string& error );
} // namespace datakit
