#include "data/table_builder.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "data/direct_cell.h"
#include "data/formatter.h"
#include "data/json_value.h"
#include "data/table_database.h"
#include "data/table_error.h"
#include "data/table_text.h"
#include "engine/assert.h"
#include "engine/log.h"

namespace table_builder {

// What the builder does to the table it fills beyond what anyone may: give it its row store
// and store the records that live there.
class TableFiller {
public:
    explicit TableFiller(Table& table) : table_(table) {}
    void AdoptRowStore(std::shared_ptr<void> store) { table_.rowStore_ = std::move(store); }
    void Store(std::int32_t key, Conditionable* record) {
        table_.StoreRow(table_.RowFor(key), record);
    }
    void Store(const TableKey& key, Conditionable* record) {
        if (!key.empty()) {
            table_.StoreRow(table_.RowFor(key), record);
        }
    }

private:
    Table& table_;
};

namespace {

using table_text::kCellSeparator;
using table_text::kComment;

// The field a column names: one leading "sz_", "js_" or "b_" and a trailing "__s" are dropped.
std::string_view ColumnFieldName(std::string_view column) {
    if (column.starts_with("sz_") || column.starts_with("js_")) {
        column.remove_prefix(3);
    } else if (column.starts_with("b_")) {
        column.remove_prefix(2);
    }
    if (column.ends_with("__s")) {
        column.remove_suffix(3);
    }
    return column;
}

TableDatabase::FieldInfoEx ResolveColumn(const ValueType& type, std::string_view column) {
    TableDatabase::FieldInfoEx info;
    info.filedinfo = type.FindField(ColumnFieldName(column));
    if (info.filedinfo) {
        const ValueType& fieldType = info.filedinfo->Type();
        info.TypeAttrCount = fieldType.kind == ValueKind::Record ? fieldType.jsonMarkers : 0;
        info.FieldAttrCount = info.filedinfo->jsonMarkers;
    }
    return info;
}

// Buffers reused from cell to cell, so reading a table allocates little beyond its records.
struct CellScratch {
    FormatTree tree;
    std::string unescaped;
};

// The two-character sequences \n and \t of a cell as the characters they stand for.
std::string_view Unescape(std::string_view cell, std::string& buffer) {
    if (cell.find('\\') == std::string_view::npos) {
        return cell;
    }
    buffer.clear();
    for (std::size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] == '\\' && i + 1 < cell.size() && (cell[i + 1] == 'n' || cell[i + 1] == 't')) {
            buffer += cell[i + 1] == 'n' ? '\n' : '\t';
            ++i;
        } else {
            buffer += cell[i];
        }
    }
    return buffer;
}

// Whether a cell holds a backslash, asked cell by cell in text order. It keeps the position of
// the next backslash in the whole text, so a table without any (the usual case) costs one
// search in all rather than one per cell.
class BackslashFinder {
public:
    explicit BackslashFinder(std::string_view text) : text_(text), next_(text.find('\\')) {}
    bool In(std::string_view cell) {
        const auto begin = static_cast<std::size_t>(cell.data() - text_.data());
        if (next_ < begin) {
            next_ = text_.find('\\', begin);
        }
        return next_ < begin + cell.size();  // never for npos
    }

private:
    std::string_view text_;
    std::size_t next_;
};

// One cell into one field: JSON for trees and marked fields, the value syntax otherwise. Cells
// of list fields are read as if enclosed in [], of record and dictionary fields in {}, unless
// they already open with that bracket.
void SetField(void* section, const ValueType& sectionType,
              const TableDatabase::FieldInfoEx& fieldInfoex, std::string_view valueStr,
              CellScratch& scratch) {
    const FieldInfo& field = *fieldInfoex.filedinfo;
    const ValueType& type = field.Type();
    if (type.kind == ValueKind::JsonTree || fieldInfoex.TypeAttrCount > 0 ||
        fieldInfoex.FieldAttrCount > 0) {
        if (!json_value::ReadCell(valueStr, type, field.In(section))) {
            engine::log::Info("error json format: " + sectionType.name + " " + field.Description() +
                              " " + std::string(valueStr));
        }
        return;
    }
    char open = '\0';
    char close = '\0';
    if (type.kind == ValueKind::Array || type.kind == ValueKind::List) {
        open = Formatter::Token::listStart;
        close = Formatter::Token::listEnd;
    } else if (type.kind == ValueKind::Record || type.kind == ValueKind::Dictionary) {
        open = Formatter::Token::dictionaryStart;
        close = Formatter::Token::dictionaryEnd;
    }
    if (!open) {
        Formatter::AssignObject(section, field, valueStr, scratch.tree);
        return;
    }
    const bool opened = table_text::OpensWith(valueStr, open);
    if (!opened && Formatter::ReadBareList(valueStr, type, field.In(section))) {
        return;
    }
    // What AssignObject does with such a cell: parse it, convert it, keep the field for none.
    if (opened) {
        scratch.tree.Parse(valueStr);
    } else {
        scratch.tree.ParseEnclosed(open, valueStr, close);
    }
    if (!scratch.tree.Root().IsNone()) {
        Formatter::ConvertInto(scratch.tree.Root(), type, field.In(section));
    }
}

