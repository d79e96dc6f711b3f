/*
 * Synthesises the button click and the looping menu music from sines and noise. The click is
 * computed sample by sample straight into unsigned bytes. The music is mixed in a float buffer
 * exactly one loop long: plucked notes and pad tones add themselves to it, positions past the end
 * carry on at the start, and the peak is measured only after the last note, to scale the sum to 16
 * bits.
 */
#include "datakit/sound_art.h"

#include <algorithm>
#include <cmath>

#include "datakit/noise.h"
#include "datakit/sample_layout.h"

namespace
{
constexpr float PI = 3.14159265f;
constexpr float CLICK_SECONDS = 0.09f;
constexpr float BEATS_PER_MINUTE = 96.0f;
constexpr int BARS = 4;
constexpr int BEATS_PER_BAR = 4;

// Twelve steps double the frequency, counted from note 69 at 440 Hz: note 57 gives 220 Hz, note 81
// gives 880 Hz.
float midiFrequency( int note )
{
    return 440.0f * std::pow( 2.0f, static_cast<float>( note - 69 ) / 12.0f );
}

// Adds a plucked string (Karplus-Strong) to the loop, wrapping round its end.
void pluck( std::vector<float>& loop, size_t start, int note, float loudness, float seconds, uint32_t seed )
{
    const float rate = static_cast<float>( datakit::MENU_MUSIC_SAMPLE_RATE );
    // The length of the delay line sets the pitch, cut to whole samples. The note's frequency must
    // not exceed the sample rate, or the period becomes 0 and the modulo below has no divisor.
    const size_t period = static_cast<size_t>( rate / midiFrequency( note ) );
    std::vector<float> line( period );
    datakit::Random random( seed );
    for ( float& value : line ) {
        value = random.nextSigned();
    }
    const size_t length = static_cast<size_t>( seconds * rate );
    float previous = 0;
    for ( size_t i = 0; i < length; ++i ) {
        const size_t position = i % period;
        const float value = line[position];
        // Averaging two neighbours damps the high partials first, as on a real string.
        line[position] = 0.996f * 0.5f * ( value + previous );
        previous = value;
        // The line starts as noise, so a ramp over the first 40 samples keeps the onset from
        // jumping.
        const float fadeIn = std::min( 1.0f, static_cast<float>( i ) / 40.0f );
        loop[( start + i ) % loop.size()] += value * loudness * fadeIn;
    }
}

// Adds a soft sustained chord tone with a slow swell.
void pad( std::vector<float>& loop, size_t start, size_t length, int note, float loudness )
{
    const float rate = static_cast<float>( datakit::MENU_MUSIC_SAMPLE_RATE );
    const float frequency = midiFrequency( note );
    for ( size_t i = 0; i < length + length / 4; ++i ) {
        const float t = static_cast<float>( i ) / rate;
        const float position = static_cast<float>( i ) / static_cast<float>( length );
        // Rises over the first quarter of length, holds, then falls to zero over the extra
        // quarter. With a bar as length, neighbouring pads cross-fade: at position 1.125 the old
        // one is at 0.5, and so is the next, at its own 0.125.
        const float envelope = std::min( 1.0f, position * 4.0f ) *
                               ( position < 1.0f ? 1.0f : std::max( 0.0f, 1.0f - ( position - 1.0f ) * 4.0f ) );
        const float tone = std::sin( 2 * PI * frequency * t ) + 0.3f * std::sin( 2 * PI * frequency * 2.003f * t ) +
                           0.12f * std::sin( 2 * PI * frequency * 3.01f * t );
        loop[( start + i ) % loop.size()] += tone * envelope * loudness;
    }
}
} // namespace

