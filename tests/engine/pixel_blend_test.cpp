#include "engine/pixel_blend.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/blend_reference.h"

namespace
{
class BlendImplementationTest : public testing::TestWithParam<BlendImplementation>
{};

// Every alpha with every pair of colour bytes (each pair in all three channels at once, rotated), and target
// alphas that vary, so that a transparent source pixel must give back the target's own alpha.
TEST_P( BlendImplementationTest, ExactForEveryAlphaAndColourPair )
{
    const BlendFunction blend = GetParam().function;
    constexpr size_t pairs = 256 * 256;
    std::vector<uint32_t> source( pairs );
    std::vector<uint32_t> target( pairs );
    std::vector<uint32_t> original( pairs );

    for ( uint32_t alpha = 0; alpha < 256; ++alpha ) {
        for ( uint32_t s = 0; s < 256; ++s ) {
            for ( uint32_t d = 0; d < 256; ++d ) {
                const size_t i = s * 256 + d;
                source[i] = alpha << 24 | ( 255 - s ) << 16 | d << 8 | s;
                original[i] = ( ( s + d ) & 0xFF ) << 24 | s << 16 | ( 255 - d ) << 8 | d;
            }
        }
        target = original;
        blend( source.data(), target.data(), pairs );
        for ( size_t i = 0; i < pairs; ++i ) {
            ASSERT_EQ( target[i], referenceBlend( source[i], original[i] ) ) << "alpha " << alpha << " pixel " << i;
        }
    }
}

// Runs of every length up to a few vector widths, at every start, touch exactly their own pixels.
TEST_P( BlendImplementationTest, RunsOfAnyLengthAndStartStayInside )
{
    const BlendFunction blend = GetParam().function;
    constexpr size_t size = 64;
    std::vector<uint32_t> source( size );
    for ( size_t i = 0; i < size; ++i ) {
        source[i] = static_cast<uint32_t>( ( i * 37 ) % 256 ) << 24 | static_cast<uint32_t>( i * 0x010203 );
    }
    const std::vector<uint32_t> original( size, 0x80102030u );

    for ( size_t start = 0; start < 8; ++start ) {
        for ( size_t count = 0; start + count <= size; ++count ) {
            SCOPED_TRACE( "start " + std::to_string( start ) + " count " + std::to_string( count ) );
            std::vector<uint32_t> target = original;
            blend( source.data() + start, target.data() + start, count );
            for ( size_t i = 0; i < size; ++i ) {
                const bool inside = i >= start && i < start + count;
                ASSERT_EQ( target[i], inside ? referenceBlend( source[i], original[i] ) : original[i] )
                    << "pixel " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P( Machine, BlendImplementationTest, testing::ValuesIn( getBlendImplementations() ),
                          []( const testing::TestParamInfo<BlendImplementation>& paramInfo ) {
                              return std::string( paramInfo.param.name );
                          } );

} // namespace
