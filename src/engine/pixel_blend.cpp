#include "engine/pixel_blend.h"

#if defined( __x86_64__ ) && ( defined( __GNUC__ ) || defined( __clang__ ) )
#define TARNWICK_BLEND_X86_64 1
#include <immintrin.h>
#endif

// The vector paths blend four (SSE2), eight (AVX2) or sixteen (AVX-512) pixels at a time. A register of pixels is seen
// as 16-bit lanes: red and blue in one register, green and alpha in another, each lane multiplied by its pixel's alpha
// or its inverse (each sum stays below 65536). x / 255 for every x up to 255 * 255 is (x * 0x8081) >> 23: the high half
// of a 16-bit product shifted by 7. The alpha lane then holds (a * a + d * (255 - a)) / 255, which is the target's
// alpha when a is 0, so a transparent source pixel gives back the whole target pixel; every other pixel gets alpha
// 255. The SSE2, AVX2 and AVX-512 bodies are the same steps on registers of three widths; the widest that the
// processor has is used.

namespace
{
// The same arithmetic on one pixel, with red and blue in two 16-bit lanes of one 32-bit word, and
// (x + 1 + (x >> 8)) >> 8 as x / 255.
inline uint32_t blendPixel( const uint32_t source, const uint32_t target )
{
    const uint32_t alpha = source >> 24;
    const uint32_t inverse = 255 - alpha;

    uint32_t redBlue = ( source & 0x00FF00FFu ) * alpha + ( target & 0x00FF00FFu ) * inverse;
    redBlue = ( ( redBlue + 0x00010001u + ( ( redBlue >> 8 ) & 0x00FF00FFu ) ) >> 8 ) & 0x00FF00FFu;

    uint32_t green = ( ( source >> 8 ) & 0xFFu ) * alpha + ( ( target >> 8 ) & 0xFFu ) * inverse;
    green = ( green + 1 + ( green >> 8 ) ) >> 8;

    const uint32_t blended = 0xFF000000u | redBlue | ( green << 8 );
    return alpha == 0 ? target : blended;
}

void blendPortable( const uint32_t* __restrict in, uint32_t* __restrict out, size_t count )
{
    // Blocks of a fixed length get vectorised by the compiler where it avoids loops that need a scalar tail.
    constexpr size_t blockLength = 16;
    size_t i = 0;
    for ( ; i + blockLength <= count; i += blockLength ) {
        for ( size_t k = 0; k < blockLength; ++k ) {
            out[i + k] = blendPixel( in[i + k], out[i + k] );
        }
    }
    for ( ; i < count; ++i ) {
        out[i] = blendPixel( in[i], out[i] );
    }
}

#if defined( TARNWICK_BLEND_X86_64 )
inline __m128i blendFour( const __m128i source, const __m128i target )
{
    const __m128i lowBytes = _mm_set1_epi16( 0x00FF );
    const __m128i reciprocal = _mm_set1_epi16( static_cast<short>( 0x8081 ) );
    const __m128i alphaByte = _mm_set1_epi32( static_cast<int>( 0xFF000000u ) );

    const __m128i sourceGreenAlpha = _mm_srli_epi16( source, 8 );
    const __m128i alpha = _mm_shufflehi_epi16( _mm_shufflelo_epi16( sourceGreenAlpha, 0xF5 ), 0xF5 );
    const __m128i inverse = _mm_xor_si128( alpha, lowBytes );

    const __m128i redBlue = _mm_add_epi16( _mm_mullo_epi16( _mm_and_si128( source, lowBytes ), alpha ),
                                           _mm_mullo_epi16( _mm_and_si128( target, lowBytes ), inverse ) );
    const __m128i greenAlpha = _mm_add_epi16( _mm_mullo_epi16( sourceGreenAlpha, alpha ),
                                              _mm_mullo_epi16( _mm_srli_epi16( target, 8 ), inverse ) );

    const __m128i redBlueResult = _mm_srli_epi16( _mm_mulhi_epu16( redBlue, reciprocal ), 7 );
    const __m128i greenAlphaResult =
        _mm_slli_epi16( _mm_srli_epi16( _mm_mulhi_epu16( greenAlpha, reciprocal ), 7 ), 8 );

    const __m128i opaque = _mm_andnot_si128( _mm_cmpeq_epi16( alpha, _mm_setzero_si128() ), alphaByte );
    return _mm_or_si128( _mm_or_si128( redBlueResult, greenAlphaResult ), opaque );
}

void blendSse2( const uint32_t* in, uint32_t* out, size_t count )
{
    size_t i = 0;
    for ( ; i + 4 <= count; i += 4 ) {
        const __m128i source = _mm_loadu_si128( reinterpret_cast<const __m128i*>( in + i ) );
        const __m128i target = _mm_loadu_si128( reinterpret_cast<const __m128i*>( out + i ) );
        _mm_storeu_si128( reinterpret_cast<__m128i*>( out + i ), blendFour( source, target ) );
    }
    blendPortable( in + i, out + i, count - i );
}

__attribute__( ( target( "avx2" ) ) ) void blendAvx2( const uint32_t* in, uint32_t* out, size_t count )
{
    const __m256i lowBytes = _mm256_set1_epi16( 0x00FF );
    const __m256i reciprocal = _mm256_set1_epi16( static_cast<short>( 0x8081 ) );
    const __m256i alphaByte = _mm256_set1_epi32( static_cast<int>( 0xFF000000u ) );

    size_t i = 0;
    for ( ; i + 8 <= count; i += 8 ) {
        const __m256i source = _mm256_loadu_si256( reinterpret_cast<const __m256i*>( in + i ) );
        const __m256i target = _mm256_loadu_si256( reinterpret_cast<const __m256i*>( out + i ) );

        const __m256i sourceGreenAlpha = _mm256_srli_epi16( source, 8 );
        const __m256i alpha = _mm256_shufflehi_epi16( _mm256_shufflelo_epi16( sourceGreenAlpha, 0xF5 ), 0xF5 );
        const __m256i inverse = _mm256_xor_si256( alpha, lowBytes );

        const __m256i redBlue = _mm256_add_epi16( _mm256_mullo_epi16( _mm256_and_si256( source, lowBytes ), alpha ),
                                                  _mm256_mullo_epi16( _mm256_and_si256( target, lowBytes ), inverse ) );
        const __m256i greenAlpha = _mm256_add_epi16( _mm256_mullo_epi16( sourceGreenAlpha, alpha ),
                                                     _mm256_mullo_epi16( _mm256_srli_epi16( target, 8 ), inverse ) );

        const __m256i redBlueResult = _mm256_srli_epi16( _mm256_mulhi_epu16( redBlue, reciprocal ), 7 );
        const __m256i greenAlphaResult =
            _mm256_slli_epi16( _mm256_srli_epi16( _mm256_mulhi_epu16( greenAlpha, reciprocal ), 7 ), 8 );

        const __m256i opaque = _mm256_andnot_si256( _mm256_cmpeq_epi16( alpha, _mm256_setzero_si256() ), alphaByte );
        const __m256i result = _mm256_or_si256( _mm256_or_si256( redBlueResult, greenAlphaResult ), opaque );
        _mm256_storeu_si256( reinterpret_cast<__m256i*>( out + i ), result );
    }
    // Clean upper register halves, or the SSE2 code that follows (in here or in the caller) runs several times slower.
    _mm256_zeroupper();
    blendSse2( in + i, out + i, count - i );
}

__attribute__( ( target( "avx512f,avx512bw" ) ) ) void blendAvx512( const uint32_t* in, uint32_t* out, size_t count )
{
    const __m512i lowBytes = _mm512_set1_epi16( 0x00FF );
    const __m512i reciprocal = _mm512_set1_epi16( static_cast<short>( 0x8081 ) );
    const __m512i alphaByte = _mm512_set1_epi32( static_cast<int>( 0xFF000000u ) );

    size_t i = 0;
    for ( ; i + 16 <= count; i += 16 ) {
        const __m512i source = _mm512_loadu_si512( in + i );
        const __m512i target = _mm512_loadu_si512( out + i );

        const __m512i sourceGreenAlpha = _mm512_srli_epi16( source, 8 );
        const __m512i alpha = _mm512_shufflehi_epi16( _mm512_shufflelo_epi16( sourceGreenAlpha, 0xF5 ), 0xF5 );
        const __m512i inverse = _mm512_xor_si512( alpha, lowBytes );

        const __m512i redBlue = _mm512_add_epi16( _mm512_mullo_epi16( _mm512_and_si512( source, lowBytes ), alpha ),
                                                  _mm512_mullo_epi16( _mm512_and_si512( target, lowBytes ), inverse ) );
        const __m512i greenAlpha = _mm512_add_epi16( _mm512_mullo_epi16( sourceGreenAlpha, alpha ),
                                                     _mm512_mullo_epi16( _mm512_srli_epi16( target, 8 ), inverse ) );

        const __m512i redBlueResult = _mm512_srli_epi16( _mm512_mulhi_epu16( redBlue, reciprocal ), 7 );
        const __m512i greenAlphaResult =
            _mm512_slli_epi16( _mm512_srli_epi16( _mm512_mulhi_epu16( greenAlpha, reciprocal ), 7 ), 8 );

        const __mmask32 transparent = _mm512_cmpeq_epi16_mask( alpha, _mm512_setzero_si512() );
        const __m512i opaque = _mm512_maskz_mov_epi16( static_cast<__mmask32>( ~transparent ), alphaByte );
        // 0xFE: the bitwise or of the three.
        const __m512i result = _mm512_ternarylogic_epi32( redBlueResult, greenAlphaResult, opaque, 0xFE );
        _mm512_storeu_si512( out + i, result );
    }
    _mm256_zeroupper();
    blendSse2( in + i, out + i, count - i );
}
#endif

std::vector<BlendImplementation> findBlendImplementations()
{
    std::vector<BlendImplementation> implementations = { { "portable", blendPortable } };
#if defined( TARNWICK_BLEND_X86_64 )
    // Needed when the first call comes from a static initialiser.
    __builtin_cpu_init();
    implementations.push_back( { "sse2", blendSse2 } );
    if ( __builtin_cpu_supports( "avx2" ) ) {
        implementations.push_back( { "avx2", blendAvx2 } );
    }
    if ( __builtin_cpu_supports( "avx512f" ) && __builtin_cpu_supports( "avx512bw" ) ) {
        implementations.push_back( { "avx512", blendAvx512 } );
    }
#endif
    return implementations;
}
} // namespace

const std::vector<BlendImplementation>& getBlendImplementations()
{
    static const std::vector<BlendImplementation> implementations = findBlendImplementations();
    return implementations;
}

void blendPixels( const uint32_t* in, uint32_t* out, size_t count )
{
    static const BlendFunction best = getBlendImplementations().back().function;
    best( in, out, count );
}
