#include "engine/pixel_blend.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/blend_reference.h"

namespace
{
// Each instruction set the blend is compiled for and this processor runs, forced in turn.
class BlendTargetTest : public testing::TestWithParam<BlendTarget>
{
protected:
    void SetUp() override { forceBlendTarget( GetParam().target ); }

    void TearDown() override { forceBlendTarget( 0 ); }
};

// Every alpha with every pair of colour bytes (each pair in all three channels at once, rotated), and target
// alphas that vary, so that a transparent source pixel must give back the target's own alpha.
TEST_P( BlendTargetTest, ExactForEveryAlphaAndColourPair )
{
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
        blendPixels( source.data(), target.data(), pairs );
        for ( size_t i = 0; i < pairs; ++i ) {
            ASSERT_EQ( target[i], referenceBlend( source[i], original[i] ) ) << "alpha " << alpha << " pixel " << i;
        }
    }
}

// Every pair of source and target alpha, each with every pair of colours from a table of extremes, near-halves and
// mixed bytes: the alpha byte of the result depends on both alphas only through the rule, never on the colours.
TEST_P( BlendTargetTest, ExactForEverySourceAndTargetAlpha )
{
    const std::vector<uint32_t> colours = { 0x000000u, 0xFFFFFFu, 0x010203u, 0xFEFDFCu, 0x80007Fu,
                                            0x7F8081u, 0x336699u, 0xC0FFEEu, 0x00FF00u };
    const size_t count = 256 * colours.size() * colours.size();
    std::vector<uint32_t> source( count );
    std::vector<uint32_t> original( count );

    for ( uint32_t sourceAlpha = 0; sourceAlpha < 256; ++sourceAlpha ) {
        size_t i = 0;
        for ( uint32_t targetAlpha = 0; targetAlpha < 256; ++targetAlpha ) {
            for ( const uint32_t sourceColour : colours ) {
                for ( const uint32_t targetColour : colours ) {
                    source[i] = sourceAlpha << 24 | sourceColour;
                    original[i] = targetAlpha << 24 | targetColour;
                    ++i;
                }
            }
        }
        std::vector<uint32_t> target = original;
        blendPixels( source.data(), target.data(), count );
        for ( i = 0; i < count; ++i ) {
            ASSERT_EQ( target[i], referenceBlend( source[i], original[i] ) )
                << "source " << std::hex << source[i] << " target " << original[i];
        }
    }
}

// Runs of every length up to a few vector widths, at every start, touch exactly their own pixels.
TEST_P( BlendTargetTest, RunsOfAnyLengthAndStartStayInside )
{
    constexpr size_t size = 72;
    std::vector<uint32_t> source( size );
    for ( size_t i = 0; i < size; ++i ) {
        source[i] = static_cast<uint32_t>( ( i * 37 ) % 256 ) << 24 | static_cast<uint32_t>( i * 0x010203 );
    }
    const std::vector<uint32_t> original( size, 0x80102030u );

    for ( size_t start = 0; start < 8; ++start ) {
        for ( size_t count = 0; start + count <= size; ++count ) {
            SCOPED_TRACE( "start " + std::to_string( start ) + " count " + std::to_string( count ) );
            std::vector<uint32_t> target = original;
            blendPixels( source.data() + start, target.data() + start, count );
            for ( size_t i = 0; i < size; ++i ) {
                const bool inside = i >= start && i < start + count;
                ASSERT_EQ( target[i], inside ? referenceBlend( source[i], original[i] ) : original[i] )
                    << "pixel " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P( Machine, BlendTargetTest, testing::ValuesIn( getBlendTargets() ),
                          []( const testing::TestParamInfo<BlendTarget>& paramInfo ) {
                              return std::string( paramInfo.param.name );
                          } );

} // namespace
