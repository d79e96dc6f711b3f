/*
 * Renders sine segments to samples in memory, then writes a 44-byte WAVE header followed by those
 * samples. The samples come first because the header holds their total size.
 */
#include "support/tone_wave.h"

#include <cmath>
#include <string>

namespace
{
// M_PI is a POSIX extension that strict C++17 (MinGW-w64 among them) does not declare.
constexpr double TWO_PI = 6.283185307179586476925;

void putText( std::vector<uint8_t>& bytes, const std::string& text )
{
    bytes.insert( bytes.end(), text.begin(), text.end() );
}

// Writes the low byte first: 44100 (0xAC44) in 4 bytes becomes 44 AC 00 00.
void putLE( std::vector<uint8_t>& bytes, uint32_t value, int size )
{
    for ( int i = 0; i < size; ++i ) {
        bytes.push_back( static_cast<uint8_t>( value >> ( 8 * i ) ) );
    }
}
} // namespace

std::vector<uint8_t> makeToneWave( const std::vector<ToneSegment>& segments, const double amplitude )
{
    std::vector<int16_t> samples;
    double phase = 0;
    for ( const ToneSegment& segment : segments ) {
        // A fraction of a sample is cut off; 0.5 seconds gives 22050 samples.
        const size_t count = static_cast<size_t>( segment.seconds * TONE_SAMPLE_RATE );
        const double step = TWO_PI * segment.frequency / TONE_SAMPLE_RATE;
        for ( size_t i = 0; i < count; ++i ) {
            // At amplitude 1 the samples span -32767 to 32767, which just fits int16_t; a larger
            // amplitude would not.
            samples.push_back( static_cast<int16_t>( std::lround( std::sin( phase ) * amplitude * 32767 ) ) );
            phase = std::fmod( phase + step, TWO_PI );
        }
    }

    const uint32_t dataSize = static_cast<uint32_t>( samples.size() * 2 );
    std::vector<uint8_t> bytes;
    putText( bytes, "RIFF" );
    // The RIFF size leaves out its own 8-byte chunk header: 4 bytes for "WAVE", 24 for the format
    // chunk and 8 for the data chunk's header make 36.
    putLE( bytes, 36 + dataSize, 4 );
    putText( bytes, "WAVEfmt " );
    putLE( bytes, 16, 4 );
    putLE( bytes, 1, 2 ); // PCM
    putLE( bytes, 1, 2 ); // mono
    putLE( bytes, TONE_SAMPLE_RATE, 4 );
    putLE( bytes, TONE_SAMPLE_RATE * 2, 4 );
    putLE( bytes, 2, 2 );
    putLE( bytes, 16, 2 );
    putText( bytes, "data" );
    putLE( bytes, dataSize, 4 );
    for ( const int16_t sample : samples ) {
        putLE( bytes, static_cast<uint16_t>( sample ), 2 );
    }
    return bytes;
}
