/*
 * Compares two pictures pixel by pixel and reports the outcome as a plain record or as a
 * GoogleTest result. The assertion only puts the record into words, and the search for painted
 * pixels compares the image with one filled with the background and keeps the area. Sizes are
 * settled before pixels, since only equal sizes give every coordinate a partner.
 */
#include "support/frame_comparison.h"

#include <algorithm>
#include <sstream>

#include "support/pixel_at.h"

FrameDifference compareFrames( const Image& actual, const Image& expected, const FrameCheck& check )
{
    FrameDifference difference;
    if ( actual.width() != expected.width() || actual.height() != expected.height() ) {
        difference.isSameSize = false;
        difference.first = "size " + std::to_string( actual.width() ) + "x" + std::to_string( actual.height() ) +
                           " instead of " + std::to_string( expected.width() ) + "x" +
                           std::to_string( expected.height() );
        return difference;
    }

    const auto isIgnored = [&check]( const int32_t x, const int32_t y ) {
        return std::any_of( check.ignored.begin(), check.ignored.end(), [x, y]( const Rect& area ) {
            return area.contains( { x, y } );
        } );
    };
    for ( int32_t y = 0; y < actual.height(); ++y ) {
        for ( int32_t x = 0; x < actual.width(); ++x ) {
            const uint32_t seen = pixelAt( actual, x, y ) & check.mask;
            const uint32_t wanted = pixelAt( expected, x, y ) & check.mask;
            if ( seen == wanted || isIgnored( x, y ) ) {
                continue;
            }
            // Rows are walked from the top, so the pixel described is the leftmost in the topmost
            // differing row; its values are shown masked.
            if ( difference.count++ == 0 ) {
                std::ostringstream text;
                text << "pixel " << x << ", " << y << " is " << std::hex << seen << " instead of " << wanted;
                difference.first = text.str();
            }
            // Differences at (2, 3) and (5, 4) give x 2, y 3, width 4, height 2, provided
            // getBoundingRect leaves the empty starting area out.
            difference.area = getBoundingRect( difference.area, { x, y, 1, 1 } );
        }
    }
    return difference;
}

testing::AssertionResult sameFrame( const Image& actual, const Image& expected, const FrameCheck& check )
{
    const FrameDifference difference = compareFrames( actual, expected, check );
    if ( difference.isNone() ) {
        return testing::AssertionSuccess();
    }
    if ( !difference.isSameSize ) {
        return testing::AssertionFailure() << difference.first;
    }
    return testing::AssertionFailure() << difference.count << " pixels differ, first " << difference.first;
}

Image filledImage( const int32_t width, const int32_t height, const uint32_t value )
{
    Image image( width, height );
    image.fill( value );
    return image;
}

Rect paintedArea( const Image& image, const uint32_t background )
{
    // The default check compares all 32 bits, so a pixel that differs from the background only in
    // alpha counts as painted.
    return compareFrames( image, filledImage( image.width(), image.height(), background ) ).area;
}
