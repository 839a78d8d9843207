#include "data/table_database.h"

#include <cstdint>
#include <exception>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/direct_cell.h"
#include "data/formatter.h"
#include "data/json_value.h"
#include "data/table_error.h"
#include "engine/digest.h"
#include "engine/log.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr char kComment = '#';

// The cache: table name -> table, or none for a load that produced no table. Each operation
// is atomic; nothing holds the lock across a load, so two loads of one name may both build
// and the later store wins.
class TableCache {
public:
    std::shared_ptr<Table> Find(const std::string& name) {
        std::lock_guard lock(mutex_);
        auto found = tables_.find(name);
        return found == tables_.end() ? nullptr : found->second;
    }
    void Store(const std::string& name, std::shared_ptr<Table> table) {
        std::lock_guard lock(mutex_);
        tables_[name] = std::move(table);
    }
    void Remove(const std::string& name) {
        std::shared_ptr<Table> removed;  // released after the lock, with its records
        std::lock_guard lock(mutex_);
        if (auto found = tables_.find(name); found != tables_.end()) {
            removed = std::move(found->second);
            tables_.erase(found);
        }
    }
    void Clear() {
        std::unordered_map<std::string, std::shared_ptr<Table>> removed;
        std::lock_guard lock(mutex_);
        removed.swap(tables_);
    }
    std::vector<std::string> Names() {
        std::lock_guard lock(mutex_);
        std::vector<std::string> names;
        names.reserve(tables_.size());
        for (const auto& entry : tables_) {
            names.push_back(entry.first);
        }
        return names;
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<Table>> tables_;
};

TableCache& Cache() {
    static TableCache cache;
    return cache;
}

TableDatabase::TextSource& TextSourceSlot() {
    static TableDatabase::TextSource source;
    return source;
}

// Complete lines of a table text, each ended by CR LF.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    bool Next(std::string_view& line) {
        // A search for the CR alone runs as memchr; a search for "\r\n" as a string would go
        // byte by byte. A CR without its LF is part of the line.
        for (std::size_t from = pos_;;) {
            const std::size_t end = text_.find(kLineEnd.front(), from);
            if (end == std::string_view::npos || end + 1 >= text_.size()) {
                return false;
            }
            if (text_[end + 1] == kLineEnd.back()) {
                line = text_.substr(pos_, end - pos_);
                pos_ = end + kLineEnd.size();
                return true;
            }
            from = end + 1;
        }
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Cells of one line, split at every tab.
class CellReader {
public:
    explicit CellReader(std::string_view line) : line_(line) {}
    bool Next(std::string_view& cell) {
        if (done_) {
            return false;
        }
        const std::size_t end = line_.find(TableDatabase::fieldDilimiter, pos_);
        if (end == std::string_view::npos) {
            cell = line_.substr(pos_);
            done_ = true;
        } else {
            cell = line_.substr(pos_, end - pos_);
            pos_ = end + 1;
        }
        return true;
    }

private:
    std::string_view line_;
    std::size_t pos_ = 0;
    bool done_ = false;
};

std::vector<std::string_view> SplitCells(std::string_view line) {
    std::vector<std::string_view> cells;
    CellReader reader(line);
    for (std::string_view cell; reader.Next(cell);) {
        cells.push_back(cell);
    }
    return cells;
}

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

// Whether a line holds a backslash, asked line by line in text order. It keeps the position of
// the next backslash in the whole text, so a table without any (the usual case) costs one
// search in all rather than one per line or per cell.
class BackslashFinder {
public:
    explicit BackslashFinder(std::string_view text) : text_(text), next_(text.find('\\')) {}
    bool In(std::string_view line) {
        const auto begin = static_cast<std::size_t>(line.data() - text_.data());
        if (next_ < begin) {
            next_ = text_.find('\\', begin);
        }
        return next_ < begin + line.size();  // never for npos
    }

private:
    std::string_view text_;
    std::size_t next_;
};

bool OpensWith(std::string_view text, char open) {
    const std::size_t first = scalar_text::SkipWhiteSpace(text, 0);
    return first < text.size() && text[first] == open;
}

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
    const bool opened = OpensWith(valueStr, open);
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

// One non-empty, unescaped cell into its column's field.
void ReadCell(void* section, const ValueType& sectionType, const Column& column,
              std::string_view cell, CellScratch& scratch) {
    if (column.route == CellRoute::Ignored) {
        return;
    }
    void* const target = column.info.filedinfo->In(section);
    switch (column.route) {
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
        case CellRoute::Ignored:
        case CellRoute::General:
            break;
    }
    SetField(section, sectionType, column.info, cell, scratch);
}

// The records of one table, made one after another in the type's row store.
class RecordMaker {
public:
    RecordMaker(const ValueType& type, std::string_view reader) : type_(type), reader_(reader) {}

