/*
 * Copies only the Image part, then sets the position from the hot spot.
 */
#include "engine/base_cursor.h"

void Cursor::update( const Image& image, const int32_t hotX, const int32_t hotY )
{
    static_cast<Image&>( _image ) = image;
    _image.setPosition( hotX, hotY );
}
