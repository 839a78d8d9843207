#include "data/direct_cell.h"

#include <charconv>
#include <system_error>

namespace direct_cell {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Nine digits never overflow an int32, so no range check is needed, and anything longer
// (including the rare ten-digit values near the limits) is simply left to the general road.
constexpr int kMaxDigits = 9;

// Reads `-`? digit{1,9} from `pos`, stopping at the first character that is not a digit.
// Returns false when the number is not in that shape; `pos` then means nothing.
bool ReadSmallInteger(const char*& pos, const char* end, std::int32_t& out) {
    const bool negative = pos < end && *pos == '-';
    pos += negative ? 1 : 0;
    const char* const first = pos;
    // Unsigned, so that a run of too many digits wraps harmlessly before it is refused.
    std::uint32_t value = 0;
    while (pos < end && IsDigit(*pos)) {
        value = value * 10 + static_cast<std::uint32_t>(*pos - '0');
        ++pos;
    }
    const auto digits = pos - first;
    if (digits == 0 || digits > kMaxDigits) {
        return false;
    }
    const auto magnitude = static_cast<std::int32_t>(value);
    out = negative ? -magnitude : magnitude;
    return true;
}

// digits, or digits '.' digits, with at most seven digits in all: the usual table float such
// as 0.25 or 12.5. Then the digits as an integer (below 2^24) and the power of ten (at most
// 10^6) are both exact floats, and one IEEE division of two exact values is correctly
// rounded, so the quotient is the very float std::from_chars gives for the text.
bool ReadShortDecimal(std::string_view number, float& out) {
    constexpr int kMaxSignificant = 7;
    constexpr float kPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
    std::int32_t digits = 0;
    int count = 0;
    int fractionDigits = -1;  // -1 until the point is seen
    for (const char c : number) {
        if (IsDigit(c)) {
            if (++count > kMaxSignificant) {
                return false;
            }
            digits = digits * 10 + (c - '0');
            fractionDigits += fractionDigits >= 0 ? 1 : 0;
        } else if (c == '.' && fractionDigits < 0) {
            fractionDigits = 0;
        } else {
            return false;
        }
    }
    out = static_cast<float>(digits) / kPowersOfTen[fractionDigits < 0 ? 0 : fractionDigits];
    return true;
}

}  // namespace

bool ReadInt32(std::string_view cell, std::int32_t& out) {
    const char* pos = cell.data();
    const char* const end = pos + cell.size();
    std::int32_t value = 0;
    if (!ReadSmallInteger(pos, end, value) || pos != end) {
        return false;
    }
    out = value;
    return true;
}

bool ReadFloat(std::string_view cell, float& out) {
    // Digits at both ends is the case the general reader takes without trimming; a leading `-`
    // it strips itself and applies after reading, which negating here matches exactly.
    const bool negative = !cell.empty() && cell.front() == '-';
    const std::string_view number = cell.substr(negative ? 1 : 0);
    if (number.empty() || !IsDigit(number.front()) || !IsDigit(number.back())) {
        return false;
    }
    float value = 0.0f;
    if (!ReadShortDecimal(number, value)) {
        const char* const last = number.data() + number.size();
        const auto [ptr, ec] =
            std::from_chars(number.data(), last, value, std::chars_format::general);
        if (ec != std::errc() || ptr != last) {
            return false;
        }
    }
    out = negative ? -value : value;
    return true;
}

bool ReadInt32List(std::string_view cell, std::vector<std::int32_t>& out) {
    // Collected on the stack first: a cell that turns out not to fit must leave `out` as it was.
    std::int32_t values[kMaxListElements];
    std::size_t count = 0;
    const char* pos = cell.data();
    const char* const end = pos + cell.size();
    while (pos < end) {
        if (count == kMaxListElements || !ReadSmallInteger(pos, end, values[count])) {
            return false;
        }
        ++count;
        if (pos == end) {
            break;
        }
        if (*pos != ',') {
            return false;
        }
        ++pos;  // a `,` at the very end is a trailing separator and ends the loop
    }
    if (count == 0) {
        return false;
    }
    out.assign(values, values + count);
    return true;
}

}  // namespace direct_cell
