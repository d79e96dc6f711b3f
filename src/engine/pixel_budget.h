#pragma once

#include <cstdint>

// The most pixels that the pictures of one archive entry may hold together: 64 Mi pixels, 256 MiB of sprites. The
// game's largest picture is a 1280 x 1024 menu background, so only damaged or hostile entries come near it.
constexpr uint64_t MAX_ENTRY_PIXELS = uint64_t{ 64 } << 20;

// What the pictures of one entry may still allocate. The decoders take a picture's pixels from it before
// allocating them; once a picture does not fit, the budget stays exceeded and the entry does not decode.
class PixelBudget
{
public:
    PixelBudget() = default;
    // A smaller budget than an entry's, for callers that need one.
    explicit PixelBudget( const uint64_t pixels ) : _left( pixels ) {}

    // False, and exceeded from then on, when width x height pixels are more than what is left.
    bool take( const uint64_t width, const uint64_t height )
    {
        // Each factor below 2^32 keeps the product within 64 bits.
        if ( width >= ( uint64_t{ 1 } << 32 ) || height >= ( uint64_t{ 1 } << 32 ) || width * height > _left ) {
            _isExceeded = true;
            return false;
        }
        _left -= width * height;
        return true;
    }

    bool isExceeded() const { return _isExceeded; }

private:
    uint64_t _left{ MAX_ENTRY_PIXELS };
    bool _isExceeded{ false };
};