// How the cells of one column reach their field, decided once from the header. The field
// kinds the game's tables are made of have a direct reader (data/direct_cell.h) for their
// common cells; any cell it does not take, and every other kind of field, goes through SetField.
enum class CellRoute : std::uint8_t {
    Ignored,    // the column names no field
    Int32,      // std::int32_t
    Float,      // float
    Text,       // std::string: the cell itself, always
    Int32List,  // std::vector<std::int32_t>
    General,    // everything else, and every JSON cell
};

struct Column {
    TableDatabase::FieldInfoEx info;
    CellRoute route = CellRoute::Ignored;
    // Where the field lies in a record, in bytes from its start (see RecordLayout).
    std::ptrdiff_t offset = 0;
};

CellRoute RouteOf(const TableDatabase::FieldInfoEx& info) {
    if (!info.filedinfo) {
        return CellRoute::Ignored;
    }
    const ValueType& type = info.filedinfo->Type();
    if (info.TypeAttrCount > 0 || info.FieldAttrCount > 0) {
        return CellRoute::General;
    }
    switch (type.kind) {
        case ValueKind::Int32:
            return CellRoute::Int32;
        case ValueKind::Float:
            return CellRoute::Float;
        case ValueKind::Text:
            return CellRoute::Text;
        default:
            // Compared by identity: a list kind alone could be a vector with another allocator.
            return &type == &TypeOf<std::vector<std::int32_t>>() ? CellRoute::Int32List
                                                                 : CellRoute::General;
    }
}

// One non-empty, unescaped cell into its column's field: the direct reader when it takes the
// cell, the general road otherwise.
void ReadWholeCell(void* section, const ValueType& sectionType, const Column& column,
                   std::string_view cell, CellScratch& scratch) {
    void* const target = static_cast<char*>(section) + column.offset;
    switch (column.route) {
        case CellRoute::Ignored:
            return;
        case CellRoute::Int32:
            if (direct_cell::ReadInt32(cell, *static_cast<std::int32_t*>(target))) {
                return;
            }
            break;
        case CellRoute::Float:
            if (direct_cell::ReadFloat(cell, *static_cast<float*>(target))) {
                return;
            }
            break;
        case CellRoute::Text:
            // What the general road does with text: the cell as it stands, quotes and all.
            static_cast<std::string*>(target)->assign(cell);
            return;
        case CellRoute::Int32List:
            if (direct_cell::ReadInt32List(cell,
                                           *static_cast<std::vector<std::int32_t>*>(target))) {
                return;
            }
            break;
        case CellRoute::General:
            break;
    }
    SetField(section, sectionType, column.info, cell, scratch);
}

// The records of one table, made one after another in the type's row store, which the table
// adopts with the first of them. The store is made for the rows expected, an upper bound.
class RecordMaker {
public:
    RecordMaker(const ValueType& type, std::string_view reader, std::size_t expectedRows,
                TableFiller& filler)
        : type_(type), reader_(reader), expectedRows_(expectedRows), filler_(filler) {}

