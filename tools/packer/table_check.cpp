#include "table_check.h"

#include <vector>

#include "pack_error.h"

namespace packer {
namespace {

std::size_t CellCount(std::string_view line) {
    std::size_t cells = 1;
    for (char c : line) {
        cells += c == '\t';
    }
    return cells;
}

}  // namespace

void CheckTable(std::string_view bytes, const std::string& display) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (bytes.substr(0, kBom.size()) != kBom) {
        throw PackError(display, "a table must be UTF-8 starting with a byte-order mark");
    }
    std::string_view text = bytes.substr(kBom.size());
    if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") {
        throw PackError(display, "the last line must end with CR LF");
    }
    std::size_t headerCells = 0;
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
        if (!line.empty() && line.front() == '#') {
            continue;
        }
        if (headerCells == 0) {
            if (line.empty() || line.front() == '\t') {
                throw PackError(display, where +
                                             ": the header has no key column (column 0 "
                                             "is unnamed)");
            }
            headerCells = CellCount(line);
            continue;
        }
        if (line.empty()) {
            continue;
        }
        const std::size_t cells = CellCount(line);
        if (headerCells > 1 && cells == 1) {
            throw PackError(display, where + " is not split by tabs");
        }
        if (cells > headerCells) {
            throw PackError(display, where + " has " + std::to_string(cells) +
                                         " cells, the header " + std::to_string(headerCells));
        }
    }
    if (headerCells == 0) {
        throw PackError(display, "the table has no header line");
    }
}

}  // namespace packer
