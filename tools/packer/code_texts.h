// Code texts: the characters the game's own code can put on the screen. Texts such as tips and
// dialog labels ("金币不足", "暂未开放", "最佳：") are string literals of the C++ sources, so the
// packer reads them there rather than from a list kept by hand that could fall behind: every
// non-ASCII character of every string literal (and character literal) of the sources under the
// given folders. Log messages are string literals too and are taken with the rest; they add a
// few dozen glyphs, which is cheaper than telling them apart.
//
// The scan is a small C++ lexer: comments are skipped; ordinary, prefixed (u8, L, u, U) and raw
// literals are read with their escapes (\x and octal bytes, \u and \U code points), so
// "\xE9\x87\x91" counts as 金 like the literal bytes do; a digit separator (1'000) starts no
// character literal. Files: .cpp, .cc, .h, .hpp, .inl.
#pragma once

#include <filesystem>
#include <set>
#include <string_view>
#include <vector>

namespace packer {

// The non-ASCII code points of the string and character literals of one source text.
std::set<char32_t> LiteralCharacters(std::string_view source);

// The same over every source file under each folder (recursively); a missing folder throws
// PackError naming it, since a build that passes a wrong folder would drop its texts silently.
std::set<char32_t> CodeCharacters(const std::vector<std::filesystem::path>& folders);

}  // namespace packer
