#include "data/direct_cell.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <system_error>

namespace direct_cell {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Nine digits never overflow an int32, so no range check is needed, and anything longer
// (including the rare ten-digit values near the limits) is simply left to the general road.
constexpr int kMaxDigits = 9;

// Where the cell being read ends. A whole cell ends at a known position; a cell of a row at the
// next tab or CR LF, which the row is known to hold, so reading on to it is always in bounds
// there. Either may read whole words where eight bytes are in bounds.
struct WholeCell {
    const char* end;
    bool Before(const char* pos) const { return pos < end; }
    bool AtEnd(const char* pos) const { return pos == end; }
    bool WordAt(const char* pos) const { return end - pos >= 8; }
};
struct CellOfRow {
    const char* limit;
    bool Before(const char*) const { return true; }
    bool AtEnd(const char* pos) const { return AtCellEnd(pos); }
    bool WordAt(const char* pos) const { return limit - pos >= 8; }
};

// The run of decimal digits at `pos`, from the eight bytes there: how many digits (8 when the
// run may go on past them) and, when fewer, their value, worked out without a branch per digit
// (the usual cell's digits are then read with no mispredicted loop exit).
struct DigitWord {
    std::size_t length;
    std::uint32_t value;
};
DigitWord ReadDigitWord(const char* pos) {
    std::uint64_t word;
    std::memcpy(&word, pos, sizeof word);
    // Each byte minus '0': a digit's value, or (for a byte below '0', whose borrow only spoils
    // the bytes after it) at least 0x80. A byte whose high bit is set here, or becomes set on
    // adding 0x76, is no digit; the lowest such byte ends the run.
    const std::uint64_t values = word - 0x3030303030303030ull;
    const std::uint64_t nonDigits =
        (values | (values + 0x7676767676767676ull)) & 0x8080808080808080ull;
    if (nonDigits == 0) {
        return {8, 0};
    }
    const auto length = static_cast<std::size_t>(std::countr_zero(nonDigits)) >> 3;
    if (length == 0) {
        return {0, 0};
    }
    // The run's digits moved to the top bytes, below them zero digits, and the eight digits
    // combined pairwise: tens, then hundreds and ten thousands, in three multiplications.
    std::uint64_t digits = values << (64 - 8 * length);
    digits = digits * 10 + (digits >> 8);
    digits = (((digits & 0x000000FF000000FFull) * 0x000F424000000064ull) +
              (((digits >> 16) & 0x000000FF000000FFull) * 0x0000271000000001ull)) >>
             32;
    return {length, static_cast<std::uint32_t>(digits)};
}

// Reads the run of decimal digits at `pos` and moves past it; returns how many there were.
// `value` is their number, wrapping harmlessly when there are too many to be used.
template <class Bound>
std::size_t ReadDigits(const char*& pos, Bound bound, std::uint32_t& value) {
    if constexpr (std::endian::native == std::endian::little) {
        if (false && bound.WordAt(pos)) {
            const DigitWord run = ReadDigitWord(pos);
            if (run.length < 8) {
                pos += run.length;
                value = run.value;
                return run.length;
            }
        }
    }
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
    out.assign(values, values + count);
    return pos;
}

// digits, or digits '.' digits, with at most seven digits in all: the usual table float such
// as 0.25 or 12.5. Then the digits as an integer (below 2^24) and the power of ten (at most
// 10^6) are both exact floats, and one IEEE division of two exact values is correctly
// rounded, so the quotient is the very float std::from_chars gives for the text.
constexpr std::size_t kMaxSignificant = 7;
constexpr std::uint32_t kIntegerPowersOfTen[] = {1,     10,     100,     1000,
                                                 10000, 100000, 1000000, 10000000};

float ShortDecimal(std::uint32_t digits, std::size_t fractionDigits) {
    constexpr float kPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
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

bool ReadFloatCell(std::string_view cell, float& out) {
    // Digits at both ends is the case the general reader takes without trimming; a leading `-`
    // it strips itself and applies after reading, which negating here matches exactly.
    const bool negative = !cell.empty() && cell.front() == '-';
    const std::string_view number = cell.substr(negative ? 1 : 0);
    if (number.empty() || !IsDigit(number.front()) || !IsDigit(number.back())) {
        return false;
    }
    const char* const last = number.data() + number.size();
    float value = 0.0f;
    if (ReadShortDecimalAt(number.data(), WholeCell{last}, value)) {
        out = negative ? -value : value;
        return true;
    }
    const auto [ptr, ec] = std::from_chars(number.data(), last, value, std::chars_format::general);
    if (ec != std::errc() || ptr != last) {
        return false;
    }
    out = negative ? -value : value;
    return true;
}

// The characters a cell that ReadFloat takes can hold: digits and `.`, a leading `-`, and an
// exponent such as e+5.
bool MayBeInFloat(char c) {
    return IsDigit(c) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
}

}  // namespace

bool ReadInt32(std::string_view cell, std::int32_t& out) {
    return ReadInt32At(cell.data(), WholeCell{cell.data() + cell.size()}, out) != nullptr;
}

const char* ReadInt32InRow(const char* pos, const char* limit, std::int32_t& out) {
    return ReadInt32At(pos, CellOfRow{limit}, out);
}

bool ReadFloat(std::string_view cell, float& out) {
    return ReadFloatCell(cell, out);
}

const char* ReadFloatInRow(const char* pos, const char* limit, float& out) {
    // The usual cell in one pass; it is the very cells ReadFloat reads as a short decimal.
    if (const char* end = ReadShortDecimalAt(pos, CellOfRow{limit}, out)) {
        return end;
    }
    // Any other cell: its end, unless a character shows first that no cell ReadFloat takes can
    // hold, and then ReadFloat itself.
    const char* end = pos;
    while (MayBeInFloat(*end)) {
        ++end;
    }
    if (!AtCellEnd(end) || !ReadFloatCell(std::string_view(pos, end - pos), out)) {
        return nullptr;
    }
    return end;
}

bool ReadInt32List(std::string_view cell, std::vector<std::int32_t>& out) {
    return ReadInt32ListAt(cell.data(), WholeCell{cell.data() + cell.size()}, out) != nullptr;
}

const char* ReadInt32ListInRow(const char* pos, const char* limit, std::vector<std::int32_t>& out) {
    return ReadInt32ListAt(pos, CellOfRow{limit}, out);
}

}  // namespace direct_cell
