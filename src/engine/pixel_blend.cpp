// The blend is written once on Highway's portable vectors and compiled here for every instruction set that Highway
// can pick among at run time (x86: SSSE3, SSE4, AVX2, AVX-512; arm64: NEON; the browser: SIMD128) and for its
// plain C++ fallback. foreach_target.h includes this file again for each of them.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/pixel_blend.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "engine/pixel_blend.h"

// A vector of pixels is seen as 16-bit lanes: red and blue in one vector, green and alpha in another, each lane
// multiplied by its pixel's alpha or its inverse (each sum stays below 65536), then divided by 255. The alpha lane
// holds (a * a + d * (255 - a)) / 255, which is the target's alpha when a is 0, so a transparent source pixel gives
// back the whole target pixel; every other pixel gets alpha 255. A few steps use an x86 instruction that Highway does
// not offer (a sign, a bit test) where it saves work on every vector.
//
// Where the time goes: pixels of random alpha cost about 20 vector instructions per vector, so the blend is bound by
// the processor's vector units, not by memory, on every x86 target below AVX-512 (a copy of the same frame moves
// two thirds of the blend's bytes in a fraction of the time). Drawn pictures are mostly runs of fully transparent
// and fully opaque pixels, which are left or copied without arithmetic.
HWY_BEFORE_NAMESPACE();
namespace tarnwick_blend
{
namespace HWY_NAMESPACE
{
    namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR
#if HWY_TARGET == HWY_WASM
    // x / 255 for every 16-bit x up to 255 * 255 as (x + ((x + 257) >> 8)) >> 8: WebAssembly has no high half of a
    // 16-bit product, and the one built from widened products made the whole blend 1.7 times slower. (The form
    // (x + 1 + (x >> 8)) >> 8 is as exact, but LLVM 14's WebAssembly back end never finishes compiling it.)
    template <class V>
    HWY_INLINE V divideBy255( const V x )
    {
        return hn::ShiftRight<8>( hn::Add( x, hn::ShiftRight<8>( hn::Add( x, hn::Set( hn::DFromV<V>(), 257 ) ) ) ) );
    }

    // The same in the high byte of each lane, above bits that are not part of it.
    template <class V>
    HWY_INLINE V divideBy255IntoHighByteWithLowBits( const V x )
    {
        return hn::Add( x, hn::ShiftRight<8>( hn::Add( x, hn::Set( hn::DFromV<V>(), 257 ) ) ) );
    }

    // The same in the high byte of each lane, the low byte zero.
    template <class V>
    HWY_INLINE V divideBy255IntoHighByte( const V x )
    {
        return hn::And( divideBy255IntoHighByteWithLowBits( x ), hn::Set( hn::DFromV<V>(), 0xFF00 ) );
    }
#else
    // x / 255 for every 16-bit x up to 255 * 255 as (x * 0x8081) >> 23: the high half of a 16-bit product shifted by
    // 7.
    template <class V>
    HWY_INLINE V divideBy255( const V x )
    {
        return hn::ShiftRight<7>( hn::MulHigh( x, hn::Set( hn::DFromV<V>(), 0x8081 ) ) );
    }

    // The same in the high byte of each lane, above bits that are not part of it: (q >> 7) << 8 as q + q, which
    // keeps the processor's shift units free for the other steps.
    template <class V>
    HWY_INLINE V divideBy255IntoHighByteWithLowBits( const V x )
    {
        const V high = hn::MulHigh( x, hn::Set( hn::DFromV<V>(), 0x8081 ) );
        return hn::Add( high, high );
    }

