// The kit's archive and gzip writers against the engine's archive reader and inflater.
#include <gtest/gtest.h>

#include "datakit/archive_writer.h"
#include "datakit/file_io.h"
#include "datakit/gzip_writer.h"
#include "datakit/noise.h"
#include "engine/q7r_file.h"
#include "engine/zzlib.h"
#include "support/temp_directory.h"

namespace
{
std::vector<uint8_t> noiseBytes( size_t size, uint32_t seed )
{
    datakit::Random random( seed );
    std::vector<uint8_t> bytes( size );
    for ( uint8_t& byte : bytes ) {
        // Runs of repeated values, so the data both compresses and is not trivial.
        byte = static_cast<uint8_t>( random.next() >> 29 );
    }
    return bytes;
}

TEST( GzipWriterTest, EngineInflatesWhatTheWriterDeflates )
{
    struct Case
    {
        const char* rule;
        std::vector<uint8_t> data;
    };
    const Case cases[] = {
        { "one byte", { 42 } },
        { "exactly one inflate chunk", noiseBytes( 16384, 1 ) },
        { "several inflate chunks", noiseBytes( 100000, 2 ) },
        { "incompressible-ish text", std::vector<uint8_t>( 5000, 'a' ) },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        const std::vector<uint8_t> compressed = datakit::gzipBytes( test.data );
        ASSERT_FALSE( compressed.empty() );
        EXPECT_EQ( inflateGzip( compressed ), test.data );
    }
}

TEST( GzipWriterTest, OutputIsDeterministicWithoutTimeStamp )
{
    const std::vector<uint8_t> data = noiseBytes( 3000, 3 );
    const std::vector<uint8_t> first = datakit::gzipBytes( data );
    ASSERT_GE( first.size(), 18u );
    EXPECT_EQ( first, datakit::gzipBytes( data ) );
    // gzip header: 1F 8B, method 8, flags 0 (no file name), then a modification time of 0.
    EXPECT_EQ( first[0], 0x1F );
    EXPECT_EQ( first[1], 0x8B );
    EXPECT_EQ( first[2], 8 );
    EXPECT_EQ( first[3], 0 );
    EXPECT_EQ( std::vector<uint8_t>( first.begin() + 4, first.begin() + 8 ), std::vector<uint8_t>( 4, 0 ) );
}

class ArchiveWriterTest : public ::testing::Test
{
protected:
    // Writes the archive to a file and opens it with the engine's reader.
    bool writeAndOpen( const datakit::ArchiveWriter& writer )
    {
        const std::vector<uint8_t> bytes = writer.write();
        return !bytes.empty() && datakit::writeBinaryFile( _path, bytes ) && _archive.open( _path );
    }

    TempDirectory _directory;
    std::string _path{ _directory.file( "test.q7r" ) };
    ArchiveFile _archive;
};

TEST_F( ArchiveWriterTest, EngineReadsEveryEntryAndField )
{
    datakit::ArchiveWriter writer;
    const std::vector<uint8_t> small = { 1, 2, 3 };
    const std::vector<uint8_t> large = noiseBytes( 70000, 4 );
    writer.addCompressedEntry( "layers.small.q7d", small );
    writer.addCompressedEntry( "Sound.Mixed.Case.q7d", large );
    writer.addReference( "bitmap_raw.alias.q7d", "LAYERS.SMALL.Q7D" );
    datakit::ArchiveRecord record;
    record.name = "data.extra";
    record.stored = { 9, 8, 7, 6 };
    record.compressedSize = 1234;
    record.auxValue1 = 0xA1B2C3D4;
    record.auxText = "Kept As Is";
    record.auxValue2 = 77;
    writer.addRecord( record );
    ASSERT_TRUE( writeAndOpen( writer ) );

    const std::map<std::string, FileEntry>& entries = _archive.getEntries();
    ASSERT_EQ( entries.size(), 4u );
    EXPECT_EQ( inflateGzip( _archive.getFile( "layers.small.q7d" ) ), small );
    // The engine lower-cases names; the bytes stay as written.
    EXPECT_EQ( inflateGzip( _archive.getFile( "sound.mixed.case.q7d" ) ), large );
    EXPECT_EQ( _archive.getFile( "data.extra" ), record.stored );

    const FileEntry& reference = entries.at( "bitmap_raw.alias.q7d" );
    EXPECT_EQ( reference.offset, 0u );
    EXPECT_EQ( reference.reference, "layers.small.q7d" );
    EXPECT_TRUE( _archive.getFile( "bitmap_raw.alias.q7d" ).empty() );

    const FileEntry& extra = entries.at( "data.extra" );
    EXPECT_EQ( extra.size, 4u );
    EXPECT_EQ( extra.compressedSize, 1234u );
    EXPECT_EQ( extra.auxValue1, 0xA1B2C3D4u );
    EXPECT_EQ( extra.auxText, "Kept As Is" );
    EXPECT_EQ( extra.auxValue2, 77u );
    // Without a compressed size of its own a record carries its stored size there, which the engine requires.
    EXPECT_EQ( entries.at( "layers.small.q7d" ).compressedSize, entries.at( "layers.small.q7d" ).size );
}

TEST_F( ArchiveWriterTest, ArchiveOfOnlyReferencesOpens )
{
    datakit::ArchiveWriter writer;
    writer.addReference( "font.a.q7d", "font.b.q7d" );
    ASSERT_TRUE( writeAndOpen( writer ) );
    EXPECT_EQ( _archive.getEntries().size(), 1u );
}

TEST_F( ArchiveWriterTest, RefusesWhatTheFormatCannotHold )
{
    struct Case
    {
        const char* rule;
        void ( *fill )( datakit::ArchiveWriter& );
    };
    const Case cases[] = {
        { "no entries", []( datakit::ArchiveWriter& ) {} },
        { "an empty name", []( datakit::ArchiveWriter& writer ) { writer.addEntry( "", { 1 } ); } },
        { "a name longer than 65535 bytes",
          []( datakit::ArchiveWriter& writer ) { writer.addEntry( std::string( 65536, 'a' ), { 1 } ); } },
        { "a reference longer than 65535 bytes",
          []( datakit::ArchiveWriter& writer ) { writer.addReference( "a", std::string( 65536, 'b' ) ); } },
        { "an entry without stored bytes", []( datakit::ArchiveWriter& writer ) { writer.addEntry( "a", {} ); } },
        { "an empty reference", []( datakit::ArchiveWriter& writer ) { writer.addReference( "a", "" ); } },
        { "stored bytes and a reference",
          []( datakit::ArchiveWriter& writer ) {
              datakit::ArchiveRecord record;
              record.name = "a";
              record.stored = { 1 };
              record.reference = "b";
              writer.addRecord( record );
          } },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        datakit::ArchiveWriter writer;
        test.fill( writer );
        EXPECT_TRUE( writer.write().empty() );
        EXPECT_FALSE( writer.writeFile( _path + ".refused" ) );
    }
}
} // namespace
