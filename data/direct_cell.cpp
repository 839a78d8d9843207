#include "data/direct_cell.h"

#include <charconv>
#include <system_error>

namespace direct_cell {
namespace {

using detail::IsDigit;
using detail::ReadInt32At;
using detail::ReadInt32ListAt;
using detail::ReadShortDecimalAt;
using detail::WholeCell;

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

bool ReadFloat(std::string_view cell, float& out) {
    return ReadFloatCell(cell, out);
}

const char* ReadLongerFloatInRow(const char* pos, float& out) {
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

}  // namespace direct_cell
