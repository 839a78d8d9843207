// TableDatabase: loads text tables by name, builds a Table of records of a given record type,
// keeps it in a cache keyed by the table name and hands managers typed views of it.
//
// Table text: lines end with CR LF (a lone LF does not end a line, and text after the last
// CR LF is not read); lines starting with '#' are comments; the first other line is the header
// of tab-separated column names, each naming a record field (a leading "sz_", "js_" or "b_" and
// a trailing "__s" are dropped); every later non-empty line is a row of tab-separated cells,
// keyed by its first cell. Cells are read with the value syntax (data/formatter.h), or as JSON
// for fields marked with JsonObjectAttribute.
//
// A bad table never leaves part of itself behind: a failure while building it abandons the
// whole table, which is reported and gives no table. The cache is the one lock-protected map
// of the table layer, so loads may run on any thread; the map of downloaded texts is not
// synchronised and is meant for the main thread.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "data/conditionable.h"
#include "data/table.h"
#include "data/table_t.h"
#include "data/type_of.h"
#include "data/value_type.h"

class TableDatabase {
public:
    static constexpr char fieldDilimiter = '\t';
    static constexpr int mainKey = 0;
    static constexpr std::string_view tablesPath = "tables/";
    static constexpr std::string_view tableExtension = ".tab";

    // Downloaded table texts by download key (see DownloadKey); they take the place of the
    // packaged text of the same table. Nothing in the game fills it yet.
    static inline std::map<std::string, std::string> hotTableDownload;

    // Where table texts come from: the text of a resource path such as "tables/RoleConfig.tab",
    // the empty text for a missing resource, or nothing when no text can be had at all.
    using TextSource = std::function<std::optional<std::string>(const std::string& path)>;
    // Replaces the text source. The game installs the application package at boot
    // (app::PrepareGame); tests install fixtures. With no source (the default, or after
    // SetTextSource(nullptr)) every load fails with a logged error.
    static void SetTextSource(TextSource source);

    // The per-column information made once from the header line.
    struct FieldInfoEx {
        const FieldInfo* filedinfo = nullptr;  // the field the column names, or none
        int TypeAttrCount = 0;                 // JsonObjectAttribute markers on the field's type
        int FieldAttrCount = 0;                // JsonObjectAttribute markers on the field
    };

    // A typed view of the cached table, or none when there is no table.
    template <class T>
    static std::shared_ptr<TableT<T>> Load(const std::string& tableName) {
        static_assert(std::is_base_of_v<Conditionable, T>,
                      "table records derive from Conditionable");
        std::shared_ptr<Table> table = Load(TypeOf<T>(), tableName);
        return table ? std::make_shared<TableT<T>>(std::move(table)) : nullptr;
    }
    // The cached table, or a newly loaded one (then cached, a failed one as none so it is tried
    // again next time). Failures are logged, never raised.
    static std::shared_ptr<Table> Load(const ValueType& type, const std::string& tableName);
    // Builds a table of `type` from table text, or none when the text holds no table. `md5`
    // becomes the table's digest; when empty, the digest of `reader`, which is worked out from
    // a copy of the text when first read (data/table_digest.h). Raises TableError (or any
    // failure of record creation) when the table cannot be built.
    static std::shared_ptr<Table> LoadByString(const ValueType& type, std::string_view reader,
                                               const std::string& tableName, std::string_view md5);
    // The same for a text handed over (a std::string moved in), which the table keeps for its
    // digest instead of a copy, as Load does with the texts it reads.
    template <class Text>
    requires std::is_same_v<Text, std::string>
    static std::shared_ptr<Table> LoadByString(const ValueType& type, Text&& reader,
                                               const std::string& tableName, std::string_view md5) {
        return LoadOwnedText(type, std::move(reader), tableName, md5);
    }

    // The MD5 digest of the UTF-8 bytes of `input` as 32 upper-case hex digits.
    static std::string CalcMD5CRC(std::string_view input);

    // Drops a table from the cache; views already handed out keep their table.
    static void UnLoad(const std::string& tableName);
    static void UnLoadAll();
    static void OnLanguageChanged(const std::any& o);
    // Rebuilds every cached table whose downloaded text has changed since it was built.
    static void ReLoadFromMemory();

    // A copy of a table text without the byte-order mark, comments and empty lines, every line
    // cut to the header's columns (less the unnamed ones, and those ending in "__s" when
    // `remove__s`), each cell followed by a tab and each line by CR LF.
    static std::string RemoveComment(std::string_view txtTab, bool remove__s);

    // `valueStr` when its first non-white character is the first of `splitCh1`; otherwise
    // `valueStr` enclosed in `splitCh1` and `splitCh2`.
    static std::string trimSpace(std::string_view valueStr, std::string_view splitCh1,
                                 std::string_view splitCh2);

    // The key of a table in hotTableDownload: "tables/" + name with '/' turned into '_', + ".tab".
    static std::string DownloadKey(std::string_view tableName);

private:
    static std::shared_ptr<Table> LoadOwnedText(const ValueType& type, std::string reader,
                                                const std::string& tableName, std::string_view md5);
};
