// JSON cells: reading a table cell written as JSON text into a value of any described type.
// The table loader uses it for fields marked with JsonObjectAttribute and for fields that hold
// a nlohmann::json tree; include this header to declare such a field.
//
// Matching is strict: a JSON value of the wrong shape for its type (an object for a number, a
// number that does not fit) fails the whole cell. Object members are matched to record fields
// by exact name; absent members and nulls leave fields at their values.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "data/value_type.h"

namespace json_value {

// Parses `cell` and reads it into `out`, an object of `type`. Returns false, leaving `out`
// untouched, when the cell is not JSON or does not fit the type.
bool ReadCell(std::string_view cell, const ValueType& type, void* out);

// Reads a JSON value into `out`; false when it does not fit (`out` may then be partly read).
bool ReadInto(const nlohmann::json& json, const ValueType& type, void* out, int depth = 0);

}  // namespace json_value