    ValueType::NewRow Make() {
        try {
            if (!rows_) {
                if (!type_.makeRows) {
                    throw TableError(type_.name + " is not a table record type");
                }
                std::shared_ptr<void> rows = type_.makeRows(expectedRows_);
                rows_ = rows.get();
                filler_.AdoptRowStore(std::move(rows));
            }
            return type_.newRow(rows_);
        } catch (const std::exception& failure) {
            engine::log::Error("reader: " + std::string(reader_) + "type: " + type_.name);
            engine::log::Error(failure.what());
            throw;
        }
    }

private:
    const ValueType& type_;
    std::string_view reader_;
    std::size_t expectedRows_;
    TableFiller& filler_;
    void* rows_ = nullptr;
};

// Where each column's field, and the key field, lie in a record. Every record of a table is a
// whole object of the one record type, so a field sits at the same distance from the start of
// each; measured once on the first record, it spares a call per cell to find the field.
class RecordLayout {
public:
    RecordLayout(std::vector<Column>& columns, const FieldInfo& keyField)
        : columns_(columns), keyField_(keyField) {}

    void MeasureOnce(void* record) {
        if (measured_) {
            return;
        }
        for (Column& column : columns_) {
            if (column.info.filedinfo) {
                column.offset = OffsetOf(*column.info.filedinfo, record);
            }
        }
        keyOffset_ = OffsetOf(keyField_, record);
        measured_ = true;
    }
    const void* Key(const void* record) const {
        return static_cast<const char*>(record) + keyOffset_;
    }

private:
    static std::ptrdiff_t OffsetOf(const FieldInfo& field, void* record) {
        return static_cast<char*>(field.In(record)) - static_cast<char*>(record);
    }

    std::vector<Column>& columns_;
    const FieldInfo& keyField_;
    std::ptrdiff_t keyOffset_ = 0;
    bool measured_ = false;
};

// The header: the first line that is not a comment; when every line is a comment, the last.
bool FindHeader(table_text::LineReader& lines, std::string_view& header) {
    bool found = false;
    for (std::string_view line; lines.Next(line);) {
        header = line;
        found = true;
        if (line.empty() || line.front() != kComment) {
            break;
        }
    }
    return found;
}

// Reads the rows of a table text into records: every line after the header up to the last
// CR LF, which bounds every search, so none needs to look for the end of the text. Each cell is
// read from where it starts; the direct readers find its end as they read it.
class RowReader {
public:
    RowReader(const ValueType& type, const std::vector<Column>& columns, std::string_view text,
              const char* rowsEnd)
        : type_(type),
          columns_(columns),
          rowsEnd_(rowsEnd),
          textEnd_(text.data() + text.size()),
          backslashes_(text) {}

    // Whether the line at `pos` is a row: not empty, no comment, and with a key cell.
    static bool IsRow(const char* pos) {
        return !direct_cell::AtCellEnd(pos) && *pos != kComment && *pos != kCellSeparator;
    }

    // The line at `pos` into `record`; returns where the next line starts. Kept out of the
    // row loop of Build: on its own, the cell loop holds its column and position in registers
    // instead of spilling them around every cell (a tenth of the load's time).
    [[gnu::noinline]] const char* Read(const char* pos, char* record) {
        for (const Column& column : columns_) {
            const char* const end = ReadCell(pos, record, column);
            if (*end != kCellSeparator) {
                return end + table_text::kLineEnd.size();
            }
            pos = end + 1;
        }
        return LineEnd(pos) + table_text::kLineEnd.size();  // cells beyond the header
    }

    // The CR of the CR LF that ends the line holding `pos`.
    const char* LineEnd(const char* pos) const {
        for (;;) {
            pos = table_text::Find(pos, rowsEnd_, textEnd_, table_text::kLineEnd.front());
            BH_ASSERT(pos < rowsEnd_, "every row ends with a CR LF before rowsEnd_");
            if (pos[1] == table_text::kLineEnd.back()) {
                return pos;
            }
            ++pos;
        }
    }

private:
    // Where the cell at `pos` ends: its tab, or the CR of the row's CR LF.
    const char* CellEnd(const char* pos) const {
        for (;;) {
            pos = table_text::FindEither(pos, rowsEnd_, textEnd_, kCellSeparator,
                                         table_text::kLineEnd.front());
            BH_ASSERT(pos < rowsEnd_, "every row ends with a CR LF before rowsEnd_");
            if (direct_cell::AtCellEnd(pos)) {
                return pos;
            }
            ++pos;  // a CR alone belongs to the cell
        }
    }