    // A new record: its shared reference, and its fields through `record`.
    std::shared_ptr<Conditionable> Make(void*& record) {
        try {
            if (!type_.makeRows) {
                throw TableError(type_.name + " is not a table record type");
            }
            if (!rows_) {
                rows_ = type_.makeRows();
            }
            const ValueType::NewRow row = type_.newRow(rows_.get());
            record = row.record;
            return std::shared_ptr<Conditionable>(rows_, row.object);
        } catch (const std::exception& failure) {
            engine::log::Error("reader: " + std::string(reader_) + "type: " + type_.name);
            engine::log::Error(failure.what());
            throw;
        }
    }

private:
    const ValueType& type_;
    std::string_view reader_;
    std::shared_ptr<void> rows_;
};

// How many LF characters the text holds, found with memchr: a byte-by-byte count costs as
// much as reading a few cells of every row.
std::size_t CountLineFeeds(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = text.find('\n'); pos != std::string_view::npos;
         pos = text.find('\n', pos + 1)) {
        ++count;
    }
    return count;
}

// The header: the first line that is not a comment; when every line is a comment, the last.
bool FindHeader(LineReader& lines, std::string_view& header) {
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

}  // namespace

void TableDatabase::SetTextSource(TextSource source) {
    TextSourceSlot() = std::move(source);
}

std::shared_ptr<Table> TableDatabase::Load(const ValueType& type, const std::string& tableName) {
    if (std::shared_ptr<Table> cached = Cache().Find(tableName)) {
        return cached;
    }
    try {
        const std::string path = std::string(tablesPath) + tableName + std::string(tableExtension);
        const std::string key = DownloadKey(tableName);
        std::optional<std::string> text;
        if (auto hot = hotTableDownload.find(key); hot != hotTableDownload.end()) {
            text = hot->second;
            engine::log::Info("got tab from hotTableDownload " + key);
        } else if (const TextSource& source = TextSourceSlot()) {
            text = source(path);
        }
        if (!text) {
            engine::log::Error("GetTextResource failed:" + path);
            return nullptr;
        }
        std::shared_ptr<Table> table = LoadByString(type, *text, tableName, "");
        Cache().Store(tableName, table);
        return table;
    } catch (const std::exception& failure) {
        engine::log::Error("GetTextResource Exception failed: " + tableName +
                           " error: " + failure.what());
    } catch (...) {
        engine::log::Error("GetTextResource Exception failed: " + tableName +
                           " error: unknown failure");
    }
    return nullptr;
}

std::shared_ptr<Table> TableDatabase::LoadByString(const ValueType& type, std::string_view reader,
                                                   const std::string& tableName,
                                                   std::string_view md5) {
    LineReader lines(reader);
    std::string_view header;
    if (!FindHeader(lines, header) || header.empty()) {
        return nullptr;
    }

    std::vector<Column> columns;
    CellReader headerCells(header);
    for (std::string_view name; headerCells.Next(name);) {
        Column& column = columns.emplace_back();
        column.info = ResolveColumn(type, name);
        column.route = RouteOf(column.info);
    }
    const FieldInfo* keyField = columns[mainKey].info.filedinfo;
    if (!keyField) {
        engine::log::Error(engine::Format("{0} mainkey 不存在!!!", tableName));
        return nullptr;
    }
    const ValueType& keyType = keyField->Type();

    auto table = std::make_shared<Table>();
    table->type = &type;
    table->md5 = md5.empty() ? CalcMD5CRC(reader) : std::string(md5);
    // At most one row per line: room for them all up front costs one quick count.
    table->Reserve(CountLineFeeds(reader));

    RecordMaker records(type, reader);
    CellScratch scratch;
    BackslashFinder backslashes(reader);
    for (std::string_view line; lines.Next(line);) {
        if (line.empty() || line.front() == kComment) {
            continue;
        }
        CellReader cells(line);
        std::string_view cell;
        cells.Next(cell);
        if (cell.empty()) {
            continue;  // a row without a key
        }
        void* section = nullptr;
        std::shared_ptr<Conditionable> record = records.Make(section);
        const bool escapes = backslashes.In(line);
        std::size_t column = 0;
        do {
            if (!cell.empty()) {
                ReadCell(section, type, columns[column],
                         escapes ? Unescape(cell, scratch.unescaped) : cell, scratch);
            }
        } while (++column < columns.size() && cells.Next(cell));

        if (keyType.keyOf) {
            TableKey key = keyType.keyOf(keyType, keyField->In(section));
            table->SetSection(key, std::move(record));
        }
    }
    return table;
}

