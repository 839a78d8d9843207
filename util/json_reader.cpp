#include "util/json_reader.h"

#include <any>
#include <nlohmann/json.hpp>

#include "data/json_value.h"

namespace json_reader {

bool Read(std::string_view text, const ValueType& type, void* out) {
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    // A stored value is always a list or a record; a bare null is no value at all.
    if (json.is_discarded() || json.is_null()) {
        return false;
    }
    std::any box = type.make();
    void* scratch = type.unbox(box);
    if (!json_value::ReadInto(json, type, scratch)) {
        return false;
    }
    type.moveAssign(out, scratch);
    return true;
}

}  // namespace json_reader
