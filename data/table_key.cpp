/*
 * Turns a key into the two forms lookups need: a 32-bit integer and a hash. Both visit the stored
 * variant and choose a branch by the held type at compile time, leaving the key unchanged. A
 * number outside the 32-bit range yields nothing instead of a wrapped or clamped value.
 */
#include "data/table_key.h"

#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "data/scalar_text.h"

namespace {

template <class T>
std::optional<std::int32_t> IntegerToInt32(T value) {
    // Compares by mathematical value whatever the signedness, so an unsigned 4294967295 is refused
    // instead of turning into -1.
    if (std::in_range<std::int32_t>(value)) {
        return static_cast<std::int32_t>(value);
    }
    return std::nullopt;
}

// Nearest integer, halves to the even neighbour, whatever the floating-point environment.
std::optional<std::int32_t> RoundToInt32(double value) {
    // NaN has to stop here: both range comparisons below are false for it, so it would reach the
    // cast.
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    double rounded = std::floor(value);
    const double fraction = value - rounded;
    // 2.5 floors to 2, which is even, and stays; 3.5 floors to 3 and becomes 4; -2.5 floors to -3
    // and becomes -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0)) {
        rounded += 1.0;
    }
    // Checked after rounding, since 2147483647.5 rounds up to 2147483648, and casting an
    // unrepresentable double is undefined.
    if (rounded < std::numeric_limits<std::int32_t>::min() ||
        rounded > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(rounded);
}

}  // namespace

std::optional<std::int32_t> TableKey::ToInt32() const {
    return std::visit(
        [](const auto& value) -> std::optional<std::int32_t> {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return std::nullopt;
            } else if constexpr (std::is_same_v<T, bool>) {
                return value ? 1 : 0;
            } else if constexpr (std::is_same_v<T, char>) {
                // Through unsigned char, so a byte above 127 gives 128 to 255, never a negative
                // number.
                return static_cast<unsigned char>(value);
            } else if constexpr (std::is_integral_v<T>) {
                return IntegerToInt32(value);
            } else if constexpr (std::is_floating_point_v<T>) {
                return RoundToInt32(value);
            } else if constexpr (std::is_same_v<T, std::string>) {
                std::int32_t number = 0;
                if (scalar_text::ReadInteger(value, number) == scalar_text::Status::Ok) {
                    return number;
                }
                return std::nullopt;
            } else {
                return IntegerToInt32(value.value);
            }
        },
        value_);
}

std::size_t TableKey::Hash() const {
    const std::size_t valueHash = std::visit(
        [](const auto& value) -> std::size_t {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return 0;
            } else if constexpr (std::is_same_v<T, EnumValue>) {
                // Hashes the type's address, matching equality, which also compares the type
                // pointers.
                return std::hash<const void*>()(value.type) ^
                       std::hash<std::int64_t>()(value.value);
            } else {
                return std::hash<T>()(value);
            }
        },
        value_);
    // Mix in the type so that equal numbers of different types rarely share a bucket.
    return valueHash * 31 + value_.index();
}
