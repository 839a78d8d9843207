// Direct cell readers: the table loader's short cut for the cells that make up nearly all of the
// game's tables, such as `42`, `0.25` and `10,20,30`.
//
// The general road for a cell (Formatter::AssignObject, Formatter::ReadBareList, parsing into a
// FormatTree) goes through type-erased conversions, trimming of white space and boxed scratch
// values. That costs little per cell but a great deal over a long table, where almost every cell
// is a bare number. Each reader here accepts only a narrow, unambiguous shape of cell and writes
// the value straight into the field. For any other cell it returns false without touching the
// field, and the caller takes the general road, which then decides the value, the logged
// messages and any failure. So a direct reader never has to reproduce an error, only to be sure
// that its shape gives the same value the general road would give; the fuzz target
// formatter_fuzz checks exactly that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace direct_cell {

// `-`? followed by 1 to 9 decimal digits: always in range, so always the general road's value.
bool ReadInt32(std::string_view cell, std::int32_t& out);

// A cell that starts with a digit (or `-` and a digit), ends with a digit and is one whole
// number for std::from_chars, in range. Cells with white space, `+`, or a failure of any kind
// are left to the general road.
bool ReadFloat(std::string_view cell, float& out);

// The bare list cell `a,b,c` of an int32 list, each element in the ReadInt32 shape, with at
// most one trailing `,` (which adds nothing, as when parsing `[a,b,c,]`), and at most
// kMaxListElements elements. `out` is then given exactly its elements, in one allocation.
inline constexpr std::size_t kMaxListElements = 32;
bool ReadInt32List(std::string_view cell, std::vector<std::int32_t>& out);

}  // namespace direct_cell