    // The same in the high byte of each lane, the low byte zero.
    template <class V>
    HWY_INLINE V divideBy255IntoHighByte( const V x )
    {
        return hn::And( divideBy255IntoHighByteWithLowBits( x ), hn::Set( hn::DFromV<V>(), 0xFF00 ) );
    }
#endif

#if HWY_TARGET == HWY_WASM
    // Each pixel's alpha in both of its 16-bit lanes, from its green and alpha lanes: Highway's byte table lookup is a
    // loop over the bytes on WebAssembly, so the alpha is shifted into the low lane and merged with the high one.
    template <class V>
    HWY_INLINE V spreadAlpha( const V /* source */, const V sourceGreenAlpha )
    {
        const hn::DFromV<V> d16;
        const hn::Repartition<uint32_t, decltype( d16 )> d32;
        return hn::OddEven( sourceGreenAlpha,
                            hn::BitCast( d16, hn::ShiftRight<16>( hn::BitCast( d32, sourceGreenAlpha ) ) ) );
    }
#else
    // Each pixel's alpha in both of its 16-bit lanes, by one byte table lookup: byte 3 of each pixel into the low byte
    // of both lanes, zero (index 0x80) into the high bytes.
    template <class V>
    HWY_INLINE V spreadAlpha( const V source, const V /* sourceGreenAlpha */ )
    {
        const hn::DFromV<V> d16;
        const hn::Repartition<uint8_t, decltype( d16 )> d8;
        alignas( 16 ) static constexpr uint8_t alphaIndices[16] = { 3,  0x80, 3,  0x80, 7,  0x80, 7,  0x80,
                                                                    11, 0x80, 11, 0x80, 15, 0x80, 15, 0x80 };
        return hn::BitCast( d16,
                            hn::TableLookupBytesOr0( hn::BitCast( d8, source ), hn::LoadDup128( d8, alphaIndices ) ) );
    }
#endif

#if HWY_TARGET == HWY_SSSE3 || HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_AVX2
    // The lanes of v where alpha is above 0, zero elsewhere: one sign instruction (v's lanes are 0 or 0xFF00, a
    // negative 16-bit number that the sign of a positive alpha keeps as it is).
    template <size_t N>
    HWY_INLINE hn::Vec128<uint16_t, N> keepWhereAlpha( const hn::Vec128<uint16_t, N> v,
                                                       const hn::Vec128<uint16_t, N> alpha )
    {
        return hn::Vec128<uint16_t, N>{ _mm_sign_epi16( v.raw, alpha.raw ) };
    }
#if HWY_TARGET == HWY_AVX2
    HWY_INLINE hn::Vec256<uint16_t> keepWhereAlpha( const hn::Vec256<uint16_t> v, const hn::Vec256<uint16_t> alpha )
    {
        return hn::Vec256<uint16_t>{ _mm256_sign_epi16( v.raw, alpha.raw ) };
    }
#endif
#else
    template <class V>
    HWY_INLINE V keepWhereAlpha( const V v, const V alpha )
    {
        return hn::IfThenZeroElse( hn::Eq( alpha, hn::Zero( hn::DFromV<V>() ) ), v );
    }
#endif

    // One vector of pixels blended onto the target's.
    template <class D32>
    HWY_INLINE void blendVector( const D32 d32, const hn::Vec<D32> source32, uint32_t* HWY_RESTRICT out )
    {
        const hn::Repartition<uint16_t, D32> d16;
        const auto lowBytes = hn::Set( d16, 0x00FF );
        const auto opaqueAlpha = hn::BitCast( d16, hn::Set( d32, 0xFF000000u ) );

        const auto source = hn::BitCast( d16, source32 );
        const auto target = hn::BitCast( d16, hn::LoadU( d32, out ) );

        const auto sourceGreenAlpha = hn::ShiftRight<8>( source );
        const auto alpha = spreadAlpha( source, sourceGreenAlpha );
        const auto inverse = hn::Xor( alpha, lowBytes );

        const auto redBlue =
            hn::Add( hn::Mul( hn::And( source, lowBytes ), alpha ), hn::Mul( hn::And( target, lowBytes ), inverse ) );
        const auto greenAlpha =
            hn::Add( hn::Mul( sourceGreenAlpha, alpha ), hn::Mul( hn::ShiftRight<8>( target ), inverse ) );

        const auto redBlueResult = divideBy255( redBlue );
        const auto opaque = keepWhereAlpha( opaqueAlpha, alpha );
#if HWY_TARGET == HWY_SSSE3
        // No byte select before SSE4: the high bytes are cleaned and added in.
        const auto colours = hn::Or( redBlueResult, divideBy255IntoHighByte( greenAlpha ) );
#else
        // Red and blue from the low bytes of their quotients, green and alpha from the high bytes of theirs, which hold
        // the quotient above some low bits: one byte select, on the mask of low bytes already at hand.
        const hn::Repartition<uint8_t, D32> d8;
        const auto colours = hn::BitCast(
            d16, hn::IfThenElse( hn::MaskFromVec( hn::BitCast( d8, lowBytes ) ), hn::BitCast( d8, redBlueResult ),
                                 hn::BitCast( d8, divideBy255IntoHighByteWithLowBits( greenAlpha ) ) ) );
#endif
        hn::StoreU( hn::BitCast( d32, hn::Or( colours, opaque ) ), d32, out );
    }

