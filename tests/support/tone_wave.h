#pragma once

#include <cstdint>
#include <vector>

// Test sounds: sine tones in a RIFF WAVE file of 16-bit mono samples.
struct ToneSegment
{
    double frequency{ 0 };
    double seconds{ 0 };
};

constexpr uint32_t TONE_SAMPLE_RATE = 44100;

// The segments one after another with no jump in phase; amplitude 0-1 of the full scale.
std::vector<uint8_t> makeToneWave( const std::vector<ToneSegment>& segments, double amplitude );
