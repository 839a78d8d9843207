/*
 * Refuses a table in two stages: first its shape, then the content rule of its name, if there is
 * one. SplitTable cuts the bytes into a header and rows and throws at the first fault; CheckTable
 * then takes the table's name from the display path and runs the matching rule on the split
 * result. The cells are views into the caller's bytes, so a TableText must not outlive them. Each
 * row holds at least one cell, which is why the rules read the first one without a test.
 */
#include "table_check.h"

#include <map>
#include <set>
#include <utility>

#include "data/scalar_text.h"
#include "pack_error.h"

namespace packer {
namespace {

constexpr std::string_view kTablesFolder = "tables/";
constexpr std::string_view kTableExtension = ".tab";

// A line with n tabs gives n + 1 cells, and empty cells are kept: a, tab, tab, b gives "a", "" and
// "b". The result is never empty, as even an empty line gives one empty cell.
std::vector<std::string_view> SplitCells(std::string_view line) {
    std::vector<std::string_view> cells;
    while (true) {
        const std::size_t tab = line.find('\t');
        cells.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) {
            return cells;
        }
        line.remove_prefix(tab + 1);
    }
}

// The checks every table passes, giving the table split into its header and rows.
TableText SplitTable(std::string_view bytes, const std::string& display) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (bytes.substr(0, kBom.size()) != kBom) {
        throw PackError(display, "a table must be UTF-8 starting with a byte-order mark");
    }
    std::string_view text = bytes.substr(kBom.size());
    // The loop below depends on this: with CR LF at the very end, each search for a line end
    // succeeds while text remains, so `end + 2` stays within it. A file of nothing but the
    // byte-order mark is refused here.
    if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") {
        throw PackError(display, "the last line must end with CR LF");
    }
    TableText table;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find("\r\n");
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 2);
        ++lineNumber;
        const std::string where = "line " + std::to_string(lineNumber);
        if (line.find('\n') != std::string_view::npos) {
            throw PackError(display, where + " holds a lone LF (lines end with CR LF)");
        }
        // Skipped before and after the header alike, but already counted, so messages give the
        // line number an editor shows.
        if (!line.empty() && line.front() == '#') {
            continue;
        }
        // An empty header means none has been read yet. An empty line is therefore an error before
        // the header, while after it such lines are skipped.
        if (table.header.empty()) {
            if (line.empty() || line.front() == '\t') {
                throw PackError(display, where +
                                             ": the header has no key column (column 0 "
                                             "is unnamed)");
            }
            table.header = SplitCells(line);
            continue;
        }
        if (line.empty()) {
            continue;
        }
        TableRow row{lineNumber, SplitCells(line)};
        const std::size_t headerCells = table.header.size();
        // One cell under a header of several columns suggests that something other than tabs, such
        // as spaces, parts the values. Otherwise short rows pass: under three columns, two cells
        // are accepted, while one or four are refused.
        if (headerCells > 1 && row.cells.size() == 1) {
            throw PackError(display, where + " is not split by tabs");
        }
        if (row.cells.size() > headerCells) {
            throw PackError(display, where + " has " + std::to_string(row.cells.size()) +
                                         " cells, the header " + std::to_string(headerCells));
        }
        table.rows.push_back(std::move(row));
    }
    // Reached when every line is a comment.
    if (table.header.empty()) {
        throw PackError(display, "the table has no header line");
    }
    return table;
}

struct NamedRule {
    std::string_view tableName;
    TableRule rule;
};

// Content rules by table name.
constexpr NamedRule kTableRules[] = {
    {"MusicConfig", &CheckIdsRunFromOne},
    {"BrickTimeConfig", &CheckHasIdOfRecordCount},
};

}  // namespace

void CheckTable(std::string_view bytes, const std::string& display) {
    const TableText table = SplitTable(bytes, display);
    // A name without a rule, the empty one included, gives null, and the table then has to pass
    // the shape checks only.
    if (TableRule rule = FindTableRule(TableNameOf(display))) {
        rule(table, display);
    }
}

