#include "engine/internal/store_open.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "engine/log.h"
#include "engine/store.h"

namespace engine::store_internal {
namespace {

namespace fs = std::filesystem;

// SQLite's companion files of a database, moved aside together with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

constexpr const char* kSelectSql = "SELECT value FROM kv WHERE key = ?1";
constexpr const char* kUpsertSql =
    "INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
    "excluded.value";

enum class Outcome { Ok, Damaged, Failed };

struct Attempt {
    Outcome outcome = Outcome::Failed;
    std::string reason;
};

bool IsDamageCode(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

Attempt FromCode(sqlite3* db, int code) {
    return {IsDamageCode(code) ? Outcome::Damaged : Outcome::Failed,
            db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code)};
}

// Runs one statement and hands the statement at each row to `row`, which answers false to stop
// early. Returns SQLITE_OK or the error of the run.
template <class RowFn>
int Query(sqlite3* db, const char* sql, RowFn row) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        return rc;
    }
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!row(stmt)) {
            rc = SQLITE_DONE;
            break;
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text != nullptr
               ? std::string(reinterpret_cast<const char*>(text),
                             static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
               : std::string();
}

// The integrity report as one short log line: its lines joined, cut after a few of them.
std::string OneLine(std::string_view report) {
    constexpr std::size_t kMaxLength = 200;
    std::string line;
    for (char c : report) {
        if (c == '\n') {
            line += "; ";
        } else {
            line += c;
        }
    }
    if (line.size() > kMaxLength) {
        line.resize(kMaxLength);
        line += "...";
    }
    return line;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           sqlite3_strnicmp(a.data(), b.data(), static_cast<int>(a.size())) == 0;
}

// Checks that an existing file is an intact database whose kv table has the shape the store
// writes. Reads only: a damaged file must reach the move aside byte for byte. integrity_check
// also compares the key index with the table (quick_check does not: an index entry pointing
// at the wrong row passes it, and reads of that key then give another key's value); on a store
// of a few hundred keys and long role lists it costs about a millisecond.
Attempt Validate(sqlite3* db, bool* needsTable) {
    std::string check;
    int rc = Query(db, "PRAGMA integrity_check(10)", [&](sqlite3_stmt* stmt) {
        if (!check.empty()) {
            check += '\n';
        }
        check += ColumnText(stmt, 0);
        return true;
    });
    if (rc != SQLITE_OK) {
        return FromCode(db, rc);
    }
    if (check != "ok") {
        return {Outcome::Damaged, "integrity check: " + OneLine(check)};
    }

    int objects = 0;
    std::string kvType;
    rc = Query(db, "SELECT name, type FROM sqlite_master", [&](sqlite3_stmt* stmt) {
        ++objects;
        if (EqualsNoCase(ColumnText(stmt, 0), "kv")) {
            kvType = ColumnText(stmt, 1);
        }
        return true;
    });
    if (rc != SQLITE_OK) {
        return FromCode(db, rc);
    }
    if (objects == 0) {
        // A new or empty database (also one made by a run killed before its first set).
        *needsTable = true;
        return {Outcome::Ok, {}};
    }
    if (kvType.empty()) {
        return {Outcome::Damaged, "it has no kv table"};
    }
    if (kvType != "table") {
        return {Outcome::Damaged, "its kv is a " + kvType + ", not a table"};
    }

    bool keyOk = false;
    bool valueOk = false;
    int columns = 0;
    rc = Query(db, "PRAGMA table_info(kv)", [&](sqlite3_stmt* stmt) {
        ++columns;
        std::string name = ColumnText(stmt, 1);
        std::string type = ColumnText(stmt, 2);
        int pk = sqlite3_column_int(stmt, 5);
        if (name == "key") {
            keyOk = pk == 1 && EqualsNoCase(type, "TEXT");
        } else if (name == "value") {
            valueOk = pk == 0;
        }
        return true;
    });
    if (rc != SQLITE_OK) {
        return FromCode(db, rc);
    }
    if (columns != 2 || !keyOk || !valueOk) {
        return {Outcome::Damaged, "its kv table is not kv(key TEXT PRIMARY KEY, value)"};
    }
    return {Outcome::Ok, {}};
}

Attempt Configure(OpenedDb& opened, bool needsTable, bool inMemory) {
    sqlite3* db = opened.db;
    if (opened.readOnly && needsTable) {
        return {Outcome::Failed, "it holds no store yet and cannot be written"};
    }
    if (!inMemory && !opened.readOnly) {
        std::string mode;
        int rc = Query(db, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* stmt) {
            mode = ColumnText(stmt, 0);
            return false;
        });
        if (rc != SQLITE_OK) {
            return FromCode(db, rc);
        }
        if (!EqualsNoCase(mode, "wal")) {
            log::Warning(Format("Store: {0} runs in journal mode {1}, not WAL", opened.path, mode));
        }
        rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            return FromCode(db, rc);
        }
    }
    if (needsTable) {
        int rc = sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value)",
                              nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            return FromCode(db, rc);
        }
    }
    for (auto [sql, stmt] : {std::pair{kSelectSql, &opened.select}, {kUpsertSql, &opened.upsert}}) {
        int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
        if (rc != SQLITE_OK) {
            return FromCode(db, rc);
        }
    }
    return {Outcome::Ok, {}};
}

