/*
 * Serialises sounds into byte vectors: two kinds of "sound." entry and a plain WAVE file, whose
 * bytes can serve as the audio file of an embedded entry. Fields are written strictly in layout
 * order, and each mark is taken just before its field, when the writer's size equals the field's
 * offset.
 */
#include "datakit/sound_writer.h"

#include "datakit/byte_writer.h"

namespace
{
enum SoundType : uint16_t
{
    RAW_SAMPLES = 0,
    AUDIO_FILE = 1
};

constexpr uint32_t BITS_PER_SAMPLE_16 = 16;
} // namespace

namespace datakit
{
std::vector<uint8_t> writeRawSound( const RawSound& sound, FieldMarks* marks )
{
    // Type 1 would make readers take the samples for an audio file, so it is refused with an empty
    // result.
    if ( sound.channels == 0 || sound.soundType == AUDIO_FILE ) {
        return {};
    }
    ByteWriter writer;
    markField( marks, "soundType", writer.size() );
    writer.put16( sound.soundType );
    markField( marks, "unused1", writer.size() );
    // The multiplication repeats the byte: 0xAB becomes 0xABAB here and 0xABABABAB in the second
    // unused field.
    writer.put16( sound.unusedFill * 0x0101u );
    markField( marks, "channels", writer.size() );
    writer.put8( sound.channels );
    markField( marks, "sampleRate", writer.size() );
    writer.put32( sound.sampleRate );
    markField( marks, "unused2", writer.size() );
    writer.put32( sound.unusedFill * 0x01010101u );
    markField( marks, "blockAlign", writer.size() );
    // An 8-bit frame takes one byte per channel, so stereo defaults to 2.
    writer.put16( sound.blockAlign != 0 ? sound.blockAlign : sound.channels );
    markField( marks, "samples", writer.size() );
    writer.putBytes( sound.samples );
    return writer.release();
}

std::vector<uint8_t> writeEmbeddedSound( const std::vector<uint8_t>& audioFile, uint8_t unusedFill, FieldMarks* marks )
{
    ByteWriter writer;
    markField( marks, "soundType", writer.size() );
    writer.put16( AUDIO_FILE );
    markField( marks, "unused", writer.size() );
    for ( size_t i = 0; i < 17; ++i ) {
        writer.put8( unusedFill );
    }
    markField( marks, "audioFile", writer.size() );
    writer.putBytes( audioFile );
    return writer.release();
}

std::vector<uint8_t> writeWaveFile( uint16_t channels, uint32_t sampleRate, const std::vector<int16_t>& samples )
{
    if ( channels == 0 ) {
        return {};
    }
    // Bytes per frame over all channels: 2 * 16 / 8 = 4 for stereo.
    const uint32_t blockAlign = channels * BITS_PER_SAMPLE_16 / 8;
    const uint32_t dataSize = static_cast<uint32_t>( samples.size() * 2 );
    ByteWriter writer;
    writer.putText( "RIFF" );
    // Counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and 8 of the data
    // chunk's header make 36.
    writer.put32( dataSize + 36 );
    writer.putText( "WAVE" );
    writer.putText( "fmt " );
    writer.put32( 16 );
    writer.put16( 1 ); // PCM
    writer.put16( channels );
    writer.put32( sampleRate );
    writer.put32( sampleRate * blockAlign );
    writer.put16( blockAlign );
    writer.put16( BITS_PER_SAMPLE_16 );
    writer.putText( "data" );
    writer.put32( dataSize );
    for ( const int16_t sample : samples ) {
        writer.put16( static_cast<uint16_t>( sample ) );
    }
    return writer.release();
}
} // namespace datakit
