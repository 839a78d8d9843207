/*
 * Loads text tables through a name-keyed cache, and rebuilds cached ones from downloaded texts. A
 * load looks in the cache first, then takes the downloaded text or asks the installed source, lets
 * the table builder parse it, settles how the digest is obtained and stores the result. The cache
 * and the text source are process-wide state reached through accessor functions; only the cache
 * has a lock. The reload step depends on the digests to tell changed texts from unchanged ones.
 * The remaining functions work on table text alone and touch neither.
 */
#include "data/table_database.h"

#include <cstdint>
#include <exception>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/table_builder.h"
#include "data/table_digest.h"
#include "data/table_text.h"
#include "engine/log.h"

namespace {

using table_text::kComment;
using table_text::kLineEnd;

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
        // Declared before the lock so it is destroyed after it: the tables are swapped out under
        // the lock, but their records are freed once other threads can use the cache again.
        std::unordered_map<std::string, std::shared_ptr<Table>> removed;
        std::lock_guard lock(mutex_);
        removed.swap(tables_);
    }
    // A snapshot, so a caller can go through the names while calling Find and Store, which take
    // the same non-recursive mutex.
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

// Where table texts come from; the app installs the application package (app::PrepareGame).
TableDatabase::TextSource& TextSourceSlot() {
    static TableDatabase::TextSource source;
    return source;
}

// The cells are views into `line`, so they last only as long as the text behind it.
std::vector<std::string_view> SplitCells(std::string_view line) {
    std::vector<std::string_view> cells;
    table_text::CellReader reader(line);
    for (std::string_view cell; reader.Next(cell);) {
        cells.push_back(cell);
    }
    return cells;
}

}  // namespace

// The slot has no lock, so install the source before loads can run on other threads.
void TableDatabase::SetTextSource(TextSource source) {
    TextSourceSlot() = std::move(source);
}

std::shared_ptr<Table> TableDatabase::Load(const ValueType& type, const std::string& tableName) {
    // Find gives null both for an unknown name and for one stored without a table, so either way
    // the text is read again.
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
        // Only a text that could not be had stops here. An empty one goes on to the builder, and
        // if that finds no table, none is stored under the name.
        if (!text) {
            engine::log::Error("GetTextResource failed:" + path);
            return nullptr;
        }
        // Moving the string selects the overload for owned text, so the table can keep it for its
        // digest without a copy. The empty digest argument asks for that deferred digest.
        std::shared_ptr<Table> table = LoadByString(type, std::move(*text), tableName, "");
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
    std::shared_ptr<Table> table = table_builder::Build(type, reader, tableName);
    if (table) {
        if (md5.empty()) {
            // `reader` is only a view of the caller's text, so the deferred digest needs its own
            // copy.
            table->md5.DigestOnFirstRead(std::string(reader));
        } else {
            table->md5 = std::string(md5);
        }
    }
    return table;
}

std::shared_ptr<Table> TableDatabase::LoadOwnedText(const ValueType& type, std::string reader,
                                                    const std::string& tableName,
                                                    std::string_view md5) {
    // Build must read the text before the move below gives it away.
    std::shared_ptr<Table> table = table_builder::Build(type, reader, tableName);
    if (table) {
        if (md5.empty()) {
            table->md5.DigestOnFirstRead(std::move(reader));
        } else {
            table->md5 = std::string(md5);
        }
    }
    return table;
}

std::string TableDatabase::CalcMD5CRC(std::string_view input) {
    return TableDigest::Of(input);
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
        // No stop at the first match, because several names can share one key: "ui/Shop" and
        // "ui_Shop" both give "tables_ui_Shop.tab". The key cannot be turned back into a name,
        // hence the comparison per cached name.
        for (const std::string& name : Cache().Names()) {
            if (DownloadKey(name) != downloadKey) {
                continue;
            }
            const std::shared_ptr<Table> cached = Cache().Find(name);
            // The entry may hold no table or have been unloaded since the names were taken;
            // without a record type there is nothing to rebuild with.
            if (!cached || !cached->type) {
                continue;
            }
            const std::string digest = CalcMD5CRC(text);
            // The first comparison makes the cached table work out its deferred digest and release
            // the text it kept.
            if (cached->md5 == digest) {
                continue;
            }
            engine::log::Info(downloadKey + " Reload");
            // Caught per table, so one bad text leaves its old table in the cache and the others
            // still reload. A text that yields no table keeps the old one too.
            try {
                // Passing the digest already computed saves a copy of the text and a second hash.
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
    // Goes first, since a mark in front of '#' would hide a leading comment and make it the
    // header.
    if (txtTab.starts_with(kByteOrderMark)) {
        txtTab.remove_prefix(kByteOrderMark.size());
    }
    std::string out;
    std::vector<std::string_view> header;
    std::vector<std::size_t> kept;  // the header columns that are written
    std::size_t pos = 0;
    // A last line without CR LF is still handled. After a final CR LF, `pos` equals the size and
    // gives one empty line, which is skipped; the next step goes past the end.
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
        // A mismatch is only logged and the row is still written. With kept columns 0 and 1, the
        // row "7" becomes "7", tab, tab, CR LF, while cells beyond the header are dropped.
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
    // The emptiness test protects front(). Only the opening is checked: with "[" and "]", "1,2"
    // becomes "[1,2]", but "[1" comes back unchanged.
    if (!splitCh1.empty() && table_text::OpensWith(valueStr, splitCh1.front())) {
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
