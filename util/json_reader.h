// JsonReader: reads the stored JSON form (util/json_writer.h) back into lists and records,
// through the JSON library and the field descriptions of data/type_of.h. Object members are
// matched to fields by name; a member that is absent (or null) leaves its field at its initial
// value (0, the empty text), and members of other names are ignored.
//
// Reading is all or nothing: text that is not JSON, a top-level null, or a value of the wrong
// shape for its type (an object where a list belongs, a number too large for its field, a
// string where a number belongs that does not read as one) gives false and leaves the target
// untouched, so a caller can treat the stored value as unreadable and go on without it.
//
// Limits: values nested deeper than the table layer's limit are refused.
#pragma once

#include <string_view>

#include "data/type_of.h"
#include "data/value_type.h"

namespace json_reader {

// Reads `text` into `out`, an object of `type`; false (and `out` untouched) when it cannot.
bool Read(std::string_view text, const ValueType& type, void* out);

template <class T>
bool FromJson(std::string_view text, T& out) {
    return Read(text, TypeOf<T>(), &out);
}

}  // namespace json_reader
