#include "datakit/png_writer.h"

#include <cstdio>
#include <memory>

#include <png.h>

#include "engine/handles.h"

namespace
{
// Owns the write structure and its information structure together, as libpng frees them together.
struct PngWriteState
{
    png_structp png{ nullptr };
    png_infop info{ nullptr };

    ~PngWriteState() { png_destroy_write_struct( &png, info != nullptr ? &info : nullptr ); }
};
} // namespace

namespace datakit
{
bool writePngFile( const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgba )
{
    if ( width <= 0 || height <= 0 ||
         rgba.size() != static_cast<uint64_t>( width ) * static_cast<uint64_t>( height ) * 4 ) {
        return false;
    }
    const FilePtr file( std::fopen( path.c_str(), "wb" ) );
    if ( !file ) {
        return false;
    }
    PngWriteState state;
    state.png = png_create_write_struct( PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr );
    if ( state.png == nullptr ) {
        return false;
    }
    state.info = png_create_info_struct( state.png );
    if ( state.info == nullptr ) {
        return false;
    }
    // libpng reports errors by a long jump back here.
    if ( setjmp( png_jmpbuf( state.png ) ) ) {
        return false;
    }
    png_init_io( state.png, file.get() );
    // These files are for looking at, not for keeping: fast deflate over small files.
    png_set_compression_level( state.png, 2 );
    png_set_IHDR( state.png, state.info, static_cast<png_uint_32>( width ), static_cast<png_uint_32>( height ), 8,
                  PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT );
    png_write_info( state.png, state.info );
    for ( int32_t row = 0; row < height; ++row ) {
        png_write_row( state.png, rgba.data() + static_cast<size_t>( row ) * width * 4 );
    }
    png_write_end( state.png, nullptr );
    return std::fflush( file.get() ) == 0;
}
} // namespace datakit
