/*
 * Checks the engine's rectangle arithmetic in three tables of cases: the point test, the union of
 * two rectangles and clipping to an area. Each row runs on its own under SCOPED_TRACE, so a
 * failure carries the row's name and the later rows still run. Many rows sit on an edge or where x
 * + width leaves the 32-bit range.
 */
#include <cstdint>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "engine/geometry.h"

namespace
{
constexpr int32_t INT_MAX32 = std::numeric_limits<int32_t>::max();
constexpr int32_t INT_MIN32 = std::numeric_limits<int32_t>::min();

// The far edges are exclusive: { 10, 20, 5, 5 } spans columns 10 to 14 and rows 20 to 24. In the
// last case the far edge is INT_MIN32 + INT_MAX32 = -1, so the point (-1, -1) lies just outside.
TEST( RectTest, ContainsHalfOpenArea )
{
    struct Case
    {
        const char* name;
        Rect rect;
        Point point;
        bool isInside;
    };
    const Case cases[] = {
        { "top-left corner", { 10, 20, 5, 5 }, { 10, 20 }, true },
        { "last column and row", { 10, 20, 5, 5 }, { 14, 24 }, true },
        { "right edge is outside", { 10, 20, 5, 5 }, { 15, 20 }, false },
        { "bottom edge is outside", { 10, 20, 5, 5 }, { 10, 25 }, false },
        { "left of it", { 10, 20, 5, 5 }, { 9, 20 }, false },
        { "above it", { 10, 20, 5, 5 }, { 10, 19 }, false },
        { "empty rectangle", { 10, 20, 0, 0 }, { 10, 20 }, false },
        // Far edges beyond the 32-bit range.
        { "huge area reaching past the range",
          { INT_MAX32 - 5, INT_MAX32 - 5, 100, 100 },
          { INT_MAX32, INT_MAX32 },
          true },
        { "width past the range", { 10, 0, INT_MAX32, 1 }, { 100, 0 }, true },
        { "height past the range", { 0, 10, 1, INT_MAX32 }, { 0, 10 }, true },
        { "negative corner, far edge just before 0",
          { INT_MIN32, INT_MIN32, INT_MAX32, INT_MAX32 },
          { -1, -1 },
          false },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.name );
        EXPECT_EQ( test.rect.contains( test.point ), test.isInside );
    }
}

// For the two rectangles apart, x runs from 10 to 110 and y from 10 to 60, which gives 100 x 50. A
// rectangle of 0 x 0 is left out whatever its corner; otherwise { 5, 5, 0, 0 } would stretch { 1,
// 2, 3, 4 } to x = 5.
TEST( RectTest, BoundingRectSkipsZeroSizedRectangles )
{
    struct Case
    {
        const char* name;
        Rect first;
        Rect second;
        Rect expected;
    };
    const Case cases[] = {
        { "both empty", {}, {}, {} },
        { "first empty", { 5, 5, 0, 0 }, { 1, 2, 3, 4 }, { 1, 2, 3, 4 } },
        { "second empty", { 1, 2, 3, 4 }, { 50, 50, 0, 0 }, { 1, 2, 3, 4 } },
        { "apart", { 10, 10, 5, 5 }, { 100, 50, 10, 10 }, { 10, 10, 100, 50 } },
        { "one inside the other", { 0, 0, 100, 100 }, { 10, 10, 5, 5 }, { 0, 0, 100, 100 } },
        // Only both sizes 0 make a rectangle empty.
        { "zero width only", { 0, 0, 0, 10 }, { 20, 20, 5, 5 }, { 0, 0, 25, 25 } },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.name );
        EXPECT_EQ( getBoundingRect( test.first, test.second ), test.expected );
    }
}

TEST( RectTest, ClipToArea )
{
    struct Case
    {
        const char* name;
        Rect rect;
        std::optional<Rect> clipped;
    };
    // An area of 100 x 50.
    const Case cases[] = {
        { "inside", { 10, 10, 20, 20 }, Rect{ 10, 10, 20, 20 } },
        { "zero width", { 10, 10, 0, 20 }, std::nullopt },
        { "negative height", { 10, 10, 20, -1 }, std::nullopt },
        { "starts at the right edge", { 100, 0, 5, 5 }, std::nullopt },
        { "starts at the bottom edge", { 0, 50, 5, 5 }, std::nullopt },
        { "negative x covers the width", { -5, 0, 5, 5 }, std::nullopt },
        { "negative y covers the height", { 0, -6, 5, 5 }, std::nullopt },
        { "negative x", { -5, 0, 20, 5 }, Rect{ 0, 0, 15, 5 } },
        { "negative y", { 0, -2, 5, 5 }, Rect{ 0, 0, 5, 3 } },
        { "beyond both far edges", { 90, 45, 20, 20 }, Rect{ 90, 45, 10, 5 } },
        { "larger than the area", { -10, -10, 200, 200 }, Rect{ 0, 0, 100, 50 } },
        { "far edge past the 32-bit range", { 10, 10, INT_MAX32, INT_MAX32 }, Rect{ 10, 10, 90, 40 } },
        { "most negative corner", { INT_MIN32, INT_MIN32, 5, 5 }, std::nullopt },
    };
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.name );
        Rect rect = test.rect;
        // clipRect works in place, hence the copy. A negative corner moves to 0 and the size
        // shrinks by as much: x = -5 with width 20 leaves width 15.
        const bool isLeft = clipRect( rect, 100, 50 );
        EXPECT_EQ( isLeft, test.clipped.has_value() );
        // After a false result the content of rect is unspecified as far as this test goes.
        if ( test.clipped ) {
            EXPECT_EQ( rect, *test.clipped );
        }
    }
}
} // namespace
