/*
 * Turns parsed JSON into a value by walking the JSON and the type description together. ReadCell
 * parses the text and starts ReadInto, which calls itself for elements, mapped values and record
 * fields and hands everything else to ReadScalar. Results are built in temporary objects and then
 * stored into their container, and the first mismatch ends the whole walk with false.
 */
#include "data/json_value.h"

#include <string>
#include <utility>

#include "data/format_tree.h"

namespace json_value {
namespace {

// Deeper values than any table holds are refused rather than followed down the stack.
constexpr int kMaxDepth = FormatTree::kMaxDepth;

// A fresh object of a type known only at run time. The box owns it and value points to what unbox
// finds in it, so value is usable only while this Scratch lives. box is declared first because
// value is initialised from it.
struct Scratch {
    explicit Scratch(const ValueType& type) : box(type.make()), value(type.unbox(box)) {}
    std::any box;
    void* value;
};

// Scalars, text and enums are read from the JSON value's text, so "5" and 5 both fill a number
// and 5 fills a text field with "5".
bool ReadScalar(const nlohmann::json& json, const ValueType& type, void* out) {
    std::string text;
    if (json.is_string()) {
        text = json.get_ref<const std::string&>();
    } else if (json.is_number_integer() || json.is_number_unsigned() || json.is_number_float()) {
        text = json.dump();
    } else if (json.is_boolean()) {
        text = json.get<bool>() ? "true" : "false";
    } else {
        return false;
    }
    // The reason is dropped: callers learn only that the value did not fit.
    std::string reason;
    return type.parse(type, text, out, reason);
}

}  // namespace

bool ReadInto(const nlohmann::json& json, const ValueType& type, void* out, int depth) {
    if (depth > kMaxDepth) {
        return false;
    }
    // A null fits every type and writes nothing. A null list element therefore becomes a freshly
    // made element, not a gap: [1,null] still gives two elements.
    if (json.is_null()) {
        return true;
    }
    switch (type.kind) {
        // The tree is copied whole, so depth is not counted inside it.
        case ValueKind::JsonTree:
            *static_cast<nlohmann::json*>(out) = json;
            return true;
        case ValueKind::Array:
        case ValueKind::List: {
            if (!json.is_array()) {
                return false;
            }
            const ValueType& element = type.element();
            const bool array = type.kind == ValueKind::Array;
            // An array gets its full length first and is filled by index, while a list is emptied
            // and grown. Either way nothing of the earlier contents is meant to remain.
            if (array) {
                type.resize(out, json.size());
            } else {
                type.clear(out);
            }
            std::size_t index = 0;
            for (const nlohmann::json& item : json) {
                // A new scratch for each item keeps fields that one item omits from inheriting the
                // values of the item before.
                Scratch scratch(element);
                if (!ReadInto(item, element, scratch.value, depth + 1)) {
                    return false;
                }
                if (array) {
                    type.setAt(out, index++, scratch.value);
                } else {
                    type.append(out, scratch.value);
                }
            }
            return true;
        }
        case ValueKind::Dictionary: {
            if (!json.is_object()) {
                return false;
            }
            type.clear(out);
            std::string reason;
            for (const auto& [name, item] : json.items()) {
                // JSON member names are text whatever the key type is, so the name goes through
                // the key type's own parse: in {"7":"a"} the key is read from the text 7.
                Scratch key(type.key());
                Scratch mapped(type.element());
                if (!type.key().parse(type.key(), name, key.value, reason) ||
                    !ReadInto(item, type.element(), mapped.value, depth + 1) ||
                    !type.insert(out, key.value, mapped.value)) {
                    return false;
                }
            }
            return true;
        }
        case ValueKind::Record: {
            if (!json.is_object()) {
                return false;
            }
            // Resetting first means absent and null members end with the values reset gives, not
            // those of an earlier read. Members that match no field are never looked at.
            type.reset(out);
            for (const FieldInfo& field : type.fields) {
                auto member = json.find(std::string(field.name));
                if (member != json.end() &&
                    !ReadInto(*member, field.Type(), field.In(out), depth + 1)) {
                    return false;
                }
            }
            return true;
        }
        default:
            return ReadScalar(json, type, out);
    }
}

bool ReadCell(std::string_view cell, const ValueType& type, void* out) {
    nlohmann::json json = nlohmann::json::parse(cell, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) {
        return false;
    }
    if (type.kind == ValueKind::JsonTree) {
        *static_cast<nlohmann::json*>(out) = std::move(json);
        return true;
    }
    // ReadInto may stop halfway, so it works on a scratch object that is moved into out only after
    // complete success.
    Scratch scratch(type);
    if (!ReadInto(json, type, scratch.value)) {
        return false;
    }
    type.moveAssign(out, scratch.value);
    return true;
}

}  // namespace json_value