// For "content/tables/MusicConfig.tab" the folder is found at 8, "MusicConfig.tab" is left after
// it, and cutting the extension gives "MusicConfig". The folder must start the path or follow a
// slash, so "mytables/A.tab" gives nothing; neither does "tables/.tab", which has no name, or
// "tables/sub/A.tab", which lies deeper.
std::string TableNameOf(std::string_view path) {
    const std::size_t folder = path.rfind(kTablesFolder);
    if (folder == std::string_view::npos || (folder > 0 && path[folder - 1] != '/')) {
        return {};
    }
    std::string_view name = path.substr(folder + kTablesFolder.size());
    if (name.size() <= kTableExtension.size() ||
        name.substr(name.size() - kTableExtension.size()) != kTableExtension) {
        return {};
    }
    name.remove_suffix(kTableExtension.size());
    return name.find('/') == std::string_view::npos ? std::string(name) : std::string();
}

TableRule FindTableRule(std::string_view tableName) {
    for (const NamedRule& named : kTableRules) {
        if (named.tableName == tableName) {
            return named.rule;
        }
    }
    return nullptr;
}

std::optional<std::int32_t> ReadKey(std::string_view cell) {
    std::int32_t key = 0;
    if (scalar_text::ReadInteger(cell, key) != scalar_text::Status::Ok) {
        return std::nullopt;
    }
    return key;
}

void CheckIdsRunFromOne(const TableText& table, const std::string& display) {
    // The game looks its sounds up by walking ids 1, 2, ... up to the record count, so a record
    // past a gap, or one shadowed by a repeated id, would never be found.
    std::map<std::int32_t, int> lineOfId;
    for (const TableRow& row : table.rows) {
        if (row.cells.front().empty()) {
            continue;  // the loader skips rows without a key
        }
        const std::string where = "line " + std::to_string(row.line);
        const std::optional<std::int32_t> id = ReadKey(row.cells.front());
        if (!id) {
            throw PackError(display, where + ": the id '" + std::string(row.cells.front()) +
                                         "' is not a whole number");
        }
        // On a repeated id the map keeps the first entry, so the message can name both lines.
        const auto [it, added] = lineOfId.emplace(*id, row.line);
        if (!added) {
            throw PackError(display, where + ": the id " + std::to_string(*id) +
                                         " is already used on line " + std::to_string(it->second));
        }
    }
    const auto count = static_cast<std::int32_t>(lineOfId.size());
    std::int32_t missing = 1;
    // Finds the smallest id from 1 up that no record has. With the ids 1, 2 and 4, `count` is 3
    // and `missing` stops at 3; the loop at the end then reports 4 as outside 1..3 and 3 as
    // missing.
    while (lineOfId.count(missing)) {
        ++missing;
    }
    // Every id from 1 to the count is there. A table without records passes as well, with a count
    // of 0 and 1 missing.
    if (missing > count) {
        return;
    }
    // Some id lies outside 1..count, since count distinct ids fill it otherwise.
    for (const auto& [id, line] : lineOfId) {
        // The map is sorted by id, so the smallest id out of range is the one reported.
        if (id < 1 || id > count) {
            throw PackError(display, "line " + std::to_string(line) + ": the id " +
                                         std::to_string(id) + " is outside 1.." +
                                         std::to_string(count) +
                                         " (the ids must run from 1 to the record count without "
                                         "gaps; " +
                                         std::to_string(missing) + " is missing)");
        }
    }
}

void CheckHasIdOfRecordCount(const TableText& table, const std::string& display) {
    // A score past every Sorce threshold reads the Time of the record whose Id is the record
    // count; a table without one would leave the game nothing right to read.
    std::set<std::int32_t> ids;
    for (const TableRow& row : table.rows) {
        if (row.cells.front().empty()) {
            continue;  // the loader skips rows without a key
        }
        const std::optional<std::int32_t> id = ReadKey(row.cells.front());
        if (!id) {
            throw PackError(display, "line " + std::to_string(row.line) + ": the Id '" +
                                         std::string(row.cells.front()) +
                                         "' is not a whole number");
        }
        ids.insert(*id);  // a repeated Id replaces its record, so it counts once
    }
    // Has to come before the count test, which would otherwise ask an empty table for a record
    // with the Id 0.
    if (ids.empty()) {
        throw PackError(display, "the table has no records (bricks read their drop time from it)");
    }
    const auto count = static_cast<std::int32_t>(ids.size());
    // Gaps are fine here, unlike in CheckIdsRunFromOne: the Ids 3, 7 and 9 pass because 3 is among
    // them, while 1, 2 and 5 fail because 3 is not.
    if (!ids.count(count)) {
        throw PackError(display, "no record has the Id " + std::to_string(count) +
                                     ", the record count (past the last Sorce threshold the "
                                     "game reads the Time of that record)");
    }
}

}  // namespace packer
