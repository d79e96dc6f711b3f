#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "datakit/field_marks.h"

namespace datakit
{
// A true-colour picture without alpha: width x height pixels of three bytes, red, green, blue.
struct RgbPicture
{
    int32_t width{ 0 };
    int32_t height{ 0 };
    std::vector<uint8_t> pixels;
    // Bytes after the pixels, counted in the data size; readers ignore them.
    std::vector<uint8_t> extraBytes;
};

// Image types of a palette image: 0 and 1 have no alpha; 4 adds an alpha nibble per span pixel. Any other value
// (written as it is) is read as PLAIN.
enum class PaletteImageType : uint8_t
{
    PLAIN = 0,
    PLAIN_ALTERNATE = 1,
    ALPHA = 4
};

// The columns of one row that carry index bytes: startX to endX - 1.
struct RowSpan
{
    int16_t startX{ 0 };
    int16_t endX{ 0 };
};

// One element of an image list, as stored: the palette, the rows' spans, one index per span pixel
// (row by row) and, for the alpha type, one alpha value of 0 to 15 per span pixel. Indices at or past the palette
// size are allowed (readers show them opaque black); a width of 0 with empty spans is a picture without pixels;
// positions may be negative.
struct PaletteImage
{
    std::vector<std::array<uint8_t, 3>> palette;
    uint16_t transparentCount{ 0 };
    std::string name;
    PaletteImageType imageType{ PaletteImageType::PLAIN };
    int32_t x{ 0 };
    int32_t y{ 0 };
    int32_t width{ 0 };
    int32_t height{ 0 };
    std::vector<RowSpan> rows;
    std::vector<uint8_t> indices;
    std::vector<uint8_t> alpha;
};

// A "bitmap_raw." entry. Empty when the picture has no pixels or its pixel block has the wrong size. With marks, the
// start of each field (format, reserved, height, width, dataSize, pixels) is added.
std::vector<uint8_t> writeBitmapRaw( const RgbPicture& picture, FieldMarks* marks = nullptr );

// One palette image, appended to the bytes. False (nothing appended) when the image breaks a rule of the
// format: palette of 1 to 256 entries, transparent count below it, one span per row inside the width,
// as many indices (and alpha values) as span pixels. An image of size 0 at (0, 0) is written as the
// empty image. With marks, the start of each field (paletteSize, transparentCount, palette, nameLength, name,
// imageType, x1, y1, x2, y2, lineTable, indices, alpha, skippedBlock) is added under the prefix.
[[nodiscard]] bool appendPaletteImage( const PaletteImage& image, std::vector<uint8_t>& bytes,
                                       FieldMarks* marks = nullptr, const std::string& prefix = "" );

// Variations of an image list's end that readers must take.
struct ImageListOptions
{
    // Bytes after the last image; readers ignore them.
    std::vector<uint8_t> extraBytes;
    // The entry ends at its last non-zero byte when that lies in the last image's index, alpha or skipped block:
    // readers take a block cut short at the end as padded with zeros, so the pictures stay the same.
    bool cutTrailingZeros{ false };
};

// A "layers." or "animation." entry. Empty when the list is empty, longer than 65535 or an image is invalid.
std::vector<uint8_t> writeImageList( const std::vector<PaletteImage>& images, const ImageListOptions& options = {} );
} // namespace datakit
