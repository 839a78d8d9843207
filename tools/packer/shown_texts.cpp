/*
 * Gathers texts from tables and node trees into one list, reduces that list to the set of drawn
 * characters, and checks texts against a font's set. Gathering and checking use the same decoder
 * and the same IsDrawn test, so a font holding all of CharactersOf's result passes the check for
 * those texts.
 */
#include "shown_texts.h"

#include <cstdio>

#include "engine/node.h"
#include "engine/ui_text.h"
#include "pack_error.h"

namespace packer {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Walks depth first, a node before its children, and extends the path with each child's name;
// empty texts are left out.
void AddNodeTexts(const engine::Node& node, const std::string& path, const std::string& display,
                  std::vector<ShownText>& out) {
    for (const auto& component : node.Components()) {
        if (const auto* text = dynamic_cast<const engine::Text*>(component.get())) {
            if (!text->GetText().empty()) {
                out.push_back({display, "the text of " + path, text->GetText()});
            }
        }
    }
    for (int i = 0; i < node.ChildCount(); ++i) {
        const engine::Node* child = node.GetChild(i);
        AddNodeTexts(*child, path + "/" + child->Name(), display, out);
    }
}

std::string CodePointName(char32_t c) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
    return hex;
}

}  // namespace

void AddTableTexts(std::string_view table, const std::string& display,
                   std::vector<ShownText>& out) {
    // Must go before the lines are split: with the mark in front, a first line starting with '#'
    // would not be seen as a comment and would be taken for the header.
    if (table.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        table.remove_prefix(kByteOrderMark.size());
    }
    bool headerSeen = false;
    int line = 0;
    std::size_t start = 0;
    while (start < table.size()) {
        std::size_t end = table.find("\r\n", start);
        if (end == std::string_view::npos) {
            end = table.size();
        }
        const std::string_view text = table.substr(start, end - start);
        // After a last line without CR LF this lands past the end, which ends the loop.
        start = end + 2;
        // Counted before the skips, so comments and empty lines keep the numbers in step with the
        // file.
        ++line;
        if (text.empty() || text.front() == '#') {
            continue;
        }
        if (!headerSeen) {
            headerSeen = true;
            continue;
        }
        // The whole line goes in, tabs included; they need no splitting because IsDrawn drops
        // them.
        out.push_back({display, "line " + std::to_string(line), std::string(text)});
    }
}

void AddTemplateTexts(const engine::Node& root, const std::string& display,
                      std::vector<ShownText>& out) {
    AddNodeTexts(root, root.Name(), display, out);
}

bool IsDrawn(char32_t c) {
    return c >= 0x20 && !(c >= 0x7F && c < 0xA0) && c != 0xFEFF;
}

std::set<char32_t> CharactersOf(const std::vector<ShownText>& texts) {
    std::set<char32_t> out;
    for (const ShownText& t : texts) {
        for (char32_t c : engine::ui::DecodeUtf8(t.text)) {
            if (IsDrawn(c)) {
                out.insert(c);
            }
        }
    }
    return out;
}

// The first byte tells the length and each later byte carries six bits: U+4E2D becomes E4 B8 AD.
std::string Utf8Of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

void CheckFontHolds(const std::set<char32_t>& font, const std::string& fontName,
                    const std::vector<ShownText>& texts) {
    for (const ShownText& t : texts) {
        for (char32_t c : engine::ui::DecodeUtf8(t.text)) {
            if (!IsDrawn(c) || font.count(c)) {
                continue;
            }
            // Tested before the general message, which would name the replacement character
            // instead of the broken bytes behind it.
            if (c == 0xFFFD) {
                throw PackError(t.file, t.place + " holds bytes that are not UTF-8");
            }
            throw PackError(t.file, t.place + " holds " + CodePointName(c) + " '" + Utf8Of(c) +
                                        "', which the font " + fontName + " does not have");
        }
    }
}

}  // namespace packer
