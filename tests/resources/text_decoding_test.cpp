// Decoding of resource texts: the byte-order mark picks the encoding and is dropped, anything
// else is GBK, and bad bytes become U+FFFD without swallowing their neighbours.
#include "resources/text_decoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Decodes through both entry points (bytes seen through a span, and bytes held in a string that
// may be decoded in place), which must agree.
std::string Decode(const std::string& bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::string viewed = text_decoding::DecodeResourceText({data, bytes.size()});
    EXPECT_EQ(text_decoding::DecodeResourceText(std::string(bytes)), viewed);
    return viewed;
}

TEST(TextDecoding, TheMarkPicksTheEncodingAndIsDropped) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"UTF-8 with mark", "\xEF\xBB\xBFId\t名字\r\n", "Id\t名字\r\n"},
        {"mark only", "\xEF\xBB\xBF", ""},
        {"UTF-16 LE", std::string("\xFF\xFEH\0i\0\x60\x4F", 8), "Hi你"},
        {"UTF-16 LE pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},
        {"GBK", "\xC4\xE3\xBA\xC3, 1", "你好, 1"},
        {"GBK euro of code page 936", "\x80", "€"},
        {"ASCII without mark", "Id\tName", "Id\tName"},
        {"UTF-8 without mark reads as GBK", "\xC3\xA9", "茅"},
        {"two bytes of a mark are GBK", "\xEF\xBB", "锘"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(c.bytes), c.text) << c.what;
    }
}

TEST(TextDecoding, BadBytesBecomeReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"UTF-8 stray byte",
         "\xEF\xBB\xBF"
         "a\xFF"
         "b",
         "a" + r + "b"},
        {"UTF-8 cut sequence",
         "\xEF\xBB\xBF"
         "a\xE4\xBD",
         "a" + r + r},
        {"UTF-8 overlong", "\xEF\xBB\xBF\xC0\xAF", r + r},
        {"UTF-8 surrogate", "\xEF\xBB\xBF\xED\xA0\x80", r + r + r},
        {"UTF-16 odd last byte",
         std::string("\xFF\xFE"
                     "A\0B",
                     5),
         "A" + r},
        {"UTF-16 lone surrogate",
         std::string("\xFF\xFE\x00\xD8"
                     "A\0",
                     6),
         r + "A"},
        {"GBK unknown byte",
         "a\xFF"
         "b",
         "a" + r + "b"},
        {"GBK lead byte before a line end", "\xC4\nX", r + "\nX"},
        {"GBK cut at the end", "ok\xC4", "ok" + r},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(c.bytes), c.text) << c.what;
    }
}

}  // namespace
