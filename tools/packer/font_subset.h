// Font subsetting: the game's font is cut from the system's CJK font (a 5 MB collection of two
// faces with some 50,000 glyphs) down to the characters the game can show, with HarfBuzz's
// subsetter (libharfbuzz-subset, Debian's libharfbuzz-dev). The result is one TrueType face
// holding those characters' glyphs with their hinting, metrics, kerning and layout tables, so
// text draws exactly as it did from the full face; the missing-glyph box is kept, so a
// character outside it shows as in the full font when nothing else can draw it.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace packer {

// Face `faceIndex` of the font `bytes` (a .ttf, .otf or .ttc), cut to `characters`; throws
// PackError naming `display` when HarfBuzz cannot read or cut it.
std::vector<std::uint8_t> SubsetFont(const std::vector<std::uint8_t>& bytes, unsigned faceIndex,
                                     const std::set<char32_t>& characters,
                                     const std::string& display);

// The characters a font's character map holds (face `faceIndex`); empty when it is no font.
std::set<char32_t> FontCharacters(const std::vector<std::uint8_t>& bytes, unsigned faceIndex = 0);

}  // namespace packer