    // Pixels whose alpha is all 0 or all 255 (the runs that most of a drawn picture is made of) need no arithmetic:
    // the target stays where the source is transparent and becomes the source where it is opaque. Alpha + 1 is 0 or
    // 1 for them, so one test tells whether a vector holds only such pixels; the sign of the source pixel (its
    // alpha's top bit) then tells which.
    template <class D32>
    HWY_INLINE void copyOrKeep( const D32 d32, const hn::Vec<D32> source32, uint32_t* HWY_RESTRICT out )
    {
        const hn::RebindToSigned<D32> di32;
        const auto isOpaque = hn::Lt( hn::BitCast( di32, source32 ), hn::Zero( di32 ) );
        if ( hn::AllFalse( di32, isOpaque ) ) {
            return;
        }
        if ( hn::AllTrue( di32, isOpaque ) ) {
            hn::StoreU( source32, d32, out );
            return;
        }
        // A full mask, not IfNegativeThenElse: Highway 1.0's SSSE3 version of that looks at the top bit only, which
        // its SSSE3 select does not.
        hn::StoreU( hn::IfThenElse( hn::RebindMask( d32, isOpaque ), source32, hn::LoadU( d32, out ) ), d32, out );
    }

    // Whether every pixel's alpha + 1 (alpha in the top byte) is 0 or 1.
    template <class D32>
    HWY_INLINE bool onlyTransparentOrOpaque( const D32 d32, const hn::Vec<D32> alphaPlusOne )
    {
        return hn::AllTrue( d32, hn::Eq( hn::ShiftRight<25>( alphaPlusOne ), hn::Zero( d32 ) ) );
    }
#if HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_AVX2
    // The same for whole vectors by one bit test instruction.
    HWY_INLINE bool onlyTransparentOrOpaque( const hn::Full128<uint32_t> d32, const hn::Vec128<uint32_t> alphaPlusOne )
    {
        return _mm_testz_si128( alphaPlusOne.raw, hn::Set( d32, 0xFE000000u ).raw ) != 0;
    }
#if HWY_TARGET == HWY_AVX2
    HWY_INLINE bool onlyTransparentOrOpaque( const hn::Full256<uint32_t> d32, const hn::Vec256<uint32_t> alphaPlusOne )
    {
        return _mm256_testz_si256( alphaPlusOne.raw, hn::Set( d32, 0xFE000000u ).raw ) != 0;
    }
#endif
#endif

