/*
 * Measures the sound that a program writes to a raw file while it is still running. The file's
 * size serves as the clock: callers wait until enough frames are written, then read one channel
 * back as samples. From those samples come either fixed windows with a peak and a rough pitch, or
 * bursts of loud sound.
 */
#include "support/audio_capture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

#include "support/wait_until.h"

namespace
{
constexpr size_t FRAME_BYTES = 4;
} // namespace

size_t AudioCapture::frames() const
{
    // A file that does not exist yet counts as zero frames, and the division leaves out a frame
    // only partly written.
    struct stat status
    {};
    if ( stat( _path.c_str(), &status ) != 0 ) {
        return 0;
    }
    return static_cast<size_t>( status.st_size ) / FRAME_BYTES;
}

bool AudioCapture::waitForFrames( const size_t count, const std::chrono::milliseconds limit ) const
{
    return waitUntil( [this, count]() { return frames() >= count; }, limit );
}

std::vector<int16_t> AudioCapture::left( const size_t from, size_t to ) const
{
    to = std::min( to, frames() );
    std::vector<int16_t> samples;
    // Without this check an empty range would make the unsigned to - from wrap round.
    if ( from >= to ) {
        return samples;
    }

    std::ifstream file( _path, std::ios::binary );
    file.seekg( static_cast<std::streamoff>( from * FRAME_BYTES ) );
    std::vector<char> bytes( ( to - from ) * FRAME_BYTES );
    file.read( bytes.data(), static_cast<std::streamsize>( bytes.size() ) );
    bytes.resize( static_cast<size_t>( file.gcount() ) );

    for ( size_t offset = 0; offset + FRAME_BYTES <= bytes.size(); offset += FRAME_BYTES ) {
        // Takes the first two bytes of each frame, low byte first: FF FF becomes 65535, then -1.
        const uint16_t value =
            static_cast<uint8_t>( bytes[offset] ) | ( static_cast<uint8_t>( bytes[offset + 1] ) << 8 );
        samples.push_back( static_cast<int16_t>( value ) );
    }
    return samples;
}

// windowFrames must be above zero or the loop never ends; a last partial window is dropped.
std::vector<SoundWindow> analyseWindows( const std::vector<int16_t>& samples, const size_t windowFrames )
{
    std::vector<SoundWindow> windows;
    for ( size_t start = 0; start + windowFrames <= samples.size(); start += windowFrames ) {
        SoundWindow window;
        window.start = start;
        int crossings = 0;
        int lastSign = 0;
        for ( size_t i = start; i < start + windowFrames; ++i ) {
            window.peak = std::max( window.peak, std::abs( static_cast<int>( samples[i] ) ) );
            const int sign = samples[i] > 0 ? 1 : ( samples[i] < 0 ? -1 : 0 );
            // Zero samples keep the previous sign, so +, 0, - is one crossing.
            if ( sign != 0 ) {
                if ( lastSign != 0 && sign != lastSign ) {
                    ++crossings;
                }
                lastSign = sign;
            }
        }
        if ( window.peak >= QUIET ) {
            // Two crossings make a cycle: 20 in a tenth of a second give 100 Hz.
            window.frequency = crossings / 2.0 * AudioCapture::SAMPLE_RATE / static_cast<double>( windowFrames );
        }
        windows.push_back( window );
    }
    return windows;
}

std::vector<Burst> findBursts( const std::vector<int16_t>& samples, const int threshold, const size_t maxGapFrames )
{
    std::vector<Burst> bursts;
    for ( size_t i = 0; i < samples.size(); ++i ) {
        const int level = std::abs( static_cast<int>( samples[i] ) );
        if ( level < threshold ) {
            continue;
        }
        // As end is exclusive, the difference counts the quiet samples between: with a gap of 2,
        // loud samples 10 and 13 join, 10 and 14 do not.
        if ( !bursts.empty() && i - bursts.back().end <= maxGapFrames ) {
            bursts.back().end = i + 1;
            bursts.back().peak = std::max( bursts.back().peak, level );
        } else {
            bursts.push_back( { i, i + 1, level } );
        }
    }
    return bursts;
}

std::optional<std::vector<Burst>> clickBurstsAfter( const AudioCapture& capture, const size_t written,
                                                    const std::chrono::milliseconds limit )
{
    const size_t settled = written + DEVICE_LAG_FRAMES + framesOf( 0.1 ) + framesOf( 0.3 );
    if ( !capture.waitForFrames( settled, limit ) ) {
        return std::nullopt;
    }
    // Searches the whole recording, so bursts from before written are included.
    return findBursts( capture.left( 0, capture.frames() ), QUIET / 2, framesOf( 0.05 ) );
}
