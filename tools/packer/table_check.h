// Table check: what a table must be for the game to read it at all. UTF-8 with a byte-order
// mark, CR LF line ends (the last line included), a header (the first line not starting with
// '#') whose column 0, the key column, is named, and rows split by tabs into no more cells
// than the header has. Values inside cells are the game's business, not the packer's.
//
// A few tables also have content rules, where a table the loader accepts would still be misread
// by the game: the sound table, whose ids the game walks by position from 1 to the record
// count, and the brick drop times, whose fallback past the last threshold is the record whose
// Id is the record count. A rule is a function of the split table, found by the table's name
// (kTableRules in table_check.cpp); a new rule is one function and one line there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace packer {

// A table split as the check read it. Line numbers count from 1 after the byte-order mark,
// comment lines included, as the check's messages give them.
struct TableRow {
    int line = 0;
    std::vector<std::string_view> cells;  // at least one: the key
};
struct TableText {
    std::vector<std::string_view> header;
    std::vector<TableRow> rows;  // the non-empty lines after the header, in file order
};

// Throws PackError naming `display` and the first fault. The table's content rule, if its name
// has one, is picked by the name TableNameOf reads from `display`, which ends in the table's
// resource path ("content/tables/MusicConfig.tab").
void CheckTable(std::string_view bytes, const std::string& display);

// The name the game loads a table file by: "MusicConfig" for a path ending in
// "tables/MusicConfig.tab"; empty when the path is not a table file of the tables folder.
std::string TableNameOf(std::string_view path);

// The content rule of a table, each throwing PackError naming `display` and the fault.
using TableRule = void (*)(const TableText& table, const std::string& display);
// The rule for a table name, or null when the table has none.
TableRule FindTableRule(std::string_view tableName);

// A key cell read as the game's loader reads an int key; none when it is not one.
std::optional<std::int32_t> ReadKey(std::string_view cell);

// "MusicConfig": the ids are exactly 1 to the record count, each once.
void CheckIdsRunFromOne(const TableText& table, const std::string& display);

// "BrickTimeConfig": some record has the record count as its Id (the drop time past the last
// score threshold).
void CheckHasIdOfRecordCount(const TableText& table, const std::string& display);

}  // namespace packer
