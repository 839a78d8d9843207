// Shown texts: every text of the content that the game can put on the screen, with where it
// comes from, so the font can be made from them and checked against them.
//
// - Templates: the text of every Text component, active or not (code shows hidden nodes).
// - Tables: every cell of every record line; comment lines ('#') and the header are notes for
//   authors and field names, never drawn. Role and gift bag names reach the screen from here.
//
// Control characters (line breaks, tabs) and the byte-order mark are never drawn, so they are
// neither gathered nor checked.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Node;
}

namespace packer {

struct ShownText {
    std::string file;   // the content file, as messages name it
    std::string place;  // where in it: "the text of uiMainView/Title", "line 5"
    std::string text;
};

// The record lines of a table that CheckTable accepted (byte-order mark, CR LF lines).
void AddTableTexts(std::string_view table, const std::string& display, std::vector<ShownText>& out);

// The texts of a template read by the engine's reader, with each node's path from the root.
void AddTemplateTexts(const engine::Node& root, const std::string& display,
                      std::vector<ShownText>& out);

// Whether a code point is ever drawn (not a control character or the byte-order mark).
bool IsDrawn(char32_t c);

// The drawn characters of the texts.
std::set<char32_t> CharactersOf(const std::vector<ShownText>& texts);

// The UTF-8 bytes of a code point.
std::string Utf8Of(char32_t c);

// Throws PackError naming the first text's file, its place and the first character of it that
// `font` (the characters of the packed font, named `fontName`) does not hold.
void CheckFontHolds(const std::set<char32_t>& font, const std::string& fontName,
                    const std::vector<ShownText>& texts);

}  // namespace packer
