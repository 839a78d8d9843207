/*
 * Turns raw resource bytes into UTF-8. Detect chooses the encoding from the leading mark, and
 * Decode strips the mark and sends the rest either to the hand-written UTF-8 checker or to iconv.
 * The UTF-8 path copies the longest valid run, replaces one bad byte and repeats; the iconv path
 * does the same with its own error reports. The string overload of DecodeResourceText avoids a
 * conversion when the bytes are already valid. No state is shared between calls.
 */
#include "resources/text_decoding.h"

#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "engine/log.h"

namespace text_decoding {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The size is compared first, so input shorter than the mark is never read past its end.
bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> mark) {
    return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

// Needs `left` of at least 1, as it reads the lead byte at once. Only the second byte has a range
// that depends on the lead: E0 and F0 raise the minimum to exclude overlong forms, ED lowers the
// maximum to exclude surrogates, F4 lowers it to stop at U+10FFFF. ED A0 80, which would be
// U+D800, gives 0 because A0 exceeds 9F. Leads C0 and C1 could only start overlong forms and fall
// to the final branch.
std::size_t SequenceLength(const std::uint8_t* s, std::size_t left) {
    const std::uint8_t c = s[0];
    if (c < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length test comes first and short-circuits, so a cut-off sequence is rejected before its
    // missing bytes are read.
    if (left < length || s[1] < low || s[1] > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (s[i] < 0x80 || s[i] > 0xBF) {
            return 0;
        }
    }
    return length;
}

bool AllAscii(const std::uint8_t* s, std::size_t count) {
    std::size_t at = 0;
    for (; at + 8 <= count; at += 8) {
        std::uint64_t word;
        // memcpy reads the word without requiring `s` to be aligned.
        std::memcpy(&word, s + at, 8);
        if (word & 0x8080808080808080ull) {
            return false;
        }
    }
    for (; at < count; ++at) {
        if (s[at] >= 0x80) {
            return false;
        }
    }
    return true;
}

// Length of the valid UTF-8 at the start of `bytes`. ASCII is skipped a word at a time (up to
// the first byte with its high bit set) and three-byte sequences (Chinese) are checked inline:
// table texts are mostly these two.
std::size_t ValidUtf8Prefix(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* s = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t at = 0;
    while (at < n) {
        if (at + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, s + at, 8);
            const std::uint64_t high = word & 0x8080808080808080ull;
            if (high == 0) {
                at += 8;
                continue;
            }
            // Little-endian: the lowest set bit belongs to the first such byte.
            if constexpr (std::endian::native == std::endian::little) {
                // If the first non-ASCII byte is at offset 3, the lowest set bit is 31, and 31 / 8
                // = 3 moves straight to it. On big-endian machines this step is skipped and the
                // byte test below advances one ASCII byte at a time.
                at += static_cast<std::size_t>(std::countr_zero(high)) / 8;
            }
        }
        const std::uint8_t c = s[at];
        if (c < 0x80) {
            ++at;
            continue;
        }
        // Leads E1 to EC accept any two continuation bytes, so masking the top two bits is enough.
        // E0 and ED have narrower ranges and go to SequenceLength, as does a sequence too close to
        // the end.
        if (c >= 0xE1 && c <= 0xEC && at + 2 < n) {
            if ((s[at + 1] & 0xC0) != 0x80 || (s[at + 2] & 0xC0) != 0x80) {
                return at;
            }
            at += 3;
            continue;
        }
        const std::size_t length = SequenceLength(s + at, n - at);
        if (length == 0) {
            return at;
        }
        at += length;
    }
    return at;
}

// `bytes` as UTF-8 with every invalid byte replaced; the first `valid` bytes are known good.
std::string DecodeUtf8(std::span<const std::uint8_t> bytes, std::size_t valid) {
    // The byte at `valid` is always the offending one, so each round drops exactly that byte and
    // checks again right behind it. For 41 FF 42 the result is A, U+FFFD, B; a text cut off after
    // E4 B8 ends in two replacements, one per byte.
    std::string out(reinterpret_cast<const char*>(bytes.data()), valid);
    while (valid < bytes.size()) {
        out.append(kReplacement);
        bytes = bytes.subspan(valid + 1);
        valid = ValidUtf8Prefix(bytes);
        out.append(reinterpret_cast<const char*>(bytes.data()), valid);
    }
    return out;
}

std::string DecodeUtf8(std::span<const std::uint8_t> bytes) {
    return DecodeUtf8(bytes, ValidUtf8Prefix(bytes));
}

// Converts with iconv; an invalid or cut-off sequence becomes U+FFFD and decoding resumes
// `unit` bytes later.
std::string DecodeIconv(std::span<const std::uint8_t> bytes, const char* from, std::size_t unit) {
    const iconv_t converter = iconv_open("UTF-8", from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        engine::log::Error(engine::Format(
            "Text decoding: the {0} converter is not available on this system; the text is "
            "read as empty",
            from));
        return {};
    }
    std::string out;
    // A two-byte GBK or UTF-16 character takes at most three UTF-8 bytes, so this guess normally
    // suffices: 100 bytes get 216. Denser cases are caught by E2BIG below.
    out.resize(bytes.size() * 2 + 16);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
    std::size_t inLeft = bytes.size();
    std::size_t written = 0;
    while (inLeft > 0) {
        // Recomputed every round, because a resize may have moved the buffer.
        char* dest = out.data() + written;
        std::size_t destLeft = out.size() - written;
        const std::size_t result = iconv(converter, &in, &inLeft, &dest, &destLeft);
        // Updated on failure too: iconv has already converted everything before the point where it
        // stopped and advanced `in` to it.
        written = out.size() - destLeft;
        if (result != static_cast<std::size_t>(-1)) {
            break;
        }
        if (errno == E2BIG) {
            // Nothing is skipped here; the next round continues at the same input position with a
            // larger buffer.
            out.resize(out.size() * 2);
        } else if (errno == EILSEQ || errno == EINVAL) {
            // A unit of 2 keeps UTF-16 aligned on its code units, and the minimum handles an odd
            // last byte, where only 1 is left.
            const std::size_t skip = std::min(unit, inLeft);
            in += skip;
            inLeft -= skip;
            // iconv may have filled the buffer completely, so room for the three replacement bytes
            // is ensured before they are written in place.
            out.resize(std::max(out.size(), written + kReplacement.size() + 16));
            out.replace(written, kReplacement.size(), kReplacement);
            written += kReplacement.size();
            iconv(converter, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        } else {
            break;
        }
    }
    out.resize(written);
    iconv_close(converter);
    return out;
}

}  // namespace

TextEncoding Detect(std::span<const std::uint8_t> bytes) {
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) {
        return TextEncoding::UTF8;
    }
    if (StartsWith(bytes, {0xFF, 0xFE})) {
        return TextEncoding::UTF16LE;
    }
    return TextEncoding::GBK;
}

