/*
 * Checks the pixel operations on images: copy, blit, fill, crop, backup and restore of a region,
 * the ownership rules of the image types, and saving as BMP. Most tests start from a numbered
 * pattern and a target filled with a marker colour, run one operation, and let expectRegion
 * compare every target pixel, so a write outside the expected rectangle is caught as well as a
 * wrong pixel inside it. Copy and blit share one table of clipping cases, and the overloads are
 * compared with a result obtained from the plain number form.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/handles.h"
#include "engine/image.h"
#include "support/blend_reference.h"
#include "support/frame_comparison.h"
#include "support/pixel_at.h"
#include "support/temp_directory.h"

namespace
{
// Neither marker can be mistaken for a pattern pixel: their alpha bytes are 0x5A and 0xA5, while
// makePattern writes 0xFF. They also differ from each other, so a fill with one shows on the
// other.
constexpr uint32_t SENTINEL = 0x5A5A5A5Au;
constexpr uint32_t SCRIBBLE = 0xA5A5A5A5u;

// Distinct, opaque pixels: blending them gives the source pixel, so copy and blit can share clipping cases.
Image makePattern( const int32_t width, const int32_t height )
{
    Image image( width, height );
    for ( int32_t i = 0; i < width * height; ++i ) {
        // Counting from 1 gives the first pixel 0xFF000001, so no pattern pixel is plain opaque
        // black. The values stay distinct while width * height is below 2^24; beyond that the
        // count would run into the alpha byte.
        image.pixels()[i] = 0xFF000000u | static_cast<uint32_t>( i + 1 );
    }
    return image;
}

// Checks that the target holds the source's pixels from (sourceX, sourceY) inside the rectangle and `outside`
// everywhere else.
void expectRegion( const Image& target, const std::optional<Rect>& region, const Image& source, const int32_t sourceX,
                   const int32_t sourceY, const uint32_t outside )
{
    // The loops cover the whole target and not just the region, which is how stray writes are
    // found. Without a region every pixel has to equal `outside`. The target's size is taken as
    // given, so a caller that expects a certain size has to check it separately.
    for ( int32_t y = 0; y < target.height(); ++y ) {
        for ( int32_t x = 0; x < target.width(); ++x ) {
            const bool inside = region && region->contains( { x, y } );
            // With region { 3, 4, 2, 3 } and source corner (1, 2), target pixel (4, 6) is compared
            // with source pixel (1 + 4 - 3, 2 + 6 - 4) = (2, 4).
            const uint32_t expected =
                inside ? pixelAt( source, sourceX + x - region->x, sourceY + y - region->y ) : outside;
            // ASSERT leaves only this helper at the first wrong pixel, which keeps the output
            // short; the caller goes on with its next case.
            ASSERT_EQ( pixelAt( target, x, y ), expected ) << "at " << x << ", " << y;
        }
    }
}

// One transfer and its clipped result. When `written` is empty the target must stay untouched, and
// sourceCorner has no effect.
struct TransferCase
{
    const char* rule;
    Rect request; // x, y in the source; width and height
    Point target;
    std::optional<Rect> written; // in target coordinates
    Point sourceCorner;          // source pixel that lands on written's corner
};

// Source 10 x 10, target 12 x 8: different sizes catch a limit taken from the wrong image.
const TransferCase transferCases[] = {
    { "inside both images", { 1, 2, 2, 3 }, { 3, 4 }, Rect{ 3, 4, 2, 3 }, { 1, 2 } },
    { "negative source x is refused", { -1, 0, 4, 4 }, { 0, 0 }, std::nullopt, {} },
    { "negative source y is refused", { 0, -1, 4, 4 }, { 0, 0 }, std::nullopt, {} },
    { "negative target x shifts into the source", { 0, 0, 5, 5 }, { -1, 0 }, Rect{ 0, 0, 4, 5 }, { 1, 0 } },
    { "negative target y shifts into the source", { 2, 1, 4, 5 }, { 0, -3 }, Rect{ 0, 0, 4, 2 }, { 2, 4 } },
    { "negative target x covering the width", { 0, 0, 5, 5 }, { -5, 0 }, std::nullopt, {} },
    { "negative target y covering the height", { 0, 0, 5, 5 }, { 0, -6 }, std::nullopt, {} },
    { "source right overhang trimmed", { 7, 0, 5, 5 }, { 0, 0 }, Rect{ 0, 0, 3, 5 }, { 7, 0 } },
    { "source bottom overhang trimmed", { 0, 8, 3, 5 }, { 0, 0 }, Rect{ 0, 0, 3, 2 }, { 0, 8 } },
    { "source corner on the right edge", { 10, 0, 3, 3 }, { 0, 0 }, std::nullopt, {} },
    { "source corner past the bottom edge", { 0, 11, 3, 3 }, { 0, 0 }, std::nullopt, {} },
    { "target right overhang trimmed", { 0, 0, 5, 5 }, { 9, 0 }, Rect{ 9, 0, 3, 5 }, { 0, 0 } },
    { "target bottom overhang trimmed by the target height", { 0, 0, 4, 6 }, { 0, 5 }, Rect{ 0, 5, 4, 3 }, { 0, 0 } },
    { "target corner on the right edge", { 0, 0, 3, 3 }, { 12, 0 }, std::nullopt, {} },
    { "target corner past the right edge", { 0, 0, 3, 3 }, { 13, 0 }, std::nullopt, {} },
    { "target corner on the bottom edge", { 0, 0, 3, 3 }, { 0, 8 }, std::nullopt, {} },
    { "zero width", { 0, 0, 0, 3 }, { 0, 0 }, std::nullopt, {} },
    { "negative height", { 0, 0, 3, -1 }, { 0, 0 }, std::nullopt, {} },
    { "shift pushes the source corner past its edge", { 9, 0, 5, 5 }, { -2, 0 }, std::nullopt, {} },
    { "trimmed by both images", { 6, 6, 10, 10 }, { 9, 5 }, Rect{ 9, 5, 3, 3 }, { 6, 6 } },
    { "wider than the source, within the target", { 0, 0, 12, 8 }, { 0, 0 }, Rect{ 0, 0, 10, 8 }, { 0, 0 } },
};

using TransferFunction = void ( * )( const Image&, int32_t, int32_t, Image&, int32_t, int32_t, int32_t, int32_t );

// Runs the shared table through one transfer function. A negative target corner moves the source
// corner along: with width 5 at target x = -1, the write starts at target x = 0 with source x = 1
// and is 4 wide. A negative source corner refuses the whole transfer instead.
void runTransferCases( const TransferFunction transfer )
{
    const Image source = makePattern( 10, 10 );
    for ( const TransferCase& test : transferCases ) {
        SCOPED_TRACE( test.rule );
        // A new target for each case, so that pixels written by one case cannot hide a missing
        // write in the next.
        Image target = filledImage( 12, 8, SENTINEL );
        transfer( source, test.request.x, test.request.y, target, test.target.x, test.target.y, test.request.width,
                  test.request.height );
        expectRegion( target, test.written, source, test.sourceCorner.x, test.sourceCorner.y, SENTINEL );
    }
}

TEST( ImageCopyTest, ClipsAsTheRulesSay )
{
    // copy has several overloads; the lambda picks the one with eight arguments and, having no
    // captures, converts to the plain function pointer that runTransferCases takes.
    runTransferCases( []( const Image& in, int32_t inX, int32_t inY, Image& out, int32_t outX, int32_t outY,
                          int32_t width, int32_t height ) { copy( in, inX, inY, out, outX, outY, width, height ); } );
}

TEST( ImageBlitTest, ClipsLikeCopy )
{
    // The pattern is opaque, so a blended pixel equals its source pixel and the expectations
    // written for copy hold for blit unchanged.
    runTransferCases( []( const Image& in, int32_t inX, int32_t inY, Image& out, int32_t outX, int32_t outY,
                          int32_t width, int32_t height ) { blit( in, inX, inY, out, outX, outY, width, height ); } );
}

TEST( ImageCopyTest, RectangleFormsMatchTheNumberForm )
{
    const Image source = makePattern( 10, 10 );
    Image expected = filledImage( 12, 8, SENTINEL );
    // This request is clipped on two sides, so the other forms must clip and not merely forward
    // the numbers. Target x = -1 moves the source to x = 8 and leaves width 4; the source ends at
    // 10, which leaves width 2. Columns 0 and 1 of rows 3 to 6 are written.
    copy( source, 7, 2, expected, -1, 3, 5, 4 );

    Image byPoints = filledImage( 12, 8, SENTINEL );
    copy( source, Point{ 7, 2 }, byPoints, Point{ -1, 3 }, Size{ 5, 4 } );
    Image bySourceRect = filledImage( 12, 8, SENTINEL );
    copy( source, Rect{ 7, 2, 5, 4 }, bySourceRect, Point{ -1, 3 } );
    Image byTargetRect = filledImage( 12, 8, SENTINEL );
    copy( source, Point{ 7, 2 }, byTargetRect, Rect{ -1, 3, 5, 4 } );

    // The region covers the whole target, so each pixel is compared with the number form's result
    // and the last argument is never used.
    expectRegion( byPoints, Rect{ 0, 0, 12, 8 }, expected, 0, 0, 0 );
    expectRegion( bySourceRect, Rect{ 0, 0, 12, 8 }, expected, 0, 0, 0 );
    expectRegion( byTargetRect, Rect{ 0, 0, 12, 8 }, expected, 0, 0, 0 );

    Image blitted = filledImage( 12, 8, SENTINEL );
    blit( source, Rect{ 7, 2, 5, 4 }, blitted, Point{ -1, 3 } );
    expectRegion( blitted, Rect{ 0, 0, 12, 8 }, expected, 0, 0, 0 );
}

TEST( ImageCopyTest, WholeImages )
{
    const Image source = makePattern( 10, 10 );

    Image same = filledImage( 10, 10, SENTINEL );
    copy( source, 0, 0, same, 0, 0, 10, 10 );
    expectRegion( same, Rect{ 0, 0, 10, 10 }, source, 0, 0, 0 );

    // Into itself: nothing changes, nothing breaks.
    Image self = makePattern( 10, 10 );
    copy( self, 0, 0, self, 0, 0, 10, 10 );
    // The whole-image form sets the target's size, so with source and target the same object it
    // must not release or resize the pixels it is about to read.
    copy( self, self );
    expectRegion( self, Rect{ 0, 0, 10, 10 }, source, 0, 0, 0 );

    // The whole-image form takes the source's size.
    Image other = filledImage( 3, 4, SENTINEL );
    copy( source, other );
    ASSERT_EQ( other.width(), 10 );
    ASSERT_EQ( other.height(), 10 );
    expectRegion( other, Rect{ 0, 0, 10, 10 }, source, 0, 0, 0 );

    // Copying an empty image does not leave the old content in place: the 10 x 10 target becomes
    // empty too.
    copy( Image(), other );
    EXPECT_TRUE( other.empty() );
    EXPECT_EQ( other.width(), 0 );
    EXPECT_EQ( other.height(), 0 );
}

// Single pixels with hand-calculated results. Each colour byte is (source x alpha + target x (255
// - alpha)) / 255, rounded down, and the result is opaque. For the last case, 0x80 over 0 gives
// 128 x 128 / 255 = 64.25, stored as 0x40. Alpha 0 is the exception: the target keeps even its own
// alpha.
TEST( ImageBlitTest, PinnedBlendCases )
{
    struct Case
    {
        const char* rule;
        uint32_t source;
        uint32_t target;
        uint32_t expected;
    };
    const Case cases[] = {
        { "half alpha red over opaque black: 255 x 128 / 255", 0x800000FFu, 0xFF000000u, 0xFF000080u },
        { "transparent pixel leaves the target, alpha included", 0x00FFFFFFu, 0x12345678u, 0x12345678u },
        { "opaque black is written", 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u },
        { "opaque pixel replaces a transparent target", 0xFF123456u, 0x00000000u, 0xFF123456u },
        { "alpha 1 over black rounds 255 / 255 to 1", 0x01FFFFFFu, 0x00000000u, 0xFF010101u },
        { "alpha 254 over white keeps 1 of the target", 0xFE000000u, 0x00FFFFFFu, 0xFF010101u },
        { "truncation: (100 x 77 + 200 x 178) / 255 = 169", 0x4D000064u, 0x000000C8u, 0xFF0000A9u },
        { "target alpha is ignored and becomes opaque", 0x80808080u, 0x10000000u, 0xFF404040u },
    };

    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        Image source = filledImage( 1, 1, test.source );
        Image target = filledImage( 1, 1, test.target );
        blit( source, target, 0, 0 );
        EXPECT_EQ( target.pixels()[0], test.expected );
    }
}

// Every alpha against every pair of colour bytes, with rows long enough to run the blocked path and its tail.
TEST( ImageBlitTest, BlendIsExactForEveryAlphaAndColour )
{
    constexpr int32_t side = 256;
    Image source( side, side );
    Image target( side, side );
    Image original( side, side );

    for ( uint32_t alpha = 0; alpha < 256; ++alpha ) {
        for ( uint32_t y = 0; y < side; ++y ) {
            for ( uint32_t x = 0; x < side; ++x ) {
                // Three colour bytes are needed to meet every pair, because the last three columns
                // are not blended. Byte 0 pairs source values 0 to 252 with every target value,
                // since x and y run independently. Byte 2 pairs source values 3 to 255 with every
                // target value, since x * 7 + y takes all 256 values as y runs. Together they
                // leave no pair out.
                source.pixels()[y * side + x] = ( alpha << 24 ) | ( ( 255 - x ) << 16 ) | ( y << 8 ) | x;
                original.pixels()[y * side + x] = 0x40000000u | ( ( ( x * 7 + y ) & 0xFF ) << 16 ) | ( x << 8 ) | y;
            }
        }
        // blit overwrites its target, so each alpha has to start again from the original pixels.
        copy( original, target );
        // An odd width leaves a scalar tail after the blocks.
        blit( source, 0, 0, target, 0, 0, side - 3, side );

        for ( int32_t i = 0; i < side * side; ++i ) {
            const uint32_t d = original.pixels()[i];
            // The last three columns lie outside the requested width of 253 and must keep their
            // old value, which catches a blocked loop that writes past the end of a row.
            const uint32_t expected = i % side < side - 3 ? referenceBlend( source.pixels()[i], d ) : d;
            // Stops the test at the first mismatch; an error in the blend could otherwise report
            // millions of pixels.
            ASSERT_EQ( target.pixels()[i], expected ) << "alpha " << alpha << " pixel " << i;
        }
    }
}

TEST( ImageBlitTest, WholeImageFormDrawsAtAPosition )
{
    const Image source = makePattern( 4, 3 );
    Image target = filledImage( 6, 5, SENTINEL );
    blit( source, target, -1, 3 );
    // At x = -1 the first source column falls off, leaving columns 1 to 3. At y = 3 only two of
    // the three source rows fit above the target's height of 5.
    expectRegion( target, Rect{ 0, 3, 3, 2 }, source, 1, 0, SENTINEL );

    Image byPoint = filledImage( 6, 5, SENTINEL );
    blit( source, byPoint, Point{ -1, 3 } );
    expectRegion( byPoint, Rect{ 0, 0, 6, 5 }, target, 0, 0, 0 );
}

TEST( ImageFillTest, ClipsAsTheRulesSay )
{
    struct Case
    {
        const char* rule;
        Rect request;
        std::optional<Rect> filled;
    };
    // Image of 10 x 7.
    const Case cases[] = {
        { "inside", { 2, 3, 4, 2 }, Rect{ 2, 3, 4, 2 } },
        { "negative x covering the width", { -5, 0, 5, 3 }, std::nullopt },
        { "negative x shrinks the width", { -3, 0, 5, 3 }, Rect{ 0, 0, 2, 3 } },
        { "negative y shrinks the height", { 0, -2, 3, 3 }, Rect{ 0, 0, 3, 1 } },
        { "corner overhang", { 8, 5, 5, 5 }, Rect{ 8, 5, 2, 2 } },
        { "x on the right edge", { 10, 0, 3, 3 }, std::nullopt },
        { "x past the right edge", { 11, 0, 3, 3 }, std::nullopt },
        { "y on the bottom edge", { 0, 7, 3, 3 }, std::nullopt },
        { "zero width", { 0, 0, 0, 5 }, std::nullopt },
        { "negative height", { 0, 0, 5, -1 }, std::nullopt },
        { "larger than the image on all sides", { -1, -1, 12, 9 }, Rect{ 0, 0, 10, 7 } },
    };

    // The same colour everywhere, so the source corner passed to expectRegion does not matter; (0,
    // 0) keeps the lookups inside the image for each clipped rectangle.
    const Image filledSource = filledImage( 10, 7, SCRIBBLE );
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        Image image = filledImage( 10, 7, SENTINEL );
        fill( image, test.request.x, test.request.y, test.request.width, test.request.height, SCRIBBLE );
        expectRegion( image, test.filled, filledSource, 0, 0, SENTINEL );

        Image byRect = filledImage( 10, 7, SENTINEL );
        fill( byRect, test.request, SCRIBBLE );
        // The rectangle form is compared with the image that the line above has already checked
        // against the table.
        expectRegion( byRect, Rect{ 0, 0, 10, 7 }, image, 0, 0, 0 );
    }

    // An image without pixels has to take each of these calls without touching memory, and stay
    // empty.
    Image empty;
    fill( empty, 0, 0, 5, 5, SCRIBBLE );
    empty.fill( SCRIBBLE );
    empty.reset();
    EXPECT_TRUE( empty.empty() );
}

TEST( ImageCropTest, ClipsAsTheRulesSay )
{
    struct Case
    {
        const char* rule;
        Rect request;
        // Here a result with nothing left is a zero size and not a missing value, because crop
        // always returns a sprite.
        Rect expected; // position and size of the sprite
    };
    // Image of 10 x 7.
    const Case cases[] = {
        { "inside", { 3, 2, 4, 3 }, { 3, 2, 4, 3 } },
        { "negative corner", { -2, -2, 4, 4 }, { 0, 0, 2, 2 } },
        { "corner overhang", { 8, 5, 5, 5 }, { 8, 5, 2, 2 } },
        { "negative x covering the width", { -4, 0, 4, 3 }, { 0, 0, 0, 0 } },
        { "x past the right edge", { 11, 0, 2, 2 }, { 0, 0, 0, 0 } },
        { "y past the bottom edge", { 0, 8, 2, 2 }, { 0, 0, 0, 0 } },
        { "zero width", { 0, 0, 0, 3 }, { 0, 0, 0, 0 } },
        // x equal to the width is not past it: nothing is left, but the sprite keeps the corner.
        { "x on the right edge", { 10, 1, 3, 3 }, { 10, 1, 0, 0 } },
    };

    const Image image = makePattern( 10, 7 );
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        const Sprite sprite = crop( image, test.request );
        EXPECT_EQ( sprite.x(), test.expected.x );
        EXPECT_EQ( sprite.y(), test.expected.y );
        ASSERT_EQ( sprite.width(), test.expected.width );
        ASSERT_EQ( sprite.height(), test.expected.height );
        EXPECT_EQ( sprite.empty(), test.expected.width == 0 );
        if ( !sprite.empty() ) {
            // The sprite's own pixels start at (0, 0), while its position says where in the image
            // they came from, so that position serves as the source corner.
            expectRegion( sprite, Rect{ 0, 0, sprite.width(), sprite.height() }, image, sprite.x(), sprite.y(), 0 );
        }
    }

    const Sprite fromEmpty = crop( Image(), 0, 0, 3, 3 );
    EXPECT_TRUE( fromEmpty.empty() );
    EXPECT_EQ( fromEmpty.x(), 0 );
}

// The constructor saves the pixels and restore() writes them back to the same target, which
// neither call names again: the target must outlive its backup. The saved rectangle is clipped
// first, so { 5, 5, 10, 10 } on a 9 x 8 target keeps 4 x 3 pixels.
TEST( RegionBackupTest, SavesAndRestoresTheClippedRectangle )
{
    struct Case
    {
        const char* rule;
        Rect request;
        Rect saved;
    };
    // Target of 9 x 8.
    const Case cases[] = {
        { "corner overhang", { 5, 5, 10, 10 }, { 5, 5, 4, 3 } },
        { "negative corner", { -2, -3, 5, 5 }, { 0, 0, 3, 2 } },
        { "negative x beyond the width keeps a zero width", { -6, 0, 5, 5 }, { 0, 0, 0, 5 } },
        { "x on the right edge", { 9, 0, 2, 2 }, { 0, 0, 0, 0 } },
        { "y on the bottom edge", { 0, 8, 2, 2 }, { 0, 0, 0, 0 } },
        { "negative width becomes zero", { 1, 1, -3, 2 }, { 1, 1, 0, 2 } },
        { "inside", { 2, 3, 4, 4 }, { 2, 3, 4, 4 } },
    };

    const Image original = makePattern( 9, 8 );
    const Image scribbled = filledImage( 9, 8, SCRIBBLE );
    for ( const Case& test : cases ) {
        SCOPED_TRACE( test.rule );
        Image target = original;
        RegionBackup backup( target, test.request );
        EXPECT_EQ( backup.rect(), test.saved );
        EXPECT_FALSE( backup.isRestored() );

        // Overwrites the whole target after the save, so that the pixels restore() writes can be
        // told from those it leaves alone.
        target.fill( SCRIBBLE );
        backup.restore();
        EXPECT_TRUE( backup.isRestored() );

        std::optional<Rect> restored;
        // A saved rectangle with a zero side, such as { 0, 0, 0, 5 }, holds no pixels, so the
        // scribble must survive everywhere.
        if ( test.saved.width > 0 && test.saved.height > 0 ) {
            restored = test.saved;
        }
        // Inside: the original pixels; outside: the scribble stays.
        for ( int32_t y = 0; y < 8; ++y ) {
            for ( int32_t x = 0; x < 9; ++x ) {
                const bool inside = restored && restored->contains( { x, y } );
                ASSERT_EQ( pixelAt( target, x, y ), pixelAt( inside ? original : scribbled, x, y ) )
                    << "at " << x << ", " << y;
            }
        }
    }
}

TEST( RegionBackupTest, UpdateTakesTheNewRectangleAndWholeTargetForm )
{
    Image target = makePattern( 9, 8 );
    const Image original = target;

    RegionBackup backup( target, 0, 0, 2, 2 );
    backup.restore();
    // update() saves again from the target as it is now and makes the backup ready for another
    // restore(). The old rectangle (0, 0, 2, 2) is dropped: after the fill below its pixels stay
    // scribbled.
    backup.update( 4, 4, 3, 2 );
    EXPECT_FALSE( backup.isRestored() );
    EXPECT_EQ( backup.rect(), ( Rect{ 4, 4, 3, 2 } ) );

    target.fill( SCRIBBLE );
    backup.restore();
    expectRegion( target, Rect{ 4, 4, 3, 2 }, original, 4, 4, SCRIBBLE );

    Image whole = makePattern( 9, 8 );
    // Without a rectangle the backup takes the whole target.
    RegionBackup wholeBackup( whole );
    EXPECT_EQ( wholeBackup.rect(), ( Rect{ 0, 0, 9, 8 } ) );
    whole.reset();
    wholeBackup.restore();
    expectRegion( whole, Rect{ 0, 0, 9, 8 }, original, 0, 0, 0 );
}

TEST( ImageTest, ResizeCopyAndMove )
{
    Image image = makePattern( 4, 3 );
    // The address of the pixels is compared later: a resize to the same size must keep the buffer,
    // and a move must hand it over rather than copy it.
    const uint32_t* before = image.pixels();
    image.resize( 4, 3 );
    EXPECT_EQ( image.pixels(), before );
    EXPECT_EQ( image.pixels()[11], 0xFF00000Cu );

    struct Case
    {
        int32_t width;
        int32_t height;
    };
    // One side of zero or less is enough to release the pixels, and both sides then read 0, even
    // the one that was asked to be 5.
    for ( const Case test : { Case{ 0, 5 }, Case{ 5, 0 }, Case{ -1, 5 }, Case{ 5, -2 } } ) {
        SCOPED_TRACE( std::to_string( test.width ) + " x " + std::to_string( test.height ) );
        Image released = makePattern( 4, 3 );
        released.resize( test.width, test.height );
        EXPECT_TRUE( released.empty() );
        EXPECT_EQ( released.width(), 0 );
        EXPECT_EQ( released.height(), 0 );
        EXPECT_EQ( released.pixels(), nullptr );
    }

    // A deep copy: changing the copy leaves the original alone.
    Image copied = image;
    copied.pixels()[0] = SCRIBBLE;
    EXPECT_EQ( image.pixels()[0], 0xFF000001u );

    Image assigned = filledImage( 7, 7, SENTINEL );
    assigned = image;
    EXPECT_EQ( assigned.width(), 4 );
    EXPECT_EQ( assigned.height(), 3 );
    EXPECT_EQ( assigned.pixels()[5], 0xFF000006u );

    assigned = Image();
    EXPECT_TRUE( assigned.empty() );
    EXPECT_EQ( assigned.width(), 0 );

    // The moved-from image must report a size of 0 x 0 along with its missing pixels; a stale 4 x
    // 3 would send later loops through a null pointer.
    Image moved = std::move( image );
    EXPECT_EQ( moved.pixels(), before );
    EXPECT_TRUE( image.empty() ); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ( image.width(), 0 );
    EXPECT_EQ( image.height(), 0 );
}

// A copy and a move both take the position along with the pixels, yet the copy has pixels of its
// own: scribbling on it leaves the source sprite alone.
TEST( ImageTest, SpriteCarriesItsPosition )
{
    const Sprite fresh;
    EXPECT_TRUE( fresh.empty() );
    EXPECT_EQ( fresh.x(), 0 );
    EXPECT_EQ( fresh.y(), 0 );

    Sprite sprite( makePattern( 3, 2 ), 5, -7 );
    Sprite copied = sprite;
    EXPECT_EQ( copied.x(), 5 );
    EXPECT_EQ( copied.y(), -7 );
    copied.pixels()[0] = SCRIBBLE;
    EXPECT_EQ( sprite.pixels()[0], 0xFF000001u );

    sprite.setPosition( 1, 2 );
    Sprite moved = std::move( sprite );
    EXPECT_EQ( moved.x(), 1 );
    EXPECT_EQ( moved.y(), 2 );
    EXPECT_EQ( moved.width(), 3 );
    EXPECT_TRUE( sprite.empty() ); // NOLINT(bugprone-use-after-move)
}

TEST( ImageTest, PackedImage )
{
    PackedImage image( 3, 2 );
    image.fill( 7 );
    // The palette is indexed in steps of three bytes per entry, so this is the first byte of entry
    // 7.
    image.palette()[3 * 7] = 200;

    PackedImage copied = image;
    copied.pixels()[0] = 1;
    EXPECT_EQ( image.pixels()[0], 7 );
    EXPECT_EQ( copied.pixels()[5], 7 );
    EXPECT_EQ( copied.palette()[3 * 7], 200 );

    // reset() zeroes the pixels but keeps the size, unlike resize() to a zero side: the move at
    // the end still finds a width of 3.
    copied.reset();
    EXPECT_EQ( copied.pixels()[0], 0 );
    EXPECT_EQ( copied.pixels()[5], 0 );

    const uint8_t* before = image.pixels();
    image.resize( 3, 2 );
    EXPECT_EQ( image.pixels(), before );
    image.resize( 0, 2 );
    EXPECT_TRUE( image.empty() );
    EXPECT_EQ( image.width(), 0 );
    EXPECT_EQ( image.height(), 0 );

    PackedImage moved = std::move( copied );
    EXPECT_EQ( moved.width(), 3 );
    EXPECT_TRUE( copied.empty() ); // NOLINT(bugprone-use-after-move)
}

TEST( ImageSaveTest, WritesABmpThatSdlReadsBack )
{
    const TempDirectory directory;
    const std::string path = directory.file( "image.bmp" );

    Image image( 3, 2 );
    // Six different pixels, among them a half transparent and a fully transparent one, so that
    // swapped rows, swapped colour bytes or a lost alpha all show.
    const std::vector<uint32_t> values = {
        0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80123456u, 0xFFFFFFFFu, 0x00000000u
    };
    std::copy( values.begin(), values.end(), image.pixels() );

    ASSERT_TRUE( save( image, path ) );

    const SurfacePtr loaded( SDL_LoadBMP( path.c_str() ) );
    ASSERT_TRUE( loaded ) << SDL_GetError();
    ASSERT_EQ( loaded->w, 3 );
    ASSERT_EQ( loaded->h, 2 );

    for ( int32_t y = 0; y < 2; ++y ) {
        for ( int32_t x = 0; x < 3; ++x ) {
            SCOPED_TRACE( "pixel " + std::to_string( x ) + ", " + std::to_string( y ) );
            const uint32_t value = values[y * 3 + x];
            // Rows are found through the pitch, since a surface may pad its rows beyond width
            // times bytes per pixel.
            const auto* row = static_cast<const uint8_t*>( loaded->pixels ) + y * loaded->pitch;
            uint32_t raw = 0;
            std::memcpy( &raw, row + x * loaded->format->BytesPerPixel, loaded->format->BytesPerPixel );
            uint8_t red = 0;
            uint8_t green = 0;
            uint8_t blue = 0;
            uint8_t alpha = 0;
            // Reading through the surface's own format keeps the check independent of the byte
            // layout SDL picks when loading. The value 0x80123456 has to come back as red 0x12,
            // green 0x34, blue 0x56 and alpha 0x80.
            SDL_GetRGBA( raw, loaded->format, &red, &green, &blue, &alpha );
            // The file holds byte 2 as red and byte 0 as blue.
            EXPECT_EQ( red, ( value >> 16 ) & 0xFF );
            EXPECT_EQ( green, ( value >> 8 ) & 0xFF );
            EXPECT_EQ( blue, value & 0xFF );
            EXPECT_EQ( alpha, value >> 24 );
        }
    }

    // Two ways to fail: an image without pixels, and a path in a directory that does not exist,
    // which save does not create.
    EXPECT_FALSE( save( Image(), directory.file( "empty.bmp" ) ) );
    EXPECT_FALSE( save( image, directory.file( "missing/image.bmp" ) ) );
}
} // namespace
