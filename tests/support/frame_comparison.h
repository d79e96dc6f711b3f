#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/geometry.h"
#include "engine/image.h"

// The one way tests compare two pictures: frames, screenshots, sprites.

// The bits of a pixel that count when one side has no alpha, such as a window on the X server.
constexpr uint32_t COLOUR_BITS = 0xFFFFFFu;

struct FrameCheck
{
    // The bits of each pixel that are compared.
    uint32_t mask{ 0xFFFFFFFFu };
    // Pixels left out, such as the software cursor at the pointer.
    std::vector<Rect> ignored;
};

struct FrameDifference
{
    // False when the sizes differ; no pixel is compared then.
    bool isSameSize{ true };
    // Pixels that differ outside the ignored areas.
    size_t count{ 0 };
    // The bounding box of those pixels; empty when none differ.
    Rect area;
    // The two sizes, or where the first difference is and what it holds; empty when nothing differs.
    std::string first;

    bool isNone() const { return isSameSize && count == 0; }
};

FrameDifference compareFrames( const Image& actual, const Image& expected, const FrameCheck& check = {} );

// Success when nothing differs; otherwise how many pixels differ and the first of them.
testing::AssertionResult sameFrame( const Image& actual, const Image& expected, const FrameCheck& check = {} );

// An image of the size with every pixel set to the value.
Image filledImage( int32_t width, int32_t height, uint32_t value );

// The bounding box of the pixels that are not the background colour; empty when there are none.
Rect paintedArea( const Image& image, uint32_t background );