    // Blends whole vectors of the tag's width from pixel i on, and gives the index of the first pixel left over.
    // Two vectors are tested together, so that pixels of random alpha rarely pass the test and the branch stays
    // predictable.
    template <class D32>
    HWY_INLINE size_t blendVectors( const D32 d32, const uint32_t* HWY_RESTRICT in, uint32_t* HWY_RESTRICT out,
                                    size_t i, const size_t count )
    {
        const size_t lanes = hn::Lanes( d32 );
        const auto alphaOne = hn::Set( d32, 0x01000000u );

        for ( ; i + 2 * lanes <= count; i += 2 * lanes ) {
            const auto first = hn::LoadU( d32, in + i );
            const auto second = hn::LoadU( d32, in + i + lanes );
            if ( onlyTransparentOrOpaque( d32, hn::Or( hn::Add( first, alphaOne ), hn::Add( second, alphaOne ) ) ) ) {
                copyOrKeep( d32, first, out + i );
                copyOrKeep( d32, second, out + i + lanes );
            } else {
                blendVector( d32, first, out + i );
                blendVector( d32, second, out + i + lanes );
            }
        }
        for ( ; i + lanes <= count; i += lanes ) {
            const auto source = hn::LoadU( d32, in + i );
            if ( onlyTransparentOrOpaque( d32, hn::Add( source, alphaOne ) ) ) {
                copyOrKeep( d32, source, out + i );
            } else {
                blendVector( d32, source, out + i );
            }
        }
        return i;
    }
#endif

#if HWY_TARGET == HWY_SCALAR
    // Highway's fallback for processors without any of its vector instruction sets (x86 before SSSE3) has vectors of
    // one lane, too narrow for 16-bit lanes: the same steps on one pixel, with red and blue in the two halves of a
    // 32-bit word, and (x + 1 + (x >> 8)) >> 8 as x / 255.
    void blendRun( const uint32_t* HWY_RESTRICT in, uint32_t* HWY_RESTRICT out, const size_t count )
    {
        for ( size_t i = 0; i < count; ++i ) {
            const uint32_t source = in[i];
            const uint32_t alpha = source >> 24;
            const uint32_t inverse = 255 - alpha;

            uint32_t redBlue = ( source & 0x00FF00FFu ) * alpha + ( out[i] & 0x00FF00FFu ) * inverse;
            redBlue = ( ( redBlue + 0x00010001u + ( ( redBlue >> 8 ) & 0x00FF00FFu ) ) >> 8 ) & 0x00FF00FFu;
            uint32_t green = ( ( source >> 8 ) & 0xFFu ) * alpha + ( ( out[i] >> 8 ) & 0xFFu ) * inverse;
            green = ( green + 1 + ( green >> 8 ) ) >> 8;

            if ( alpha != 0 ) {
                out[i] = 0xFF000000u | redBlue | ( green << 8 );
            }
        }
    }
#else
    void blendRun( const uint32_t* HWY_RESTRICT in, uint32_t* HWY_RESTRICT out, const size_t count )
    {
        size_t i = blendVectors( hn::ScalableTag<uint32_t>(), in, out, 0, count );
        // The pixels left over: four at a time where the full vector is wider, then one at a time, with the same steps.
        if ( hn::Lanes( hn::ScalableTag<uint32_t>() ) > 4 ) {
            i = blendVectors( hn::CappedTag<uint32_t, 4>(), in, out, i, count );
        }
        blendVectors( hn::CappedTag<uint32_t, 1>(), in, out, i, count );
    }
#endif
} // namespace HWY_NAMESPACE
} // namespace tarnwick_blend
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace tarnwick_blend
{
HWY_EXPORT( blendRun );

// Named from inside the namespace: with one target only (the browser) the dispatch names that target's namespace.
void blendDispatched( const uint32_t* in, uint32_t* out, size_t count )
{
    HWY_DYNAMIC_DISPATCH( blendRun )( in, out, count );
}
} // namespace tarnwick_blend

void blendPixels( const uint32_t* in, uint32_t* out, size_t count )
{
    tarnwick_blend::blendDispatched( in, out, count );
}

const std::vector<BlendTarget>& getBlendTargets()
{
    static const std::vector<BlendTarget> targets = [] {
        std::vector<BlendTarget> found;
        for ( int64_t left = hwy::SupportedTargets() & HWY_TARGETS; left != 0; left &= left - 1 ) {
            const int64_t target = left & -left;
            found.push_back( { target, hwy::TargetName( target ) } );
        }
        return found;
    }();
    return targets;
}

void forceBlendTarget( const int64_t target )
{
    hwy::SetSupportedTargetsForTest( target );
}
#endif