// The path as an SQLite URI that opens the file as immutable: read without locks or journal
// files, for a folder where SQLite cannot make the shared-memory file a WAL store needs.
std::string ImmutableUri(const std::string& path) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20) {
            constexpr const char* kHex = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xf];
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?immutable=1";
}

enum class Access { ReadWrite, ReadOnly, Immutable };

Attempt TryOpen(const std::string& path, OpenedDb& opened, Access access) {
    opened.path = path;
    opened.readOnly = access != Access::ReadWrite;
    bool inMemory = path.empty();
    int mode = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    std::string name = inMemory ? ":memory:" : path;
    if (access == Access::ReadOnly) {
        mode = SQLITE_OPEN_READONLY;
    } else if (access == Access::Immutable) {
        mode = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        name = ImmutableUri(path);
    }
    int rc = sqlite3_open_v2(name.c_str(), &opened.db, mode | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        return FromCode(opened.db, rc);
    }
    sqlite3_extended_result_codes(opened.db, 1);
    sqlite3_busy_timeout(opened.db, kBusyTimeoutMs);
    bool needsTable = inMemory;
    if (!inMemory) {
        // Closing the last connection of a WAL database checkpoints into the file; a file
        // found damaged must be closed without that write.
        sqlite3_db_config(opened.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        Attempt valid = Validate(opened.db, &needsTable);
        if (valid.outcome != Outcome::Ok) {
            return valid;
        }
    }
    Attempt configured = Configure(opened, needsTable, inMemory);
    if (configured.outcome == Outcome::Ok && !inMemory) {
        sqlite3_db_config(opened.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    }
    return configured;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// Whether this process may write there, asked of the kernel by opening for writing (a folder:
// an unnamed file that vanishes on close), since the permission bits do not tell for root, and
// a file opened so is not changed. Errors other than a refusal leave the answer to SQLite.
bool Writable(const std::string& path, bool folder) {
    const int fd = folder ? open(path.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600)
                          : open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        close(fd);
        return true;
    }
    if (folder && (errno == EOPNOTSUPP || errno == EINVAL || errno == EISDIR)) {
        // A file system without unnamed files: the permission bits are the best answer left.
        return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
    }
    return errno != EACCES && errno != EPERM && errno != EROFS;
}

// SQLite writes its journal files beside the store, so the folder must take writes too.
bool StoreWritable(const std::string& dataDir, const std::string& path) {
    return Writable(dataDir, true) && (!Exists(path) || Writable(path, false));
}

// Opens the store as it can be: read-write, or read-only when it cannot be written; a read-only
// store that SQLite cannot open for want of its shared-memory file is read as immutable (then
// without what a journal left by a killed run holds, if SQLite cannot read that either).
Attempt TryOpenAsWritable(const std::string& dataDir, const std::string& path, OpenedDb& opened) {
    if (StoreWritable(dataDir, path)) {
        return TryOpen(path, opened, Access::ReadWrite);
    }
    Attempt attempt = TryOpen(path, opened, Access::ReadOnly);
    if (attempt.outcome == Outcome::Failed && Exists(path)) {
        Close(opened);
        attempt = TryOpen(path, opened, Access::Immutable);
    }
    return attempt;
}

// Renames without ever replacing an existing file: EEXIST when `to` exists.
int RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // File systems without RENAME_NOREPLACE: check first (the store has one writer).
    if (Exists(to)) {
        return EEXIST;
    }
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

bool NameIsFree(const std::string& name) {
    if (Exists(name)) {
        return false;
    }
    for (const char* suffix : kCompanions) {
        if (Exists(name + suffix)) {
            return false;
        }
    }
    return true;
}

// Moves the store file and its companions to the first free store.db.damaged-<time>[-N].
// Returns the error text, empty on success; `aside` gets the name chosen.
std::string MoveAside(const std::string& path, std::string* aside) {
    const std::string base = path + ".damaged-" + std::to_string(std::time(nullptr));
    int error = EEXIST;
    for (int n = 1; n <= 1000 && error == EEXIST; ++n) {
        *aside = n == 1 ? base : base + "-" + std::to_string(n);
        error = NameIsFree(*aside) ? RenameNoReplace(path, *aside) : EEXIST;
    }
    if (error != 0) {
        return std::strerror(error);
    }
    for (const char* suffix : kCompanions) {
        const std::string companion = path + suffix;
        if (Exists(companion)) {
            int companionError = RenameNoReplace(companion, *aside + suffix);
            if (companionError != 0) {
                return Format("moving {0}: {1}", companion, std::strerror(companionError));
            }
        }
    }
    return {};
}

}  // namespace

void Close(OpenedDb& opened) {
    sqlite3_finalize(opened.select);
    sqlite3_finalize(opened.upsert);
    sqlite3_close_v2(opened.db);
    opened = OpenedDb{};
}

OpenedDb OpenInMemory() {
    OpenedDb opened;
    Attempt attempt = TryOpen({}, opened, Access::ReadWrite);
    if (attempt.outcome != Outcome::Ok) {
        log::Error(
            Format("Store: cannot make an in-memory store: {0}; nothing is kept", attempt.reason));
        Close(opened);
    }
    return opened;
}

namespace {

// Memory standing in for a file store: the game goes on, and the store says why nothing it
// keeps will last.
OpenedDb InMemoryBecause(std::string trouble) {
    OpenedDb opened = OpenInMemory();
    opened.trouble = std::move(trouble);
    return opened;
}

}  // namespace

OpenedDb OpenInFolder(const std::string& dataDir) {
    constexpr std::string_view kNothingSaved = "using an in-memory store, nothing will be saved";
    if (dataDir.empty()) {
        log::Error(Format("Store: no data folder given; {0}", kNothingSaved));
        return InMemoryBecause("no data folder");
    }
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        log::Error(Format("Store: cannot make the data folder {0}: {1}; {2}", dataDir, ec.message(),
                          kNothingSaved));
        return InMemoryBecause("the data folder cannot be made");
    }
    const std::string path = (fs::path(dataDir) / Store::kFileName).string();

    OpenedDb opened;
    Attempt attempt = TryOpenAsWritable(dataDir, path, opened);
    if (attempt.outcome == Outcome::Damaged) {
        Close(opened);
        std::string aside;
        std::string moveError = MoveAside(path, &aside);
        if (!moveError.empty()) {
            log::Error(Format(
                "Store: {0} is not a readable store ({1}) and could not be moved aside to {2}: "
                "{3}; {4}",
                path, attempt.reason, aside, moveError, kNothingSaved));
            return InMemoryBecause("the damaged store cannot be moved aside");
        }
        log::Error(Format(
            "Store: {0} is not a readable store ({1}); moved it aside to {2} and started a new "
            "empty store",
            path, attempt.reason, aside));
        attempt = TryOpenAsWritable(dataDir, path, opened);
        opened.movedAside = aside;
    }
    if (attempt.outcome != Outcome::Ok) {
        log::Error(Format("Store: cannot open {0}: {1}; {2}", path, attempt.reason, kNothingSaved));
        const std::string aside = opened.movedAside;
        Close(opened);
        OpenedDb inMemory = InMemoryBecause("the store cannot be opened");
        inMemory.movedAside = aside;
        return inMemory;
    }
    if (opened.readOnly) {
        log::Error(Format(
            "Store: {0} cannot be written (read-only); its values are read, nothing will be saved",
            path));
        opened.trouble = "the store is read-only";
        return opened;
    }
    log::Info(Format("Store: opened {0}", path));
    return opened;
}

}  // namespace engine::store_internal
