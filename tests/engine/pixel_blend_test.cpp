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

// The alpha of pixel i of a test row.
using AlphaPattern = uint32_t ( * )( size_t i, size_t parameter );

uint32_t alternatingRuns( const size_t i, const size_t runLength )
{
    return ( i / runLength ) % 2 == 0 ? 0 : 255;
}

uint32_t partialPixelInRuns( const size_t i, const size_t partialAt )
{
    const uint32_t partialAlphas[] = { 1, 128, 254, 127 };
    return i == partialAt ? partialAlphas[partialAt % 4] : alternatingRuns( i, 13 );
}

uint32_t transparentOpaqueMix( const size_t i, const size_t seed )
{
    return ( ( i * 7 + seed ) % 5 ) < 2 ? 0 : 255;
}

// Rows made of runs of fully transparent and fully opaque pixels (which the blend copies or leaves without any
// arithmetic) with and without partly transparent pixels among them, blended from every start and with every
// length: each pixel inside as the reference blend gives it, the target's alpha kept under transparent pixels, and
// nothing outside touched.
TEST_P( BlendTargetTest, RunsOfTransparentAndOpaquePixelsMatchTheReference )
{
    constexpr size_t size = 2 * 64 + 8;
    struct Case
    {
        const char* name;
        AlphaPattern alpha;
        std::vector<size_t> parameters;
        size_t starts;
    };
    std::vector<size_t> everyPosition( size );
    for ( size_t i = 0; i < size; ++i ) {
        everyPosition[i] = i;
    }
    const Case cases[] = {
        { "alternating runs of length",
          alternatingRuns,
          { 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 64, size },
          16 },
        { "one partly transparent pixel at", partialPixelInRuns, everyPosition, 3 },
        { "transparent and opaque pixels mixed, seed", transparentOpaqueMix, { 0, 1, 2, 3, 4 }, 16 },
    };

    std::vector<uint32_t> source( size );
    std::vector<uint32_t> original( size );
    for ( size_t i = 0; i < size; ++i ) {
        original[i] = static_cast<uint32_t>( ( i * 41 ) % 256 ) << 24 | static_cast<uint32_t>( i * 0x030507 ) << 1;
    }
    for ( const Case& patternCase : cases ) {
        for ( const size_t parameter : patternCase.parameters ) {
            for ( size_t i = 0; i < size; ++i ) {
                source[i] =
                    patternCase.alpha( i, parameter ) << 24 | ( static_cast<uint32_t>( i * 0x0A0B0C ) & 0xFFFFFFu );
            }
            for ( size_t start = 0; start < patternCase.starts; ++start ) {
                for ( size_t count = 0; start + count <= size; ++count ) {
                    std::vector<uint32_t> target = original;
                    blendPixels( source.data() + start, target.data() + start, count );
                    for ( size_t i = 0; i < size; ++i ) {
                        const bool inside = i >= start && i < start + count;
                        ASSERT_EQ( target[i], inside ? referenceBlend( source[i], original[i] ) : original[i] )
                            << patternCase.name << " " << parameter << ", start " << start << ", count " << count
                            << ", pixel " << i;
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P( Machine, BlendTargetTest, testing::ValuesIn( getBlendTargets() ),
                          []( const testing::TestParamInfo<BlendTarget>& paramInfo ) {
                              return std::string( paramInfo.param.name );
                          } );

} // namespace