std::string DecodeResourceText(std::span<const std::uint8_t> bytes) {
    return Decode(bytes, Detect(bytes));
}

// Takes the string by value so that its buffer can be returned as the result when no conversion is
// needed.
std::string DecodeResourceText(std::string bytes) {
    const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             bytes.size());
    const TextEncoding encoding = Detect(view);
    if (encoding == TextEncoding::UTF8) {
        const std::span<const std::uint8_t> text = view.subspan(3);
        const std::size_t valid = ValidUtf8Prefix(text);
        if (valid < text.size()) {
            return DecodeUtf8(text, valid);
        }
        // `view` and `text` still describe the old layout after this shift and must not be used
        // any more.
        bytes.erase(0, 3);
        return bytes;
    }
    // ASCII bytes mean the same in GBK and UTF-8, so such text needs no converter.
    if (encoding == TextEncoding::GBK && AllAscii(view.data(), view.size())) {
        return bytes;
    }
    return Decode(view, encoding);
}

std::string Decode(std::span<const std::uint8_t> bytes, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::UTF8:
            return DecodeUtf8(StartsWith(bytes, {0xEF, 0xBB, 0xBF}) ? bytes.subspan(3) : bytes);
        case TextEncoding::UTF16LE:
            return DecodeIconv(StartsWith(bytes, {0xFF, 0xFE}) ? bytes.subspan(2) : bytes,
                               "UTF-16LE", 2);
        case TextEncoding::GBK:
            if (AllAscii(bytes.data(), bytes.size())) {
                return std::string(bytes.begin(), bytes.end());
            }
            // A byte the code page does not know is skipped alone: a lead byte whose trail
            // byte is wrong must not swallow an ASCII character after it.
            return DecodeIconv(bytes, "CP936", 1);
    }
    return {};
}

std::size_t Utf8SequenceLength(const std::uint8_t* s, std::size_t left) {
    // SequenceLength reads its first byte unconditionally, so an empty rest is answered here.
    return left == 0 ? 0 : SequenceLength(s, left);
}

}  // namespace text_decoding
