/*
 * Builds smooth, repeatable noise from integer lattice points. fractalNoise adds up calls to
 * valueNoise, which blends the four corner values of a cell, and each corner comes from hashUnit,
 * a scaled hashCoordinates. No state is kept between calls, so the result depends on the arguments
 * alone.
 */
#include "datakit/noise.h"

#include <cmath>

namespace datakit
{
uint32_t hashCoordinates( int32_t x, int32_t y, uint32_t seed )
{
    uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<uint32_t>( x ) * 0x85EBCA6Bu;
    h = ( h << 13 ) | ( h >> 19 );
    h ^= static_cast<uint32_t>( y ) * 0xC2B2AE35u;
    // The finaliser of MurmurHash3.
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

float hashUnit( int32_t x, int32_t y, uint32_t seed )
{
    // Dropping 8 bits leaves 24, which a float holds exactly, so the largest result is 16777215 /
    // 16777216 and never rounds up to 1.
    return static_cast<float>( hashCoordinates( x, y, seed ) >> 8 ) / static_cast<float>( 1 << 24 );
}

float valueNoise( float x, float y, uint32_t seed )
{
    // Floor, not a plain cast, keeps cells even below zero: -0.25 falls in cell -1 at offset 0.75.
    const float floorX = std::floor( x );
    const float floorY = std::floor( y );
    const int32_t cellX = static_cast<int32_t>( floorX );
    const int32_t cellY = static_cast<int32_t>( floorY );
    float tx = x - floorX;
    float ty = y - floorY;
    // The curve is flat at 0 and 1, so neighbouring cells join without a crease; 0.25 becomes
    // 0.15625.
    tx = tx * tx * ( 3 - 2 * tx );
    ty = ty * ty * ( 3 - 2 * ty );
    const float v00 = hashUnit( cellX, cellY, seed );
    const float v10 = hashUnit( cellX + 1, cellY, seed );
    const float v01 = hashUnit( cellX, cellY + 1, seed );
    const float v11 = hashUnit( cellX + 1, cellY + 1, seed );
    const float top = v00 + ( v10 - v00 ) * tx;
    const float bottom = v01 + ( v11 - v01 ) * tx;
    return top + ( bottom - top ) * ty;
}

float fractalNoise( float x, float y, uint32_t seed, int octaves )
{
    float sum = 0;
    float weight = 0.5f;
    float totalWeight = 0;
    for ( int octave = 0; octave < octaves; ++octave ) {
        sum += valueNoise( x, y, seed + static_cast<uint32_t>( octave ) * 101u ) * weight;
        totalWeight += weight;
        x *= 2.0f;
        y *= 2.0f;
        weight *= 0.5f;
    }
    // Three octaves weigh 0.5 + 0.25 + 0.125 = 0.875, hence the division; octaves must be at least
    // 1.
    return sum / totalWeight;
}
} // namespace datakit
