#pragma once

#include <cstdint>
#include <vector>

#include "datakit/field_marks.h"

namespace datakit
{
// 8-bit samples (unsigned, 128 is silence), interleaved when there are several channels.
struct RawSound
{
    uint8_t channels{ 1 };
    uint32_t sampleRate{ 22050 };
    std::vector<uint8_t> samples;
    // Bytes per sample frame; 0 writes one per channel.
    uint16_t blockAlign{ 0 };
    // Readers take every type but 1 (an audio file) as raw samples.
    uint16_t soundType{ 0 };
    // The value of the header bytes that readers skip.
    uint8_t unusedFill{ 0 };
};

// A "sound." entry of raw samples: they follow a 15-byte header. Empty when there are no channels or the type is 1.
// With marks, the start of each field (soundType, unused1, channels, sampleRate, unused2, blockAlign, samples) is
// added.
std::vector<uint8_t> writeRawSound( const RawSound& sound, FieldMarks* marks = nullptr );

// A "sound." entry of type 1: a complete audio file follows a 19-byte header, passed on unchanged; the header bytes
// that readers skip hold unusedFill.
// With marks: soundType, unused, audioFile.
std::vector<uint8_t> writeEmbeddedSound( const std::vector<uint8_t>& audioFile, uint8_t unusedFill = 0,
                                         FieldMarks* marks = nullptr );

// A RIFF WAVE file of 16-bit signed PCM samples, interleaved by channel. Empty when there are no channels.
std::vector<uint8_t> writeWaveFile( uint16_t channels, uint32_t sampleRate, const std::vector<int16_t>& samples );
} // namespace datakit
