/*
 * Collects the characters held in the string and character literals of C++ sources. Run looks at
 * the current character and hands over to one reader per kind of token; the readers share the
 * index i_ and leave it just past what they read. The literal readers gather a whole literal and
 * pass it to Take, which decodes it and adds to one set. CodeCharacters does this for each source
 * file under the given folders and merges the sets.
 */
#include "code_texts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "engine/ui_text.h"
#include "pack_error.h"
#include "shown_texts.h"
#include "zip_writer.h"

namespace packer {
namespace fs = std::filesystem;

namespace {

// Compared exactly, dot and case included, so a file ending in ".CPP" is passed over.
constexpr std::array<std::string_view, 5> kSourceExtensions = {".cpp", ".cc", ".h", ".hpp", ".inl"};

// The cast matters: bytes of UTF-8 text are negative where char is signed, and isalnum is
// undefined for such values.
bool IsIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool IsHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Only meaningful after IsHex said yes: 'B' becomes 'b' - 'a' + 10 = 11.
unsigned HexValue(char c) {
    return std::isdigit(static_cast<unsigned char>(c))
               ? static_cast<unsigned>(c - '0')
               : static_cast<unsigned>(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
}

// Holds a view, so the source text must outlive the lexer. An object serves for one Run, which
// moves the result out and leaves i_ at the end.
class Lexer {
public:
    explicit Lexer(std::string_view s) : s_(s) {}

    // The order of the tests counts. Comments come before quotes, so an apostrophe in a comment
    // opens no literal. Digits come before identifiers, because IsIdentifierChar accepts digits
    // too and would stop at the separator of 1'000, which would then read as an opening quote.
    std::set<char32_t> Run() {
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '/' && At(1) == '/') {
                SkipLineComment();
            } else if (c == '/' && At(1) == '*') {
                const std::size_t end = s_.find("*/", i_ + 2);
                i_ = end == std::string_view::npos ? s_.size() : end + 2;
            } else if (c == '"' || c == '\'') {
                Quoted(c);
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                SkipNumber();
            } else if (IsIdentifierChar(c)) {
                Identifier();
            } else {
                ++i_;
            }
        }
        return std::move(found_);
    }

private:
    // Gives '\0' past the end, so callers can look ahead without a bounds check of their own.
    char At(std::size_t ahead) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }

    void SkipLineComment() {
        // A backslash at the end of a line continues the comment onto the next.
        while (i_ < s_.size() && s_[i_] != '\n') {
            i_ += s_[i_] == '\\' && At(1) == '\n' ? 2 : 1;
        }
    }

    // A pp-number: digits, letters, '.', digit separators and exponent signs.
    void SkipNumber() {
        while (i_ < s_.size()) {
            const char c = s_[i_];
            // A sign belongs to the number only right after an exponent letter: 1e+5 is read as
            // one token, while 1+5 stops at the '+'.
            if ((c == '+' || c == '-') && i_ > 0 &&
                std::string_view("eEpP").find(s_[i_ - 1]) != std::string_view::npos) {
                ++i_;
            } else if (c == '\'' && IsIdentifierChar(At(1))) {
                i_ += 2;
            } else if (IsIdentifierChar(c) || c == '.') {
                ++i_;
            } else {
                break;
            }
        }
    }

    // An identifier, or the encoding prefix of the literal right after it.
    void Identifier() {
        const std::size_t start = i_;
        while (i_ < s_.size() && IsIdentifierChar(s_[i_])) {
            ++i_;
        }
        const std::string_view word = s_.substr(start, i_ - start);
        const char next = At(0);
        // The whole word must be a raw prefix; an identifier that merely ends in R leaves an
        // ordinary literal. i_ now stands on the quote, where Raw expects it.
        if (next == '"' && !word.empty() && word.back() == 'R' &&
            (word == "R" || word == "u8R" || word == "LR" || word == "uR" || word == "UR")) {
            Raw();
        }
        // Other prefixes (u8, L, u, U) need nothing: the quote is read by the main loop.
    }

