/*
 * Turns UTF-8 text into a quoted, ASCII-only JSON string. AppendString takes one character at a
 * time from DecodeOne and writes it as itself, as a short escape or through AppendEscape.
 */
#include "util/json_writer.h"

namespace json_writer {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendEscape(std::string& out, unsigned code) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\u";
    out += kHex[(code >> 12) & 0xF];
    out += kHex[(code >> 8) & 0xF];
    out += kHex[(code >> 4) & 0xF];
    out += kHex[code & 0xF];
}

// Decodes one UTF-8 character at `text[i]`, advancing `i` past it. Overlong forms, surrogates
// and values beyond U+10FFFF are not characters: each such start byte gives U+FFFD and is
// skipped alone, so the bytes after it are read afresh.
char32_t DecodeOne(std::string_view text, std::size_t& i) {
    // Needs i < text.size(), as the lead byte is read unchecked. Every path advances `i` by at
    // least 1, which is what ends the loop in AppendString.
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned lead = byte(i);
    int length = 0;
    char32_t code = 0;
    // The smallest code that needs this length; C0 80 decodes to 0, below 0x80, and is refused as
    // overlong.
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        minimum = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    // A sequence cut off by the end of the text loses only its lead byte here; the bytes left are
    // decoded on their own.
    if (i + static_cast<std::size_t>(length) > text.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned next = byte(i + static_cast<std::size_t>(k));
        // In E2 82 41 the third byte is no continuation, so E2 and then 82 each give U+FFFD and 41
        // is kept as "A".
        if ((next & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        code = (code << 6) | (next & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += static_cast<std::size_t>(length);
    return code;
}

}  // namespace

void AppendString(std::string& out, std::string_view text) {
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t code = DecodeOne(text, i);
        switch (code) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (code >= 32 && code <= 126) {
                    out += static_cast<char>(code);
                } else if (code <= 0xFFFF) {
                    AppendEscape(out, static_cast<unsigned>(code));
                } else {
                    // Splits the 20-bit offset into two halves of 10 bits: U+1F600 has offset
                    // F600, giving D800 + 3D = D83D and DC00 + 200 = DE00.
                    const unsigned offset = static_cast<unsigned>(code) - 0x10000;
                    AppendEscape(out, 0xD800 + (offset >> 10));
                    AppendEscape(out, 0xDC00 + (offset & 0x3FF));
                }
                break;
        }
    }
    out += '"';
}

}  // namespace json_writer
