#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "engine/system.h"

// Width x height elements in one array, rows without gaps: the storage of Image and PackedImage.
// Either there are no elements and both sizes are 0, or both sizes are positive.
template <typename Element>
class PixelBuffer
{
public:
    PixelBuffer() = default;
    PixelBuffer( const PixelBuffer& ) = delete;
    PixelBuffer& operator=( const PixelBuffer& ) = delete;

    PixelBuffer( PixelBuffer&& buffer ) noexcept
        : _width( std::exchange( buffer._width, 0 ) ), _height( std::exchange( buffer._height, 0 ) ),
          _data( std::move( buffer._data ) )
    {}

    // Takes the other's array and leaves it empty.
    PixelBuffer& operator=( PixelBuffer&& buffer ) noexcept
    {
        if ( this != &buffer ) {
            _width = std::exchange( buffer._width, 0 );
            _height = std::exchange( buffer._height, 0 );
            _data = std::move( buffer._data );
        }
        return *this;
    }

    // Same size: nothing changes. A size of 0 or less: the array is released. Otherwise a new array whose contents
    // are undefined until the caller writes them.
    void resize( int32_t width, int32_t height )
    {
        if ( width == _width && height == _height ) {
            return;
        }
        if ( width <= 0 || height <= 0 ) {
            clear();
            return;
        }
        const size_t elementCount = static_cast<size_t>( width ) * static_cast<size_t>( height );
        _data.reset( new Element[elementCount] );
        prepareBlockForWriting( _data.get(), elementCount * sizeof( Element ) );
        _width = width;
        _height = height;
    }

    void clear()
    {
        _data.reset();
        _width = 0;
        _height = 0;
    }

    // Nothing on an empty buffer.
    void fill( Element value ) { std::fill_n( _data.get(), count(), value ); }

    // The elements of a buffer of the same size.
    void copyElements( const PixelBuffer& buffer ) { std::copy_n( buffer._data.get(), count(), _data.get() ); }

    int32_t width() const { return _width; }
    int32_t height() const { return _height; }
    bool empty() const { return !_data; }
    size_t count() const { return static_cast<size_t>( _width ) * static_cast<size_t>( _height ); }

    Element* data() { return _data.get(); }
    const Element* data() const { return _data.get(); }

private:
    int32_t _width{ 0 };
    int32_t _height{ 0 };
    std::unique_ptr<Element[]> _data;
};