    // R"delim( ... )delim": no escapes.
    void Raw() {
        const std::size_t open = s_.find('(', i_);
        if (open == std::string_view::npos) {
            i_ = s_.size();
            return;
        }
        // The delimiter is what lies between the quote and the '('. For R"ab(x)ab" the closing
        // text is )ab" and so a plain )" inside the literal does not end it.
        std::string close(1, ')');
        close.append(s_.substr(i_ + 1, open - i_ - 1));
        close.push_back('"');
        const std::size_t end = s_.find(close, open + 1);
        const std::size_t stop = end == std::string_view::npos ? s_.size() : end;
        Take(std::string(s_.substr(open + 1, stop - open - 1)));
        i_ = end == std::string_view::npos ? s_.size() : end + close.size();
    }

    // An ordinary literal, escapes turned into the bytes or code points they stand for.
    void Quoted(char quote) {
        // Bytes are gathered for the whole literal before decoding, since one character may be
        // spread over several escapes: \xE9\x87\x91 is three bytes but one code point.
        std::string bytes;
        ++i_;
        // A line end also closes the literal, so a lone apostrophe, as in the text of an #error
        // line, affects no more than the rest of its line.
        while (i_ < s_.size() && s_[i_] != quote && s_[i_] != '\n') {
            if (s_[i_] != '\\') {
                bytes += s_[i_++];
                continue;
            }
            const char e = At(1);
            // Steps over the backslash and the character after it together, so an escaped quote
            // does not end the literal.
            i_ += 2;
            if (e == 'x') {
                unsigned value = 0;
                while (i_ < s_.size() && IsHex(s_[i_])) {
                    value = value * 16 + HexValue(s_[i_++]);
                }
                bytes += static_cast<char>(value & 0xFF);
            } else if (e >= '0' && e <= '7') {
                unsigned value = static_cast<unsigned>(e - '0');
                // At most two more digits, as an octal escape has three at the most: \101 goes 1,
                // 8, 65.
                for (int k = 0; k < 2 && i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '7'; ++k) {
                    value = value * 8 + static_cast<unsigned>(s_[i_++] - '0');
                }
                bytes += static_cast<char>(value & 0xFF);
            } else if (e == 'u' || e == 'U') {
                const std::size_t digits = e == 'u' ? 4 : 8;
                const std::string_view hex = s_.substr(i_, digits);
                // With too few hex digits nothing is consumed here, and what follows is read as
                // ordinary text.
                if (hex.size() == digits && std::all_of(hex.begin(), hex.end(), IsHex)) {
                    char32_t c = 0;
                    for (char h : hex) {
                        c = c * 16 + HexValue(h);
                    }
                    bytes += Utf8Of(c);
                    i_ += digits;
                }
            } else if (e == '\n') {
                // a line continuation inside the literal
            } else {
                bytes += e;  // \n, \t, \", \\ ...: ASCII, never a glyph of ours
            }
        }
        ++i_;
        Take(bytes);
    }

    // The lower bound drops ASCII and the control codes up to U+009F. U+FEFF, the byte order mark,
    // has no visible shape and is dropped as well.
    void Take(const std::string& utf8) {
        for (char32_t c : engine::ui::DecodeUtf8(utf8)) {
            // Invalid bytes (a \x escape that is no UTF-8) decode as U+FFFD; they name no
            // character.
            if (c >= 0xA0 && c != 0xFFFD && c != 0xFEFF) {
                found_.insert(c);
            }
        }
    }

    std::string_view s_;
    std::size_t i_ = 0;
    std::set<char32_t> found_;
};

}  // namespace

std::set<char32_t> LiteralCharacters(std::string_view source) {
    return Lexer(source).Run();
}

std::set<char32_t> CodeCharacters(const std::vector<fs::path>& folders) {
    std::set<char32_t> all;
    for (const fs::path& folder : folders) {
        std::error_code ec;
        // With the error code, a path that cannot be examined gives false instead of a filesystem
        // exception, so it ends in the same PackError.
        if (!fs::is_directory(folder, ec)) {
            throw PackError(folder.string(), "is not a folder of code to read texts from");
        }
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() ||
                std::find(kSourceExtensions.begin(), kSourceExtensions.end(), ext) ==
                    kSourceExtensions.end()) {
                continue;
            }
            const auto bytes = ReadFileBytes(entry.path(), entry.path().string());
            // The view is valid only while bytes lives; the set holds code points of its own.
            // merge leaves duplicates behind in the temporary.
            all.merge(LiteralCharacters(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
        }
    }
    return all;
}

}  // namespace packer
