// Scalar text: the white space rules and the readers of numbers, booleans and characters that
// every text of the tables goes through.
//
// White space is Unicode white space (space, tab, line breaks, no-break space, the wide spaces)
// in UTF-8. Integers are an optional sign and decimal digits; floating values use '.' and may
// carry an exponent; booleans are true or false in any letter case; each may have white space
// around it. A character is text of exactly one byte. The readers never log: they say why a
// text was refused and the caller decides what to report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace scalar_text {

// Length in bytes of the white-space character at `pos`, or 0 when there is none there.
std::size_t WhiteSpaceAt(std::string_view text, std::size_t pos);

// The first position at or after `pos` that does not hold white space (text.size() at the end).
// Inline with a fast path for printable ASCII, since the parser asks at every value.
inline std::size_t SkipWhiteSpace(std::string_view text, std::size_t pos) {
    while (pos < text.size()) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c > ' ' && c < 0x80) {
            return pos;
        }
        const std::size_t length = WhiteSpaceAt(text, pos);
        if (length == 0) {
            return pos;
        }
        pos += length;
    }
    return text.size();
}
std::string_view Trim(std::string_view text);

enum class Status { Ok, BadFormat, OutOfRange };

// A signed magnitude read from decimal text: what every integer type is read from.
struct DecimalInteger {
    bool negative = false;
    std::uint64_t magnitude = 0;
};
Status ReadDecimal(std::string_view text, DecimalInteger& out);

template <class T>
requires std::is_integral_v<T> Status ReadInteger(std::string_view text, T& out) {
    DecimalInteger number;
    if (Status status = ReadDecimal(text, number); status != Status::Ok) {
        return status;
    }
    using Unsigned = std::make_unsigned_t<T>;
    if constexpr (std::is_signed_v<T>) {
        const auto limit = static_cast<std::uint64_t>(static_cast<Unsigned>(-1) / 2);
        if (number.negative) {
            if (number.magnitude > limit + 1)
                return Status::OutOfRange;
            // Negate in the unsigned domain so the most negative value does not overflow.
            out =
                static_cast<T>(static_cast<Unsigned>(0 - static_cast<Unsigned>(number.magnitude)));
        } else {
            if (number.magnitude > limit)
                return Status::OutOfRange;
            out = static_cast<T>(number.magnitude);
        }
    } else {
        if (number.negative) {
            if (number.magnitude != 0)
                return Status::OutOfRange;
            out = 0;
        } else {
            if (number.magnitude > static_cast<Unsigned>(-1))
                return Status::OutOfRange;
            out = static_cast<T>(number.magnitude);
        }
    }
    return Status::Ok;
}

Status ReadFloat(std::string_view text, float& out);
Status ReadFloat(std::string_view text, double& out);
Status ReadBool(std::string_view text, bool& out);
Status ReadChar(std::string_view text, char& out);

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace scalar_text
