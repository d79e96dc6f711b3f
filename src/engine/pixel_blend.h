#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Alpha blending of one run of pixels onto another (the inner loop of blit). For every pixel: source alpha 0 leaves
// the target pixel, alpha a above 0 gives (s * a + d * (255 - a)) / 255 for each colour byte, truncated, and alpha
// 255. The runs must not overlap. The widest vector instructions of the processor are used.
void blendPixels( const uint32_t* in, uint32_t* out, size_t count );

// An instruction set the blend is compiled for, as Highway names it: target is Highway's bit for it.
struct BlendTarget
{
    int64_t target;
    const char* name;
};

// Every instruction set the blend is compiled for that this processor runs, the best first; the last is the plain
// C++ fallback.
const std::vector<BlendTarget>& getBlendTargets();

// For tests and benchmarks: blendPixels uses only the given target (one of getBlendTargets()) from now on, or again
// the best one after forceBlendTarget( 0 ).
void forceBlendTarget( int64_t target );
