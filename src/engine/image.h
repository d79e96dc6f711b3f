#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/geometry.h"
#include "engine/pixel_buffer.h"

// A rectangle of 32-bit pixels: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31
// (0 transparent, 255 opaque). Rows follow each other without gaps.
// Either there are no pixels and both sizes are 0, or both sizes are positive.
class Image
{
public:
    Image() = default;
    Image( int32_t width, int32_t height );
    Image( const Image& image );
    Image( Image&& image ) noexcept;
    virtual ~Image() = default;

    // An empty source releases the pixels; otherwise the sizes and pixels are copied,
    // reallocating only when the sizes differ.
    Image& operator=( const Image& image );
    // Hands the pixel array over and leaves the source empty.
    Image& operator=( Image&& image ) noexcept;

    // Same size: nothing changes. A size of 0 or less: the pixels are released.
    // Otherwise a new array whose contents are undefined until the caller writes them.
    virtual void resize( int32_t width, int32_t height );

    int32_t width() const { return _buffer.width(); }
    int32_t height() const { return _buffer.height(); }
    bool empty() const { return _buffer.empty(); }

    uint32_t* pixels() { return _buffer.data(); }
    const uint32_t* pixels() const { return _buffer.data(); }

    // Every pixel becomes 0. Nothing on an empty image.
    void reset();
    // Every pixel becomes value. Nothing on an empty image.
    void fill( uint32_t value );
    // Releases the pixels; both sizes become 0.
    void clear();

private:
    PixelBuffer<uint32_t> _buffer;
};

// An image with the offset at which it is meant to be drawn.
class Sprite : public Image
{
public:
    Sprite() = default;
    Sprite( int32_t width, int32_t height, int32_t x = 0, int32_t y = 0 );
    explicit Sprite( const Image& image, int32_t x = 0, int32_t y = 0 );
    explicit Sprite( Image&& image, int32_t x = 0, int32_t y = 0 );
    Sprite( const Sprite& sprite ) = default;
    Sprite( Sprite&& sprite ) noexcept = default;
    ~Sprite() override = default;

    Sprite& operator=( const Sprite& sprite ) = default;
    Sprite& operator=( Sprite&& sprite ) noexcept = default;

    int32_t x() const { return _x; }
    int32_t y() const { return _y; }

    virtual void setPosition( int32_t x, int32_t y );

protected:
    int32_t _x{ 0 };
    int32_t _y{ 0 };
};

// An 8-bit image whose bytes select colours of a 256-entry palette of 3 bytes each.
class PackedImage
{
public:
    using Palette = std::array<uint8_t, 256 * 3>;

    PackedImage() = default;
    PackedImage( int32_t width, int32_t height );
    PackedImage( const PackedImage& image );
    PackedImage( PackedImage&& image ) noexcept;
    virtual ~PackedImage() = default;

    PackedImage& operator=( const PackedImage& image );
    PackedImage& operator=( PackedImage&& image ) noexcept;

    // The same rules as Image::resize, one byte per pixel.
    virtual void resize( int32_t width, int32_t height );

    virtual const uint8_t* pixels() const { return _buffer.data(); }
    virtual uint8_t* pixels() { return _buffer.data(); }

    int32_t width() const { return _buffer.width(); }
    int32_t height() const { return _buffer.height(); }
    bool empty() const { return _buffer.empty(); }

    const Palette& palette() const { return _palette; }
    Palette& palette() { return _palette; }

    void reset();
    void fill( uint8_t index );

private:
    PixelBuffer<uint8_t> _buffer;
    Palette _palette{};
};

// Keeps the pixels of one rectangle of a target image so that they can be put back after something
// was drawn over them. The target must outlive the backup.
class RegionBackup
{
public:
    // The whole target.
    explicit RegionBackup( Image& target );
    RegionBackup( Image& target, int32_t x, int32_t y, int32_t width, int32_t height );
    RegionBackup( Image& target, const Rect& roi );

    RegionBackup( const RegionBackup& ) = delete;
    RegionBackup& operator=( const RegionBackup& ) = delete;

    // Saves the pixels of a new rectangle.
    void update( int32_t x, int32_t y, int32_t width, int32_t height );
    void update( const Rect& roi ) { update( roi.x, roi.y, roi.width, roi.height ); }

    // Writes the saved pixels back into the target.
    void restore();

    bool isRestored() const { return _isRestored; }

    int32_t x() const { return _x; }
    int32_t y() const { return _y; }
    int32_t width() const { return _width; }
    int32_t height() const { return _height; }
    Rect rect() const { return { _x, _y, _width, _height }; }

private:
    Image& _target;
    Image _copy;
    int32_t _x{ 0 };
    int32_t _y{ 0 };
    int32_t _width{ 0 };
    int32_t _height{ 0 };
    bool _isRestored{ false };
};

// Copies the clipped rectangle of in at (inX, inY) to out at (outX, outY), pixel values unchanged.
// A negative source corner copies nothing. Overlapping regions of one image are not supported.
void copy( const Image& in, int32_t inX, int32_t inY, Image& out, int32_t outX, int32_t outY, int32_t width,
           int32_t height );
void copy( const Image& in, const Point& inPos, Image& out, const Point& outPos, const Size& size );
// The rectangle given in source coordinates, drawn at outPos.
void copy( const Image& in, const Rect& inRoi, Image& out, const Point& outPos );
// The rectangle given in target coordinates, taken from inPos.
void copy( const Image& in, const Point& inPos, Image& out, const Rect& outRoi );
// Out becomes a copy of in (sizes included), unless both are the same image.
void copy( const Image& in, Image& out );

// Draws the clipped rectangle with alpha blending: alpha 0 leaves the target pixel, alpha 255 replaces it,
// anything between mixes each colour byte as (s * a + d * (255 - a)) / 255 and makes the target opaque.
void blit( const Image& in, int32_t inX, int32_t inY, Image& out, int32_t outX, int32_t outY, int32_t width,
           int32_t height );
void blit( const Image& in, const Point& inPos, Image& out, const Point& outPos, const Size& size );
void blit( const Image& in, const Rect& inRoi, Image& out, const Point& outPos );
void blit( const Image& in, const Point& inPos, Image& out, const Rect& outRoi );
// Draws the whole of in at (outX, outY).
void blit( const Image& in, Image& out, int32_t outX, int32_t outY );
void blit( const Image& in, Image& out, const Point& outPos );

// Fills the rectangle, clipped to the image, with value.
void fill( Image& image, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t value );
void fill( Image& image, const Point& pos, const Size& size, uint32_t value );
void fill( Image& image, const Rect& roi, uint32_t value );

// A sprite holding the clipped rectangle, positioned at its clipped corner; an empty sprite at (0, 0)
// when nothing is left.
Sprite crop( const Image& image, int32_t x, int32_t y, int32_t width, int32_t height );
Sprite crop( const Image& image, const Point& pos, const Size& size );
Sprite crop( const Image& image, const Rect& roi );

// Writes the image as a BMP file. False for an empty image or when the file cannot be written.
[[nodiscard]] bool save( const Image& image, const std::string& path );
