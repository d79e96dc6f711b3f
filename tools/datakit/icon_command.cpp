/*
 * Handles the icon command from its arguments to its exit status: the size text is checked and
 * converted, the icon is painted at that size, and its RGBA bytes go to a PNG file at the given
 * path.
 */
#include <cstdlib>

#include "datakit/icon_art.h"
#include "datakit/kit_commands.h"
#include "datakit/png_writer.h"

namespace
{
// The whole text must be a decimal number; false otherwise.
bool parseSize( const std::string& text, int32_t& size )
{
    // With at most five digits the value cannot pass 99999, so the conversion below fits int32_t.
    // Signs, spaces and an empty text are refused too, and size then keeps its old value.
    if ( text.empty() || text.size() > 5 || text.find_first_not_of( "0123456789" ) != std::string::npos ) {
        return false;
    }
    size = static_cast<int32_t>( std::strtol( text.c_str(), nullptr, 10 ) );
    return true;
}
} // namespace

namespace datakit
{
int runIconCommand( const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err )
{
    int32_t size = 0;
    if ( arguments.size() != 2 || !parseSize( arguments[0], size ) || size < ICON_MIN_SIZE || size > ICON_MAX_SIZE ) {
        err << "usage: q7r-kit icon SIZE PNG (SIZE from " << ICON_MIN_SIZE << " to " << ICON_MAX_SIZE << ")\n";
        return 2;
    }
    const Canvas icon = paintIcon( size );
    if ( !writePngFile( arguments[1], size, size, toRgbaBytes( icon ) ) ) {
        out << "cannot write " << arguments[1] << "\n";
        return 1;
    }
    out << "Wrote the " << size << "x" << size << " icon to " << arguments[1] << "\n";
    return 0;
}
} // namespace datakit
