#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Alpha blending of one run of pixels onto another (the inner loop of blit). For every pixel: source alpha 0 leaves
// the target pixel, alpha a above 0 gives (s * a + d * (255 - a)) / 255 for each colour byte, truncated, and alpha
// 255. The runs must not overlap.
void blendPixels( const uint32_t* in, uint32_t* out, size_t count );

using BlendFunction = void ( * )( const uint32_t* in, uint32_t* out, size_t count );

struct BlendImplementation
{
    const char* name;
    BlendFunction function;
};

// Every implementation this machine can run, the portable one (without vector instructions) first; blendPixels
// uses the last.
const std::vector<BlendImplementation>& getBlendImplementations();
