// TableKey: the key of a table row, a value of any scalar type, text or enum, compared by type
// and value: the 32-bit integer 5, the 64-bit integer 5 and the text "5" are three different
// keys. The game's tables are all keyed by a 32-bit integer Id; the other types exist because
// the loader reads whatever field the key column names.
//
// An empty key (the default) stands for "no key": tables ignore writes under it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>

struct ValueType;

class TableKey {
public:
    // An enum member as a key: equal only to the same member of the same enum type.
    struct EnumValue {
        const ValueType* type = nullptr;
        std::int64_t value = 0;
        bool operator==(const EnumValue&) const = default;
    };

    using Value = std::variant<std::monostate, bool, char, std::int8_t, std::int16_t, std::int32_t,
                               std::int64_t, std::uint8_t, std::uint16_t, std::uint32_t,
                               std::uint64_t, float, double, std::string, EnumValue>;

    TableKey() = default;
    // Any arithmetic value; integers land on the fixed-width type of their size and sign, so
    // `long long` and `std::int64_t` make the same key.
    template <class T>
    requires std::is_arithmetic_v<T> TableKey(T value) : value_(FromArithmetic(value)) {}
    TableKey(std::string text) : value_(std::move(text)) {}
    TableKey(std::string_view text) : value_(std::string(text)) {}
    TableKey(const char* text) : value_(std::string(text)) {}
    static TableKey Enum(const ValueType& type, std::int64_t value) {
        TableKey key;
        key.value_ = EnumValue{&type, value};
        return key;
    }

    bool empty() const { return std::holds_alternative<std::monostate>(value_); }
    const Value& value() const { return value_; }

    // The key as a 32-bit integer for the floor lookup: integers and enums when they fit, text
    // read as a decimal integer, fractional numbers rounded to the nearest integer with halves
    // going to the even neighbour. Nothing for an empty key or one that does not convert.
    std::optional<std::int32_t> ToInt32() const;

    std::size_t Hash() const;
    bool operator==(const TableKey&) const = default;

private:
    template <class T>
    static Value FromArithmetic(T value) {
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, char> ||
                      std::is_same_v<T, float> || std::is_same_v<T, double>) {
            return value;
        } else if constexpr (std::is_floating_point_v<T>) {
            return static_cast<double>(value);
        } else {
            return static_cast<FixedWidth<sizeof(T), std::is_signed_v<T>>>(value);
        }
    }

    // The fixed-width integer type of a size and signedness.
    template <std::size_t Size, bool Signed>
    using FixedWidth = std::tuple_element_t<
        Size == 1   ? 0
        : Size == 2 ? 1
        : Size == 4 ? 2
                    : 3,
        std::conditional_t<Signed,
                           std::tuple<std::int8_t, std::int16_t, std::int32_t, std::int64_t>,
                           std::tuple<std::uint8_t, std::uint16_t, std::uint32_t, std::uint64_t>>>;

    Value value_;
};

struct TableKeyHash {
    std::size_t operator()(const TableKey& key) const { return key.Hash(); }
};
