/*
 * Holds calculateCRC32 to zlib's crc32 over the same pseudo-random bytes, at many lengths and two
 * offsets, after two fixed values.
 */
#include "engine/checksum.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

namespace
{
TEST( ChecksumTest, Crc32MatchesZlib )
{
    EXPECT_EQ( calculateCRC32( nullptr, 0 ), 0u );
    const std::string check = "123456789";
    EXPECT_EQ( calculateCRC32( reinterpret_cast<const uint8_t*>( check.data() ), check.size() ), 0xCBF43926u );

    // The fixed seed gives the same bytes on each run, so a reported length and offset can be
    // reproduced.
    std::mt19937 random( 20240611 );
    std::vector<uint8_t> buffer( 1 << 20 );
    for ( uint8_t& byte : buffer ) {
        byte = static_cast<uint8_t>( random() );
    }

    std::vector<size_t> lengths;
    for ( size_t length = 0; length <= 5000; ++length ) {
        lengths.push_back( length );
    }
    lengths.insert( lengths.end(), { 65535, 65536, 65537, 300001, buffer.size() } );

    for ( const size_t length : lengths ) {
        // Start at an odd offset too, so no alignment is assumed.
        for ( const size_t offset : { size_t{ 0 }, size_t{ 3 } } ) {
            // The whole buffer of 1048576 bytes fits only at offset 0; at offset 3 it would run
            // three bytes past the end.
            if ( offset + length > buffer.size() ) {
                continue;
            }
            const uint8_t* data = buffer.data() + offset;
            const uLong expected = crc32( crc32( 0, nullptr, 0 ), data, static_cast<uInt>( length ) );
            ASSERT_EQ( calculateCRC32( data, length ), expected ) << "length " << length << " offset " << offset;
        }
    }
}
} // namespace