namespace datakit
{
RawSound makeButtonClick()
{
    RawSound sound;
    sound.channels = 1;
    sound.sampleRate = BUTTON_SOUND_SAMPLE_RATE;
    const size_t length = static_cast<size_t>( CLICK_SECONDS * static_cast<float>( sound.sampleRate ) );
    Random random( 1234 );
    float lowPassed = 0;
    for ( size_t i = 0; i < length; ++i ) {
        const float t = static_cast<float>( i ) / static_cast<float>( sound.sampleRate );
        lowPassed += ( random.nextSigned() - lowPassed ) * 0.35f;
        const float knock = std::sin( 2 * PI * 1250.0f * t ) * std::exp( -t * 90.0f );
        const float body = std::sin( 2 * PI * 210.0f * t ) * std::exp( -t * 45.0f );
        const float attack = lowPassed * std::exp( -t * 400.0f );
        // The three weights add up to 1.55, hence the clamp; it keeps the bytes below between 8
        // and 248, around silence at 128.
        const float value = std::clamp( 0.45f * knock + 0.5f * body + 0.6f * attack, -1.0f, 1.0f );
        sound.samples.push_back( static_cast<uint8_t>( std::lround( 128.0f + value * 120.0f ) ) );
    }
    return sound;
}

std::vector<int16_t> makeMenuMusic()
{
    const float rate = static_cast<float>( MENU_MUSIC_SAMPLE_RATE );
    const float beatSeconds = 60.0f / BEATS_PER_MINUTE;
    // At 96 beats a minute a beat lasts 0.625 s, a bar 2.5 s and the loop 10 s. Bars are built
    // from the truncated beat, so they start on whole samples.
    const size_t beat = static_cast<size_t>( beatSeconds * rate );
    const size_t bar = beat * BEATS_PER_BAR;
    std::vector<float> loop( bar * BARS, 0.0f );

    // D minor, C major, B flat major, A major: a minor-key cadence that leads back to its start.
    const int chords[BARS][3] = { { 62, 65, 69 }, { 60, 64, 67 }, { 58, 62, 65 }, { 57, 61, 64 } };
    // Two octaves below each chord's first note; 7 steps higher is the chord's third note, also
    // two octaves down.
    const int bass[BARS] = { 38, 36, 34, 33 };
    // Eighth notes over the chord: indices into the chord, an octave up from 3.
    const int pattern[8] = { 0, 1, 2, 3, 2, 1, 4, 1 };
    uint32_t seed = 1;
    for ( int b = 0; b < BARS; ++b ) {
        const size_t barStart = bar * static_cast<size_t>( b );
        pad( loop, barStart, bar, chords[b][0] - 12, 0.05f );
        pad( loop, barStart, bar, chords[b][1] - 12, 0.04f );
        pad( loop, barStart, bar, chords[b][2] - 12, 0.04f );
        pluck( loop, barStart, bass[b], 0.35f, 2.4f, seed++ );
        pluck( loop, barStart + 2 * beat, bass[b] + 7, 0.2f, 1.6f, seed++ );
        for ( int step = 0; step < 8; ++step ) {
            const int index = pattern[step];
            // In the first bar index 1 gives 65 and index 4 gives 65 + 12 = 77; the pluck then
            // adds another octave.
            const int note = index < 3 ? chords[b][index] : chords[b][index - 3] + 12;
            const float accent = step % 2 == 0 ? 0.24f : 0.17f;
            pluck( loop, barStart + static_cast<size_t>( step ) * beat / 2, note + 12, accent, 1.2f, seed++ );
        }
    }

    float peak = 0;
    for ( const float value : loop ) {
        peak = std::max( peak, std::fabs( value ) );
    }
    // The loudest sample lands near 22937, so the cast to 16 bits cannot overflow. A silent loop
    // gets gain 0 instead of a division by zero.
    const float gain = peak > 0 ? 0.7f * 32767.0f / peak : 0.0f;
    std::vector<int16_t> samples;
    samples.reserve( loop.size() );
    for ( const float value : loop ) {
        samples.push_back( static_cast<int16_t>( std::lround( value * gain ) ) );
    }
    return samples;
}
} // namespace datakit
