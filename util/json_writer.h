// JsonWriter: the one JSON form in which the game stores its lists and records (owned roles,
// gift bags, the current role, advertisement counters, the reward box offer) as text values of
// the save store. No library writes exactly this form, so it is written here:
//
// - no white space at all: `[`, elements separated by `,`, `]`; `{`, `"name":value` pairs
//   separated by `,`, `}`; an empty collection is `[]` (or `{}`);
// - a record is an object of its described fields (Describe(), data/type_of.h), named and
//   ordered as described, with no other members;
// - integers and enumerations in decimal (a leading `-` when negative), booleans as true/false;
// - a string in double quotes; the empty string, which stands for "no text" in the game's
//   records, as null. Inside a string `"` and `\` get a backslash, the characters 8, 9, 10, 12
//   and 13 are \b \t \n \f \r, the characters 32..126 stand as themselves and every other
//   character is \u with four upper-case hex digits of its UTF-16 code (so 127 and every
//   non-ASCII character are escaped; characters beyond the 16-bit range as a surrogate pair);
// - a null shared_ptr as null.
//
// Strings are taken as UTF-8. A byte that does not start or continue a valid UTF-8 sequence is
// written as U+FFFD, the replacement character, so the output is always valid JSON.
//
// Limits: floating-point numbers are written in their shortest round-trip form, and NaN and
// infinities (which JSON cannot hold) as null. Maps need text or integer keys.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "data/array.h"
#include "data/type_of.h"

namespace json_writer {

// Appends `text` as a JSON string in the stored form (quotes included; never null).
void AppendString(std::string& out, std::string_view text);

namespace detail {

template <class T>
struct IsSequence : std::false_type {};
template <class T, class A>
struct IsSequence<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsSequence<Array<T>> : std::true_type {};

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};

template <class T>
concept Described = requires {
    T::Describe();
};

template <class T>
void AppendInteger(std::string& out, T value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

template <class T>
void AppendFloating(std::string& out, T value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace detail

// Appends the stored JSON form of `value`.
template <class T>
void Append(std::string& out, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_same_v<T, char>) {
        AppendString(out, std::string_view(&value, 1));
    } else if constexpr (std::is_integral_v<T>) {
        detail::AppendInteger(out, value);
    } else if constexpr (std::is_floating_point_v<T>) {
        detail::AppendFloating(out, value);
    } else if constexpr (std::is_enum_v<T>) {
        detail::AppendInteger(out, static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        const std::string_view text(value);
        if (text.empty()) {
            out += "null";
        } else {
            AppendString(out, text);
        }
    } else if constexpr (detail::IsSharedPtr<T>::value) {
        if (value) {
            Append(out, *value);
        } else {
            out += "null";
        }
    } else if constexpr (detail::IsSequence<T>::value) {
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first) {
                out += ',';
            }
            first = false;
            Append(out, element);
        }
        out += ']';
    } else if constexpr (detail::IsMap<T>::value) {
        using Key = typename T::key_type;
        static_assert(
            std::is_integral_v<Key> || std::is_convertible_v<const Key&, std::string_view>,
            "stored maps need text or integer keys");
        out += '{';
        bool first = true;
        for (const auto& [key, element] : value) {
            if (!first) {
                out += ',';
            }
            first = false;
            if constexpr (std::is_integral_v<Key>) {
                out += '"';
                detail::AppendInteger(out, key);
                out += '"';
            } else {
                AppendString(out, key);
            }
            out += ':';
            Append(out, element);
        }
        out += '}';
    } else if constexpr (detail::Described<T>) {
        constexpr auto description = T::Describe();
        out += '{';
        bool first = true;
        std::apply(
            [&](const auto&... field) {
                (
                    [&] {
                        if (!first) {
                            out += ',';
                        }
                        first = false;
                        AppendString(out, field.name);
                        out += ':';
                        Append(out, value.*(field.member));
                    }(),
                    ...);
            },
            description.fields);
        out += '}';
    } else {
        static_assert(type_of_detail::kAlwaysFalse<T>, "this type has no stored JSON form");
    }
}

// The stored JSON form of `value`.
template <class T>
std::string ToJson(const T& value) {
    std::string out;
    Append(out, value);
    return out;
}

}  // namespace json_writer
