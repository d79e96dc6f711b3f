#pragma once

#include <cstdint>

namespace datakit
{
// Deterministic noise for the painted pictures: the same arguments give the same value on every run.

// A well-mixed 32-bit hash of two coordinates and a seed.
uint32_t hashCoordinates( int32_t x, int32_t y, uint32_t seed );
// 0 to 1 from the hash.
float hashUnit( int32_t x, int32_t y, uint32_t seed );

// Smooth value noise on a unit lattice, 0 to 1.
float valueNoise( float x, float y, uint32_t seed );
// Sum of octaves of value noise, each of twice the frequency and half the weight; 0 to 1.
float fractalNoise( float x, float y, uint32_t seed, int octaves );

// A small linear congruential generator for sample synthesis.
class Random
{
public:
    explicit Random( uint32_t seed ) : _state( seed ) {}

    uint32_t next()
    {
        _state = _state * 1664525u + 1013904223u;
        return _state;
    }

    // -1 to 1.
    float nextSigned() { return static_cast<float>( next() >> 8 ) / static_cast<float>( 1 << 23 ) - 1.0f; }
    // 0 to 1.
    float nextUnit() { return static_cast<float>( next() >> 8 ) / static_cast<float>( 1 << 24 ); }

private:
    uint32_t _state;
};
} // namespace datakit
