// Table check: what a table must be for the game to read it at all. UTF-8 with a byte-order
// mark, CR LF line ends (the last line included), a header (the first line not starting with
// '#') whose column 0, the key column, is named, and rows split by tabs into no more cells
// than the header has. Values inside cells are the game's business, not the packer's.
#pragma once

#include <string>
#include <string_view>

namespace packer {

// Throws PackError naming `display` and the first fault.
void CheckTable(std::string_view bytes, const std::string& display);

}  // namespace packer
