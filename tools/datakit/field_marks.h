#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace datakit
{
// Where each field of a written entry starts in its bytes, by name, in file order: for tests that cut or change an
// entry field by field.
using FieldMarks = std::vector<std::pair<std::string, size_t>>;

// Adds a field's start when the caller asked for marks.
inline void markField( FieldMarks* marks, const std::string& field, size_t position )
{
    if ( marks != nullptr ) {
        marks->emplace_back( field, position );
    }
}
} // namespace datakit
