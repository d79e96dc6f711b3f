#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What SDL's "disk" audio driver writes (SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILE=path): the device's output as raw
// signed 16-bit little-endian stereo frames at 44100 Hz, written about as fast as a sound card would play them.
class AudioCapture
{
public:
    static constexpr uint32_t SAMPLE_RATE = 44100;

    explicit AudioCapture( std::string path ) : _path( std::move( path ) ) {}

    const std::string& path() const { return _path; }

    // Frames written so far.
    size_t frames() const;

    // Polls until the capture holds that many frames.
    bool waitForFrames( size_t count, std::chrono::milliseconds limit ) const;

    // The left channel of the frames [from, to), clipped to what is written.
    std::vector<int16_t> left( size_t from, size_t to ) const;

private:
    std::string _path;
};

inline size_t framesOf( double seconds )
{
    return static_cast<size_t>( seconds * AudioCapture::SAMPLE_RATE );
}

// Loudness and pitch of consecutive windows of samples.
struct SoundWindow
{
    size_t start{ 0 };
    int peak{ 0 };
    // From the zero crossings; 0 for a quiet window.
    double frequency{ 0 };
};

std::vector<SoundWindow> analyseWindows( const std::vector<int16_t>& samples, size_t windowFrames );

// A stretch of sound: no gap of silence (peak below the threshold) longer than the gap allowed inside it.
struct Burst
{
    size_t start{ 0 };
    size_t end{ 0 };
    int peak{ 0 };
};

std::vector<Burst> findBursts( const std::vector<int16_t>& samples, int threshold, size_t maxGapFrames );

// Below this peak a stretch of the capture counts as silence.
constexpr int QUIET = 200;

// How far behind the device's output a sound started now can begin: a device buffer, and one more for the thread
// that writes it.
constexpr size_t DEVICE_LAG_FRAMES = 2 * 2048;

// The button click of the sample set: the bursts of sound in the capture, once it holds everything that a click
// started when it had `written` frames would fill (the device's lag, the click and a pause after it). Nothing when
// the capture does not grow that far within the limit.
std::optional<std::vector<Burst>> clickBurstsAfter( const AudioCapture& capture, size_t written,
                                                    std::chrono::milliseconds limit );