    std::string_view Unescaped(std::string_view cell) {
        return backslashes_.In(cell) ? Unescape(cell, scratch_.unescaped) : cell;
    }

    // The cell at `pos` into its column's field; returns where the cell ends. An empty cell
    // leaves its field as it is; the direct readers refuse it, so it is looked for only after.
    const char* ReadCell(const char* pos, char* record, const Column& column) {
        void* const target = record + column.offset;
        const char* end = nullptr;
        switch (column.route) {
            case CellRoute::Ignored:
                return CellEnd(pos);
            case CellRoute::Int32:
                end = direct_cell::ReadInt32InRow(pos, *static_cast<std::int32_t*>(target));
                break;
            case CellRoute::Float:
                end = direct_cell::ReadFloatInRow(pos, *static_cast<float*>(target));
                break;
            case CellRoute::Text: {
                end = CellEnd(pos);
                if (end != pos) {
                    // What the general road does with text: the cell as it stands, quotes and
                    // all.
                    static_cast<std::string*>(target)->assign(
                        Unescaped(std::string_view(pos, end)));
                }
                return end;
            }
            case CellRoute::Int32List:
                end = direct_cell::ReadInt32ListInRow(
                    pos, *static_cast<std::vector<std::int32_t>*>(target));
                break;
            case CellRoute::General:
                break;
        }
        if (end) {
            return end;
        }
        if (direct_cell::AtCellEnd(pos)) {
            return pos;
        }
        // Any other cell, found whole and unescaped: its direct reader, which refuses it again
        // unless unescaping changed it, then the general road.
        end = CellEnd(pos);
        ReadWholeCell(record, type_, column, Unescaped(std::string_view(pos, end)), scratch_);
        return end;
    }

    const ValueType& type_;
    const std::vector<Column>& columns_;
    const char* const rowsEnd_;
    const char* const textEnd_;
    BackslashFinder backslashes_;
    CellScratch scratch_;
};

}  // namespace

std::shared_ptr<Table> Build(const ValueType& type, std::string_view text,
                             const std::string& tableName) {
    table_text::LineReader lines(text);
    std::string_view header;
    if (!FindHeader(lines, header) || header.empty()) {
        return nullptr;
    }

    std::vector<Column> columns;
    table_text::CellReader headerCells(header);
    for (std::string_view name; headerCells.Next(name);) {
        Column& column = columns.emplace_back();
        column.info = ResolveColumn(type, name);
        column.route = RouteOf(column.info);
    }
    const FieldInfo* keyField = columns[TableDatabase::mainKey].info.filedinfo;
    if (!keyField) {
        engine::log::Error(engine::Format("{0} mainkey 不存在!!!", tableName));
        return nullptr;
    }
    const ValueType& keyType = keyField->Type();
    const bool int32Key = keyType.kind == ValueKind::Int32;

    auto table = std::make_shared<Table>();
    table->type = &type;
    // At most one row per line: room for them all up front costs one quick count.
    const std::size_t maxRows = table_text::Count(text, table_text::kLineEnd.back());
    table->Reserve(maxRows);

    // Rows run to the end of the last complete line; text after it is no line.
    const char* pos = lines.Position();
    const std::size_t lastLineEnd = text.rfind(table_text::kLineEnd);
    const char* const rowsEnd = lastLineEnd == std::string_view::npos
                                    ? pos
                                    : text.data() + lastLineEnd + table_text::kLineEnd.size();

    TableFiller filler(*table);
    RecordMaker records(type, text, maxRows, filler);
    RecordLayout layout(columns, *keyField);
    RowReader rows(type, columns, text, rowsEnd);
    while (pos < rowsEnd) {
        if (!RowReader::IsRow(pos)) {
            pos = rows.LineEnd(pos) + table_text::kLineEnd.size();
            continue;
        }
        const ValueType::NewRow row = records.Make();
        layout.MeasureOnce(row.record);
        pos = rows.Read(pos, static_cast<char*>(row.record));

        if (int32Key) {
            filler.Store(*static_cast<const std::int32_t*>(layout.Key(row.record)), row.object);
        } else if (keyType.keyOf) {
            filler.Store(keyType.keyOf(keyType, layout.Key(row.record)), row.object);
        }
    }
    return table;
}

}  // namespace table_builder
