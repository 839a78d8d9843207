/*
 * Reads values out of parsed JSON with strict type and range checks, throwing a DataError at the
 * first problem. Callers carry a path string, extended by Child for object keys and by Index for
 * array elements, and pass it to each reader so that the error names the exact spot. Require and
 * Optional look up keys; the Read functions convert what they find. Failures all pass through
 * Fail, which never returns, so the code after a failed check can rely on the check.
 */
#include "engine/internal/anim_json.h"

#include <cmath>
#include <limits>

#include "engine/log.h"

namespace engine::internal {
namespace {

std::string_view KindOf(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "a number";
        default:
            return "an unknown value";
    }
}

[[noreturn]] void FailKind(const Json& value, const std::string& where, std::string_view wanted) {
    Fail(where, Format("should be {0}, found {1}", wanted, KindOf(value)));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

// An empty path yields the bare message; otherwise the two are joined, as in "keys[2].time: is
// missing".
void Fail(const std::string& where, std::string_view what) {
    throw DataError(where.empty() ? std::string(what) : where + ": " + std::string(what));
}

Json ParseDocument(std::string_view text) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        // nlohmann's text names the byte where parsing stopped, which is what an author needs.
        Fail("", Format("not valid JSON ({0})", e.what()));
    }
}

// The top level has an empty path, so its keys get no leading dot: "keys" first, then "keys[2]"
// from Index, then "keys[2].time".
std::string Child(const std::string& where, std::string_view key) {
    return where.empty() ? std::string(key) : where + "." + std::string(key);
}

std::string Index(const std::string& where, std::size_t index) {
    return where + "[" + ToText(index) + "]";
}

const Json& RequireObject(const Json& value, const std::string& where) {
    if (!value.is_object()) {
        FailKind(value, where.empty() ? "the document" : where, "an object");
    }
    return value;
}

const Json& RequireArray(const Json& value, const std::string& where) {
    if (!value.is_array()) {
        FailKind(value, where, "an array");
    }
    return value;
}

// An explicit null counts as missing, the same as in Optional. The returned reference points into
// the object, so the object must outlive it.
const Json& Require(const Json& object, std::string_view key, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        Fail(Child(where, key), "is missing");
    }
    return *it;
}

// The pointer refers to the value inside the object and is valid only while that object lives
// unchanged; null means absent or an explicit JSON null.
const Json* Optional(const Json& object, std::string_view key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

float ReadFloat(const Json& value, const std::string& where) {
    if (!value.is_number()) {
        FailKind(value, where, "a number");
    }
    // The range is tested as a double, before narrowing, because converting a double beyond
    // float's range is undefined. A value such as 1e39 is refused here.
    const double number = value.get<double>();
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
        Fail(where, "is out of range");
    }
    return static_cast<float>(number);
}

int ReadInt(const Json& value, const std::string& where) {
    if (value.is_number_integer()) {
        // In nlohmann's library is_number_integer is also true for unsigned numbers, so these are
        // split off and compared as 64-bit unsigned. 3000000000 takes this branch, exceeds
        // 2147483647 and ends at the range error below.
        if (value.is_number_unsigned()) {
            if (value.get<std::uint64_t>() <=
                static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
                return static_cast<int>(value.get<std::uint64_t>());
            }
        } else {
            const std::int64_t number = value.get<std::int64_t>();
            if (number >= std::numeric_limits<int>::min() &&
                number <= std::numeric_limits<int>::max()) {
                return static_cast<int>(number);
            }
        }
        Fail(where, "is out of range");
    }
    // Numbers written with a fraction or exponent are stored as floats and land here, so even 2.0
    // is refused.
    FailKind(value, where, "a whole number");
}

bool ReadBool(const Json& value, const std::string& where) {
    if (!value.is_boolean()) {
        FailKind(value, where, "true or false");
    }
    return value.get<bool>();
}

std::string ReadString(const Json& value, const std::string& where) {
    if (!value.is_string()) {
        FailKind(value, where, "a string");
    }
    return value.get<std::string>();
}

std::string ReadName(const Json& value, const std::string& where) {
    std::string name = ReadString(value, where);
    if (name.empty()) {
        Fail(where, "should not be empty");
    }
    return name;
}

Color ReadColor(const Json& value, const std::string& where) {
    const std::string text = ReadString(value, where);
    // The length is tested first, so text[0] is never read from an empty string, and the loop
    // below finds complete digit pairs.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
        Fail(where, Format("'{0}' is not a colour (#RRGGBB or #RRGGBBAA)", text));
    }
    // Alpha starts at 1 and stays so for the short form. "#FF8000" fills three channels, from i =
    // 1, 3 and 5: 255/255 = 1, 128/255 = about 0.502, and 0.
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
        const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
            Fail(where, Format("'{0}' is not a colour (#RRGGBB or #RRGGBBAA)", text));
        }
        channels[c] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

float OptionalFloat(const Json& object, std::string_view key, const std::string& where,
                    float fallback) {
    const Json* value = Optional(object, key);
    // The fallback covers only an absent or null value; one of the wrong type still throws.
    return value ? ReadFloat(*value, Child(where, key)) : fallback;
}

bool OptionalBool(const Json& object, std::string_view key, const std::string& where,
                  bool fallback) {
    const Json* value = Optional(object, key);
    return value ? ReadBool(*value, Child(where, key)) : fallback;
}

// Equal times pass, which allows a jump: with two keys at the same time, KeyAtOrBefore picks the
// later one from that time on.
void RequireAscending(float previous, float time, const std::string& where) {
    if (time < previous) {
        Fail(where, Format("key time {0} comes before the previous key's {1}", time, previous));
    }
}

}  // namespace engine::internal
