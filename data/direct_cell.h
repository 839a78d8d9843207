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
//
// Each reader also comes in a row form (…InRow), which reads the cell that starts at `pos` in a
// row of table text and so needs no separate search for where the cell ends. A cell ends at a
// tab or at the CR of a CR LF; the caller guarantees a CR LF follows `pos` in the text, which
// bounds every read. The row form returns the cell's end when it took the cell, and null (with
// `out` untouched) when the cell is not in the reader's shape; it shares its code with the
// whole-cell form, and takes a cell exactly when the whole-cell form takes it, with the same value
// (formatter_fuzz checks this too). The row forms are inline: the loader calls them per cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/direct_cell_detail.h"

namespace direct_cell {

// Whether a cell of a row ends at `pos`: a tab, or CR LF. A CR alone belongs to the cell.
inline bool AtCellEnd(const char* pos) {
    return *pos == '\t' || (*pos == '\r' && pos[1] == '\n');
}

// ReadFloatInRow for a cell that is no short decimal.
const char* ReadLongerFloatInRow(const char* pos, float& out);

// `-`? followed by 1 to 9 decimal digits: always in range, so always the general road's value.
bool ReadInt32(std::string_view cell, std::int32_t& out);
inline const char* ReadInt32InRow(const char* pos, std::int32_t& out) {
    return detail::ReadInt32At(pos, detail::CellOfRow{}, out);
}

// A cell that starts with a digit (or `-` and a digit), ends with a digit and is one whole
// number for std::from_chars, in range. Cells with white space, `+`, or a failure of any kind
// are left to the general road.
bool ReadFloat(std::string_view cell, float& out);
inline const char* ReadFloatInRow(const char* pos, float& out) {
    // The usual cell in one pass; it is the very cells ReadFloat reads as a short decimal.
    if (const char* end = detail::ReadShortDecimalAt(pos, detail::CellOfRow{}, out)) {
        return end;
    }
    return ReadLongerFloatInRow(pos, out);
}

// The bare list cell `a,b,c` of an int32 list, each element in the ReadInt32 shape, with at
// most one trailing `,` (which adds nothing, as when parsing `[a,b,c,]`), and at most
// kMaxListElements elements. `out` is then given exactly its elements, in one allocation.
bool ReadInt32List(std::string_view cell, std::vector<std::int32_t>& out);
inline const char* ReadInt32ListInRow(const char* pos, std::vector<std::int32_t>& out) {
    return detail::ReadInt32ListAt(pos, detail::CellOfRow{}, out);
}

}  // namespace direct_cell