std::string TableDatabase::CalcMD5CRC(std::string_view input) {
    return engine::md5::Hex(engine::md5::OfBytes(input), /*upperCase=*/true);
}

void TableDatabase::UnLoad(const std::string& tableName) {
    Cache().Remove(tableName);
}

void TableDatabase::UnLoadAll() {
    engine::log::Warning("UnloadAll 配置表！！是否合理？");
    Cache().Clear();
}

void TableDatabase::OnLanguageChanged(const std::any& o) {
    UnLoadAll();
}

void TableDatabase::ReLoadFromMemory() {
    engine::log::Info(engine::Format("ReLoadFromMemory {0} ", hotTableDownload.size()));
    int count = 0;
    for (const auto& [downloadKey, text] : hotTableDownload) {
        for (const std::string& name : Cache().Names()) {
            if (DownloadKey(name) != downloadKey) {
                continue;
            }
            const std::shared_ptr<Table> cached = Cache().Find(name);
            if (!cached || !cached->type) {
                continue;
            }
            const std::string digest = CalcMD5CRC(text);
            if (cached->md5 == digest) {
                continue;
            }
            engine::log::Info(downloadKey + " Reload");
            try {
                if (std::shared_ptr<Table> table =
                        LoadByString(*cached->type, text, name, digest)) {
                    Cache().Store(name, std::move(table));
                    ++count;
                }
            } catch (const std::exception& failure) {
                engine::log::Error("ReLoadFromMemory failed: " + name +
                                   " error: " + failure.what());
            }
        }
    }
    if (count > 0) {
        engine::log::Info(engine::Format("count = {0}", count));
    }
}

std::string TableDatabase::RemoveComment(std::string_view txtTab, bool remove__s) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (txtTab.starts_with(kByteOrderMark)) {
        txtTab.remove_prefix(kByteOrderMark.size());
    }
    std::string out;
    std::vector<std::string_view> header;
    std::vector<std::size_t> kept;  // the header columns that are written
    std::size_t pos = 0;
    while (pos <= txtTab.size()) {
        std::size_t end = txtTab.find(kLineEnd, pos);
        if (end == std::string_view::npos) {
            end = txtTab.size();
        }
        const std::string_view line = txtTab.substr(pos, end - pos);
        pos = end + kLineEnd.size();
        if (line.empty() || line.front() == kComment) {
            continue;
        }
        const std::vector<std::string_view> cells = SplitCells(line);
        if (header.empty()) {
            header = cells;
            for (std::size_t c = 0; c < header.size(); ++c) {
                if (!header[c].empty() && !(remove__s && header[c].ends_with("__s"))) {
                    kept.push_back(c);
                }
            }
        }
        if (cells.size() != header.size()) {
            engine::log::Error(
                engine::Format("wrong line:{0} {1}!={2}", line, cells.size(), header.size()));
        }
        for (std::size_t c : kept) {
            if (c < cells.size()) {
                out += cells[c];
            }
            out += fieldDilimiter;
        }
        out += kLineEnd;
    }
    return out;
}

std::string TableDatabase::trimSpace(std::string_view valueStr, std::string_view splitCh1,
                                     std::string_view splitCh2) {
    if (!splitCh1.empty() && OpensWith(valueStr, splitCh1.front())) {
        return std::string(valueStr);
    }
    std::string enclosed;
    enclosed.reserve(splitCh1.size() + valueStr.size() + splitCh2.size());
    enclosed += splitCh1;
    enclosed += valueStr;
    enclosed += splitCh2;
    return enclosed;
}

std::string TableDatabase::DownloadKey(std::string_view tableName) {
    std::string key = std::string(tablesPath) + std::string(tableName);
    for (char& c : key) {
        if (c == '/') {
            c = '_';
        }
    }
    return key + std::string(tableExtension);
}
