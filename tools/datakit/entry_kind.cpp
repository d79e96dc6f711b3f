/*
 * Cuts an entry name at its first dot; a leading dot gives "data".
 */
#include "datakit/entry_kind.h"

namespace datakit
{
std::string getKindName( const std::string& name )
{
    const size_t dot = name.find( '.' );
    return dot == std::string::npos || dot == 0 ? "data" : name.substr( 0, dot );
}
} // namespace datakit
