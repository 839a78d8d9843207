// The shapes the direct cell readers take (data/direct_cell.h), written once for both of their
// forms: a whole cell, whose end is known, and a cell of a row, which ends at its tab or CR LF.
// Kept in a header so that the table loader's per-cell calls of the row forms are inlined;
// nothing but data/direct_cell.h and its source include it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace direct_cell {

inline bool AtCellEnd(const char* pos);
inline constexpr std::size_t kMaxListElements = 32;

namespace detail {

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Nine digits never overflow an int32, so no range check is needed, and anything longer
// (including the rare ten-digit values near the limits) is simply left to the general road.
inline constexpr int kMaxDigits = 9;

// Where the cell being read ends. A whole cell ends at a known position; a cell of a row at the
// next tab or CR LF, which the row is known to hold, so reading on to it is always in bounds.
struct WholeCell {
    const char* end;
    bool Before(const char* pos) const { return pos < end; }
    bool AtEnd(const char* pos) const { return pos == end; }
};
struct CellOfRow {
    bool Before(const char*) const { return true; }
    bool AtEnd(const char* pos) const { return AtCellEnd(pos); }
};

// Reads the run of decimal digits at `pos` and moves past it; returns how many there were.
// `value` is their number, wrapping harmlessly when there are too many to be used.
template <class Bound>
std::size_t ReadDigits(const char*& pos, Bound bound, std::uint32_t& value) {
    const char* const first = pos;
    value = 0;
    while (bound.Before(pos) && IsDigit(*pos)) {
        value = value * 10 + static_cast<std::uint32_t>(*pos - '0');
        ++pos;
    }
    return static_cast<std::size_t>(pos - first);
}

// Reads `-`? digit{1,9} from `pos`, stopping at the first character that is not a digit.
// Returns false when the number is not in that shape; `pos` then means nothing.
template <class Bound>
bool ReadSmallInteger(const char*& pos, Bound bound, std::int32_t& out) {
    const bool negative = bound.Before(pos) && *pos == '-';
    pos += negative ? 1 : 0;
    std::uint32_t value = 0;
    const std::size_t digits = ReadDigits(pos, bound, value);
    if (digits == 0 || digits > kMaxDigits) {
        return false;
    }
    const auto magnitude = static_cast<std::int32_t>(value);
    out = negative ? -magnitude : magnitude;
    return true;
}

template <class Bound>
const char* ReadInt32At(const char* pos, Bound bound, std::int32_t& out) {
    std::int32_t value = 0;
    if (!ReadSmallInteger(pos, bound, value) || !bound.AtEnd(pos)) {
        return nullptr;
    }
    out = value;
    return pos;
}

template <class Bound>
const char* ReadInt32ListAt(const char* pos, Bound bound, std::vector<std::int32_t>& out) {
    // Collected on the stack first: a cell that turns out not to fit must leave `out` as it was.
    std::int32_t values[kMaxListElements];
    std::size_t count = 0;
    while (!bound.AtEnd(pos)) {
        if (count == kMaxListElements || !ReadSmallInteger(pos, bound, values[count])) {
            return nullptr;
        }
        ++count;
        if (bound.AtEnd(pos)) {
            break;
        }
        if (*pos != ',') {
            return nullptr;
        }
        ++pos;  // a `,` at the very end is a trailing separator and ends the loop
    }
    if (count == 0) {
        return nullptr;
    }
    // Element by element rather than assign(): for a few ints a library copy costs more.
    out.clear();
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(values[i]);
    }
    return pos;
}

// digits, or digits '.' digits, with at most seven digits in all: the usual table float such
// as 0.25 or 12.5. Then the digits as an integer (below 2^24) and the power of ten (at most
// 10^6) are both exact floats, and one IEEE division of two exact values is correctly
// rounded, so the quotient is the very float std::from_chars gives for the text.
inline constexpr std::size_t kMaxSignificant = 7;
inline constexpr std::uint32_t kIntegerPowersOfTen[] = {1,     10,     100,     1000,
                                                        10000, 100000, 1000000, 10000000};

inline float ShortDecimal(std::uint32_t digits, std::size_t fractionDigits) {
    static constexpr float kPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
    return static_cast<float>(digits) / kPowersOfTen[fractionDigits];
}

// The cell `-`? digits (`.` digits)? at `pos` with at most seven digits, digits on both sides
// of any point, ending where `bound` says: the float it is, as ShortDecimal makes it, and where
// it ends; null for any other cell.
template <class Bound>
const char* ReadShortDecimalAt(const char* pos, Bound bound, float& out) {
    const bool negative = bound.Before(pos) && *pos == '-';
    pos += negative ? 1 : 0;
    std::uint32_t whole = 0;
    const std::size_t wholeDigits = ReadDigits(pos, bound, whole);
    if (wholeDigits == 0 || wholeDigits > kMaxSignificant) {
        return nullptr;
    }
    std::uint32_t fraction = 0;
    std::size_t fractionDigits = 0;
    if (bound.Before(pos) && *pos == '.') {
        ++pos;
        fractionDigits = ReadDigits(pos, bound, fraction);
        if (fractionDigits == 0 || wholeDigits + fractionDigits > kMaxSignificant) {
            return nullptr;
        }
    }
    if (!bound.AtEnd(pos)) {
        return nullptr;
    }
    const float value =
        ShortDecimal(whole * kIntegerPowersOfTen[fractionDigits] + fraction, fractionDigits);
    out = negative ? -value : value;
    return pos;
}

}  // namespace detail
}  // namespace direct_cell
