/*
 * Reads scalars by trimming white space, splitting off a sign where numbers allow one, and
 * requiring the rest to be consumed to its last byte. Results are built in locals and reach out
 * only on success, so a refused text leaves the caller's value alone. ReadDecimal yields a sign
 * and a 64-bit magnitude; the narrower range of each integer type is checked by ReadInteger in the
 * header.
 */
#include "data/scalar_text.h"

#include <charconv>
#include <system_error>

namespace scalar_text {
namespace {

// Plain char may be signed, which would make bytes from 0x80 up negative and break the comparisons
// with UTF-8 lead bytes.
unsigned char ByteAt(std::string_view text, std::size_t pos) {
    return static_cast<unsigned char>(text[pos]);
}

// The range from tab to CR is the five codes 9 to 13, so line feed, vertical tab and form feed
// count too.
bool IsAsciiWhiteSpace(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Length of a white-space character that ends just before `end`, or 0.
std::size_t WhiteSpaceBefore(std::string_view text, std::size_t end) {
    if (end >= 1 && IsAsciiWhiteSpace(ByteAt(text, end - 1))) {
        return 1;
    }
    // In UTF-8 a lead byte never occurs inside another character, so looking two and then three
    // bytes back cannot mistake the tail of a longer character for white space.
    if (end >= 2 && WhiteSpaceAt(text, end - 2) == 2) {
        return 2;
    }
    if (end >= 3 && WhiteSpaceAt(text, end - 3) == 3) {
        return 3;
    }
    return 0;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Most cells are bare numbers: those need no trimming.
std::string_view TrimUnlessDigitsAtEnds(std::string_view text) {
    // White space between the digits, as in "1 2", passes here and is refused later because
    // from_chars stops before the end.
    if (!text.empty() && IsDigit(text.front()) && IsDigit(text.back())) {
        return text;
    }
    return Trim(text);
}

template <class T>
Status ReadFloating(std::string_view text, T& out) {
    std::string_view number = TrimUnlessDigitsAtEnds(text);
    bool negative = false;
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    // from_chars takes no sign of its own, so a second sign is refused here.
    if (number.empty() || number.front() == '+' || number.front() == '-') {
        return Status::BadFormat;
    }
    T value{};
    const char* last = number.data() + number.size();
    auto [ptr, ec] = std::from_chars(number.data(), last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        return Status::OutOfRange;
    }
    if (ec != std::errc() || ptr != last) {
        return Status::BadFormat;
    }
    // The sign taken off above is put back here: "-2.5" is read as 2.5 and negated.
    out = negative ? -value : value;
    return Status::Ok;
}

// Changes ASCII letters only and ignores the locale; bytes of multi-byte characters stay as they
// are.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// The first byte selects the possible characters and the following bytes must match exactly. A
// sequence cut off by the end of the text counts as no white space.
std::size_t WhiteSpaceAt(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) {
        return 0;
    }
    const unsigned char c = ByteAt(text, pos);
    if (c < 0x80) {
        return IsAsciiWhiteSpace(c) ? 1 : 0;
    }
    const std::size_t left = text.size() - pos;
    if (c == 0xC2 && left >= 2) {
        const unsigned char c1 = ByteAt(text, pos + 1);
        return c1 == 0x85 || c1 == 0xA0 ? 2 : 0;  // U+0085, U+00A0
    }
    // Guards the two reads below; a lone 0xC2 at the end of the text also leaves here.
    if (left < 3) {
        return 0;
    }
    const unsigned char c1 = ByteAt(text, pos + 1);
    const unsigned char c2 = ByteAt(text, pos + 2);
    if (c == 0xE1) {
        return c1 == 0x9A && c2 == 0x80 ? 3 : 0;  // U+1680
    }
    if (c == 0xE2 && c1 == 0x80) {
        // U+2000..U+200A, U+2028, U+2029, U+202F
        return (c2 >= 0x80 && c2 <= 0x8A) || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF ? 3 : 0;
    }
    if (c == 0xE2 && c1 == 0x81) {
        return c2 == 0x9F ? 3 : 0;  // U+205F
    }
    if (c == 0xE3) {
        return c1 == 0x80 && c2 == 0x80 ? 3 : 0;  // U+3000
    }
    return 0;
}

std::string_view Trim(std::string_view text) {
    // For text that is all white space this removes everything, and the loop below then stops at
    // once on the empty view.
    text.remove_prefix(SkipWhiteSpace(text, 0));
    while (std::size_t length = WhiteSpaceBefore(text, text.size())) {
        text.remove_suffix(length);
    }
    return text;
}

Status ReadDecimal(std::string_view text, DecimalInteger& out) {
    std::string_view number = TrimUnlessDigitsAtEnds(text);
    DecimalInteger result;
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
        // The sign is kept apart from the magnitude, so "-0" gives negative with magnitude 0,
        // which ReadInteger accepts even for unsigned types.
        result.negative = number.front() == '-';
        number.remove_prefix(1);
    }
    // from_chars reads digits only: no sign, no white space, so anything else stops it short.
    if (number.empty() || !IsDigit(number.front())) {
        return Status::BadFormat;
    }
    const char* last = number.data() + number.size();
    auto [ptr, ec] = std::from_chars(number.data(), last, result.magnitude);
    // Range is tested before leftover text, so twenty nines followed by a letter report
    // OutOfRange, while "12a" reports BadFormat.
    if (ec == std::errc::result_out_of_range) {
        return Status::OutOfRange;
    }
    if (ec != std::errc() || ptr != last) {
        return Status::BadFormat;
    }
    out = result;
    return Status::Ok;
}

Status ReadFloat(std::string_view text, float& out) {
    return ReadFloating(text, out);
}
Status ReadFloat(std::string_view text, double& out) {
    return ReadFloating(text, out);
}

Status ReadBool(std::string_view text, bool& out) {
    const std::string_view word = Trim(text);
    if (EqualsIgnoreCase(word, "true")) {
        out = true;
        return Status::Ok;
    }
    if (EqualsIgnoreCase(word, "false")) {
        out = false;
        return Status::Ok;
    }
    return Status::BadFormat;
}

Status ReadChar(std::string_view text, char& out) {
    // Nothing is trimmed, so a single space is a valid character, while a letter that takes two
    // bytes in UTF-8 is refused.
    if (text.size() != 1) {
        return Status::BadFormat;
    }
    out = text.front();
    return Status::Ok;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Equal lengths let one index run over both texts.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace scalar_text
