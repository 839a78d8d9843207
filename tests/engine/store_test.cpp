/*
 * Checks Store from two sides: through its own calls, and through the raw bytes of its folder or a
 * plain SQLite connection to the same file. Most tests set values, close the store by ending its
 * scope or resetting the pointer, and open the folder again, so that what they read has come from
 * disk. Trouble is staged with damaged bytes, a file size limit, a held lock or removed write
 * permission, and each case then checks both the values that remain and what was logged. The log
 * capture is usually started after the setup so that its counts cover only the step under test.
 * The current store, the failure listener and the size limit are process-wide, so tests that touch
 * them must put them back.
 */
#include "engine/store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "support/read_only_folder.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Each test's data folder.
class TempDir : public testing_support::TempDir {
public:
    TempDir() : testing_support::TempDir("brickhop-store") {}
};

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// the same to the caller.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content. The stream is closed on return, so the bytes are there for a store
// opened next.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A second, plain SQLite connection: how a person with the sqlite3 tool sees the file.
class Raw {
public:
    // SQLite creates a file that does not exist yet, which DatabaseMadeWith relies on.
    explicit Raw(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
    ~Raw() { sqlite3_close(db_); }
    void Exec(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error != nullptr ? error : "");
        // The message is allocated by SQLite and must go back through its own free, which accepts
        // null when there was no error.
        sqlite3_free(error);
    }
    // Rows of the query, each column as text (bytes exact, NUL included).
    std::vector<std::vector<std::string>> Rows(const std::string& sql) {
        std::vector<std::vector<std::string>> rows;
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            auto& row = rows.emplace_back();
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                // Asking for the text first converts the value, so an integer 30 arrives as "30"
                // and the byte count taken next is that of the text. Building the string from that
                // count keeps bytes after an embedded NUL.
                auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                row.emplace_back(text != nullptr ? std::string(text, sqlite3_column_bytes(stmt, i))
                                                 : "<null>");
            }
        }
        // A statement left open would make the sqlite3_close in the destructor refuse to close the
        // connection.
        sqlite3_finalize(stmt);
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
};

std::vector<std::string> DamagedNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        // A store moved aside can bring companion files with the same prefix. Skipping them makes
        // one damaged store count as one name.
        if (name.starts_with("store.db.damaged-") && !name.ends_with("-wal") &&
            !name.ends_with("-shm") && !name.ends_with("-journal")) {
            names.push_back(name);
        }
    }
    // Directory iteration has no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Store, EachKindRoundTripsAcrossReopenAsPlainSqliteValues) {
    TempDir dir;
    // Far longer than a 4096-byte page, so the value has to be spread over several pages.
    const std::string bigText(100000, 'j');
    {
        auto store = Store::Open(dir.Str());
        ASSERT_FALSE(store->IsInMemory());
        EXPECT_TRUE(store->SetInt("CoinKey", 30));
        EXPECT_TRUE(store->SetInt("GoldKey", INT_MIN));
        EXPECT_TRUE(store->SetInt("GradeHighesKey", INT_MAX));
        EXPECT_TRUE(store->SetInt("GateLevelKey", 7));
        EXPECT_TRUE(store->SetInt("GateLevelKey", -1));  // the newest set wins
        EXPECT_TRUE(store->SetText("RoleKeys", R"([{"Id":1,"RoleName":"\u5C0F\u732B"}])"));
        EXPECT_TRUE(store->SetText("_curRoleKey", "金币不足"));
        EXPECT_TRUE(store->SetText("empty", ""));
        // The s suffix makes this a three-byte string; as a plain C string it would end after the
        // "a".
        EXPECT_TRUE(store->SetText("nul", "a\0b"s));
        EXPECT_TRUE(store->SetText("big", bigText));
        EXPECT_TRUE(store->SetBool("Music", false));
        EXPECT_TRUE(store->SetBool("ownKey", true));
        EXPECT_TRUE(store->SetInt("changes", 5));
        // A set replaces the kind along with the value: the integer 5 is gone and the key reads as
        // a text without a warning.
        EXPECT_TRUE(store->SetText("changes", "now a text"));
    }
    LogCapture capture;
    auto store = Store::Open(dir.Str());
    EXPECT_EQ(store->GetInt("CoinKey"), 30);
    EXPECT_EQ(store->GetInt("GoldKey"), INT_MIN);
    EXPECT_EQ(store->GetInt("GradeHighesKey"), INT_MAX);
    EXPECT_EQ(store->GetInt("GateLevelKey", 1), -1);
    EXPECT_EQ(store->GetText("RoleKeys"), R"([{"Id":1,"RoleName":"\u5C0F\u732B"}])");
    EXPECT_EQ(store->GetText("_curRoleKey"), "金币不足");
    EXPECT_TRUE(store->HasKey("empty"));
    // A stored empty text is a value, not an absent key, so the default must not be returned.
    EXPECT_EQ(store->GetText("empty", "default"), "");
    EXPECT_EQ(store->GetText("nul"), "a\0b"s);
    EXPECT_EQ(store->GetText("big"), bigText);
    // The defaults here are the opposite of the stored values, so a read that missed the key would
    // fail the check.
    EXPECT_FALSE(store->GetBool("Music", true));
    EXPECT_TRUE(store->GetBool("ownKey", false));
    EXPECT_EQ(store->GetText("changes"), "now a text");
    EXPECT_EQ(capture.CountOf(LogLevel::Error) + capture.CountOf(LogLevel::Warning), 0u);

    // Ints and bools are SQLite integers, texts are SQLite text, in one kv table.
    Raw raw(store->FilePath());
    using Rows = std::vector<std::vector<std::string>>;
    // Keys sort by byte value: capitals come first, then the underscore, then small letters. That
    // is why "_curRoleKey" stands between "Music" and "empty".
    EXPECT_EQ(raw.Rows("SELECT key, typeof(value), value FROM kv WHERE key IN "
                       "('CoinKey', 'GateLevelKey', 'Music', 'ownKey', '_curRoleKey', 'empty') "
                       "ORDER BY key"),
              (Rows{{"CoinKey", "integer", "30"},
                    {"GateLevelKey", "integer", "-1"},
                    {"Music", "integer", "0"},
                    {"_curRoleKey", "text", "金币不足"},
                    {"empty", "text", ""},
                    {"ownKey", "integer", "1"}}));
    // Write-ahead logging is recorded in the database file, so a connection that never asked for
    // it reports it too.
    EXPECT_EQ(raw.Rows("PRAGMA journal_mode"), (Rows{{"wal"}}));
}

TEST(Store, ABatchReachesOtherReadersOnlyWhenItsOutermostScopeEnds) {
    TempDir dir;
    auto store = Store::Open(dir.Str());
    auto other = Store::Open(dir.Str());  // a second connection, as after a restart
    {
        Store::Batch outer(*store);
        EXPECT_TRUE(store->SetInt("CoinKey", 5));
        {
            // The inner scope only joins the outer one. If its end committed, the other connection
            // would already see both keys in the checks below.
            Store::Batch inner(*store);
            EXPECT_TRUE(store->SetText("RoleKeys", "[1,2]"));
        }
        EXPECT_EQ(store->GetInt("CoinKey"), 5) << "a batch reads its own sets";
        // With write-ahead logging a reader is not blocked by the open transaction; it sees the
        // last committed state, which has neither key.
        EXPECT_FALSE(other->HasKey("CoinKey")) << "nothing is committed before the outer end";
        EXPECT_FALSE(other->HasKey("RoleKeys"));
    }
    EXPECT_EQ(other->GetInt("CoinKey"), 5);
    EXPECT_EQ(other->GetText("RoleKeys"), "[1,2]");
    EXPECT_TRUE(store->SetInt("CoinKey", 6)) << "sets after a batch commit one by one again";
    EXPECT_EQ(other->GetInt("CoinKey"), 6);
}

TEST(Store, AbsentKeysGiveTheirDefaultsQuietly) {
    TempDir dir;
    auto store = Store::Open(dir.Str());
    // Started after the open, so the final check covers the reads alone: an absent key is normal
    // and logs nothing.
    LogCapture capture;
    EXPECT_FALSE(store->HasKey("CoinKey"));
    EXPECT_EQ(store->GetInt("CoinKey"), 0);
    EXPECT_EQ(store->GetInt("GateLevelKey", 1), 1);
    EXPECT_EQ(store->GetText("RoleKeys"), "");
    EXPECT_EQ(store->GetText("RoleKeys", "[]"), "[]");
    EXPECT_TRUE(store->GetBool("NoviceGuidKey", true));
    EXPECT_FALSE(store->GetBool("ownKey", false));
    EXPECT_TRUE(capture.Entries().empty());
}

TEST(Store, WrongKindReadsTheDefaultAndWarnsOncePerKey) {
    TempDir dir;
    auto store = Store::Open(dir.Str());
    store->SetText("CoinKey", "thirty");
    store->SetInt("RoleKeys", 3);
    store->SetText("Music", "yes");
    {
        // Values that only a hand edit of the file can make.
        Raw raw(store->FilePath());
        // 4294967296 is 2 to the power 32, whose low 32 bits are all zero. A read that merely cut
        // it down would give 0, so the default of 2 below tells the two apart.
        raw.Exec(
            "INSERT INTO kv VALUES ('real', 1.5), ('blob', x'00ff'), ('null', NULL), "
            "('wide', 4294967296)");
    }
    LogCapture capture;
    EXPECT_EQ(store->GetInt("CoinKey"), 0);
    EXPECT_EQ(store->GetInt("CoinKey", 9), 9);  // same key again: no second warning
    EXPECT_EQ(store->GetText("RoleKeys", "[]"), "[]");
    EXPECT_TRUE(store->GetBool("Music", true));
    EXPECT_EQ(store->GetInt("real", 4), 4);
    EXPECT_EQ(store->GetText("blob"), "");
    EXPECT_FALSE(store->GetBool("null", false));
    EXPECT_EQ(store->GetInt("wide", 2), 2);
    // Eight reads over seven keys: "CoinKey" is read twice but warns once.
    EXPECT_EQ(capture.CountOf(LogLevel::Warning), 7u);
    EXPECT_TRUE(capture.Contains(
        LogLevel::Warning, "Store: \"CoinKey\" holds a text, not an int; reading the default 0"));
    EXPECT_TRUE(capture.Contains(
        LogLevel::Warning,
        "Store: \"RoleKeys\" holds an int, not a text; reading the default \"[]\""));
    EXPECT_TRUE(capture.Contains(
        LogLevel::Warning,
        "Store: \"wide\" holds an integer beyond 32 bits, not an int; reading the default 2"));

    // A set of the key makes a later wrong read worth a warning again.
    store->SetText("CoinKey", "again");
    capture.Clear();
    EXPECT_EQ(store->GetInt("CoinKey"), 0);
    EXPECT_EQ(capture.CountOf(LogLevel::Warning), 1u);

    // Bools are integers: the two kinds read as each other without a warning.
    capture.Clear();
    store->SetBool("Shake", true);
    store->SetInt("GateLevelKey", 2);
    store->SetInt("zero", 0);
    EXPECT_EQ(store->GetInt("Shake"), 1);
    // A stored integer other than 0 reads as true, here 2, and the 0 below as false even though
    // its default is true.
    EXPECT_TRUE(store->GetBool("GateLevelKey", false));
    EXPECT_FALSE(store->GetBool("zero", true));
    EXPECT_TRUE(capture.Entries().empty());
}

TEST(Store, KeysAndTextsAreDataNeverSql) {
    TempDir dir;
    // Quotes, SQL fragments, a parameter mark, wildcards, the empty key and a NUL are all legal
    // keys. "a" and "a\0b" are both present so that cutting a key at the NUL would make them
    // collide.
    const std::vector<std::string> keys = {
        "it's",
        "\"quoted\"",
        "'); DROP TABLE kv; --",
        "x' OR '1'='1",
        "?1",
        "%_*",
        "金币",
        "🎲 dice",
        "",
        "a",
        "a\0b"s,
        "key with  spaces\nand a newline",
    };
    {
        auto store = Store::Open(dir.Str());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // Each key holds the next key's text plus a quote and a comment mark, the last one
            // wrapping round to the first. The odd strings thus pass through the value as well,
            // and two keys mixed up would show.
            ASSERT_TRUE(store->SetText(keys[i], keys[(i + 1) % keys.size()] + "'; --"));
        }
    }
    auto store = Store::Open(dir.Str());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(store->GetText(keys[i]), keys[(i + 1) % keys.size()] + "'; --") << "key #" << i;
    }
    EXPECT_FALSE(store->HasKey("x"));
    // Cut at its NUL this key would become "a", which is stored, so false proves that the full
    // length is compared.
    EXPECT_FALSE(store->HasKey("a\0"s));
    Raw raw(store->FilePath());
    // Twelve keys must give twelve rows: none merged with another and the table still there.
    EXPECT_EQ(raw.Rows("SELECT count(*) FROM kv"),
              (std::vector<std::vector<std::string>>{{std::to_string(keys.size())}}));
    // The NUL is built with char(0) because the query is passed as a C string and would end at a
    // real one.
    EXPECT_EQ(raw.Rows("SELECT key FROM kv WHERE key = 'a' || char(0) || 'b'").size(), 1u);
}

// A real store of several pages, as bytes, to be damaged in different ways.
std::string HealthyStoreBytes() {
    TempDir dir;
    {
        auto store = Store::Open(dir.Str());
        // The values alone are 30000 bytes, enough for several pages. The insertion order matters
        // as well: IndexPointingAtAnotherRow counts on "role123" being the 124th row.
        for (int i = 0; i < 300; ++i) {
            store->SetText("role" + std::to_string(i),
                           std::string(100, static_cast<char>('a' + i % 26)));
        }
    }  // closing checkpoints the journal into the file
    return ReadBytes(dir.File("store.db"));
}

// The result of SQLite's quick_check on a file of these bytes.
std::string QuickCheckOf(const std::string& bytes) {
    TempDir dir;
    WriteBytes(dir.File("copy.db"), bytes);
    Raw raw(dir.File("copy.db"));
    // Gives "ok" in a single row when nothing is found. This check does not compare indexes with
    // their tables, the gap that the damage below is made for.
    auto rows = raw.Rows("PRAGMA quick_check");
    return rows.empty() ? "" : rows[0][0];
}

// A healthy store whose key index sends "role123" to the row of "role124": the pages are all
// well formed, so only a check that compares the index with its table finds it.
std::string IndexPointingAtAnotherRow(const std::string& healthy) {
    // Keys went in as role0, role1, ...: "role123" is row 124, a one-byte integer after the key
    // in its index entry (in the table the key is followed by its value instead).
    const std::string entry = "role123"s + static_cast<char>(124);
    std::string damaged = healthy;
    const std::size_t at = damaged.find(entry);
    // These are EXPECT and not ASSERT because gtest allows a fatal check only in a function that
    // returns void. The search result is therefore tested again before it is used as an index.
    EXPECT_NE(at, std::string::npos);
    // A second match would mean that the bytes found might not be the index entry.
    EXPECT_EQ(damaged.find(entry, at + 1), std::string::npos);
    if (at != std::string::npos) {
        // Row 125 holds "role124". 125 still fits in one signed byte, so the entry keeps its
        // length and nothing else on the page has to move.
        damaged[at + entry.size() - 1] = static_cast<char>(125);
    }
    EXPECT_EQ(QuickCheckOf(damaged), "ok") << "a damage that quick_check would let through";
    return damaged;
}

// Makes a sound SQLite file whose tables are whatever the statement says, for stores that are
// wrong in their schema and not in their bytes.
std::string DatabaseMadeWith(const std::string& sql) {
    TempDir dir;
    {
        Raw raw(dir.File("made.db"));
        raw.Exec(sql);
    }
    return ReadBytes(dir.File("made.db"));
}

TEST(Store, DamagedFileIsMovedAsideUntouchedAndANewStoreIsUsed) {
    const std::string healthy = HealthyStoreBytes();
    // More than eight pages guarantees that the cut at half still leaves over four whole ones, and
    // that page two exists to be overwritten.
    ASSERT_GT(healthy.size(), 8 * 4096u);
    // The fixed seed gives the same garbage in every run.
    std::mt19937 random(7);
    std::string garbage(8192, '\0');
    for (char& c : garbage) {
        c = static_cast<char>(random());
    }
    std::string pageTwoOverwritten = healthy;
    // Bytes 4096 to 8191 are the second page. The first, with the file header and the schema,
    // stays whole, so the file still looks like a database when opened.
    pageTwoOverwritten.replace(4096, 4096, garbage.substr(0, 4096));

    struct Case {
        const char* name;
        std::string bytes;
        std::string wal;  // a companion file next to it, when not empty
    };
    // The first seven cases break the bytes: 50 bytes, for example, is less than SQLite's 100-byte
    // header. The last five are sound databases in which kv is missing or is not a table with a
    // text key named "key" as primary key and a "value" column.
    const Case cases[] = {
        {"garbage bytes", garbage, "not a journal either"},
        {"a text file", "hello, this is not a database\n", ""},
        {"cut inside the header", healthy.substr(0, 50), ""},
        {"cut after the first page", healthy.substr(0, 4096), ""},
        {"cut halfway", healthy.substr(0, healthy.size() / 2), ""},
        {"a page overwritten", pageTwoOverwritten, ""},
        {"an index entry pointing at another row", IndexPointingAtAnotherRow(healthy), ""},
        {"no kv table", DatabaseMadeWith("CREATE TABLE settings(a, b)"), ""},
        {"kv of other columns", DatabaseMadeWith("CREATE TABLE kv(k TEXT PRIMARY KEY, v)"), ""},
        {"kv keyed by integers",
         DatabaseMadeWith("CREATE TABLE kv(key INTEGER PRIMARY KEY, value)"), ""},
        {"kv without a key", DatabaseMadeWith("CREATE TABLE kv(key TEXT, value)"), ""},
        {"kv is a view",
         DatabaseMadeWith("CREATE TABLE t(key TEXT PRIMARY KEY, value);"
                          "CREATE VIEW kv AS SELECT * FROM t"),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("store.db");
        WriteBytes(path, c.bytes);
        if (!c.wal.empty()) {
            // SQLite pairs a journal with its database by name, so this one has to move along with
            // the file. Left behind, it would sit next to the new store.
            WriteBytes(path + "-wal", c.wal);
        }
        LogCapture capture;
        auto store = Store::Open(dir.Str());

        ASSERT_FALSE(store->IsInMemory());
        EXPECT_EQ(store->FilePath(), path);
        const auto damaged = DamagedNames(dir.Path());
        ASSERT_EQ(damaged.size(), 1u);
        const std::string aside = dir.File(damaged[0]);
        const std::string stamp = damaged[0].substr(std::string("store.db.damaged-").size());
        EXPECT_FALSE(stamp.empty());
        EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos) << stamp;
        // The copy must equal the original byte for byte, so the checks that found the damage may
        // not have written to the file.
        EXPECT_EQ(ReadBytes(aside), c.bytes);
        if (!c.wal.empty()) {
            EXPECT_EQ(ReadBytes(aside + "-wal"), c.wal);
        }

        ASSERT_EQ(capture.CountOf(LogLevel::Error), 1u);
        const std::string& message = capture.Entries()[0].message;
        // The reason inside the brackets differs from case to case and is left unchecked.
        EXPECT_TRUE(message.starts_with("Store: " + path + " is not a readable store ("))
            << message;
        EXPECT_NE(message.find("moved it aside to " + aside + " and started a new empty store"),
                  std::string::npos)
            << message;

        // The new store is empty, keeps what is set, and opens cleanly afterwards.
        EXPECT_FALSE(store->HasKey("role1"));
        EXPECT_TRUE(store->SetInt("CoinKey", 12));
        // The store is closed first so that the next open has to read the new file from disk.
        store.reset();
        capture.Clear();
        store = Store::Open(dir.Str());
        EXPECT_EQ(store->GetInt("CoinKey"), 12);
        EXPECT_EQ(capture.CountOf(LogLevel::Error), 0u);
        // Still one: opening the replacement must not move anything aside again.
        EXPECT_EQ(DamagedNames(dir.Path()).size(), 1u);
    }
}

TEST(Store, MovingAsideNeverReplacesAnEarlierDamagedFile) {
    TempDir dir;
    // Names the move could pick within the next seconds are already taken.
    const std::time_t now = std::time(nullptr);
    std::vector<std::string> earlier;
    // The names end in a time in seconds. Taking the present one and the next three forces the
    // move to find another name, as long as the test runs within that span.
    for (std::time_t t = now; t <= now + 3; ++t) {
        earlier.push_back(dir.File("store.db.damaged-" + std::to_string(t)));
        WriteBytes(earlier.back(), "earlier " + std::to_string(t));
    }
    WriteBytes(dir.File("store.db"), "first damage");
    Store::Open(dir.Str()).reset();
    // The first open left a healthy new store under this name, and this write damages it again.
    // The earlier store is closed by then, so nothing else has the file open.
    WriteBytes(dir.File("store.db"), "second damage");
    Store::Open(dir.Str()).reset();

    for (std::time_t t = now; t <= now + 3; ++t) {
        EXPECT_EQ(ReadBytes(earlier[static_cast<std::size_t>(t - now)]),
                  "earlier " + std::to_string(t));
    }
    std::vector<std::string> contents;
    for (const std::string& name : DamagedNames(dir.Path())) {
        contents.push_back(ReadBytes(dir.File(name)));
    }
    std::sort(contents.begin(), contents.end());
    // Six files must remain: four placeholders and two damaged stores, each with its own content.
    // Contents are compared because the names the move picks are not fixed.
    EXPECT_EQ(contents,
              (std::vector<std::string>{
                  "earlier " + std::to_string(now), "earlier " + std::to_string(now + 1),
                  "earlier " + std::to_string(now + 2), "earlier " + std::to_string(now + 3),
                  "first damage", "second damage"}));
}

TEST(Store, NewStoreInAMissingFolderOrAnEmptyFile) {
    struct Case {
        const char* name;
        std::string subDir;
        bool emptyFile;
    };
    const Case cases[] = {
        {"missing nested folder", "a/b/c", false},
        {"empty store file", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string dataDir = c.subDir.empty() ? dir.Str() : dir.File(c.subDir);
        // SQLite takes a file of zero bytes for a new, empty database, so it must be filled in
        // place and not moved aside as damaged.
        if (c.emptyFile) {
            WriteBytes(dir.File("store.db"), "");
        }
        LogCapture capture;
        {
            auto store = Store::Open(dataDir);
            EXPECT_FALSE(store->IsInMemory());
            EXPECT_TRUE(store->SetBool("NoviceGuidKey", false));
        }
        auto store = Store::Open(dataDir);
        // False was stored and the default is true, so only a value that was really saved passes.
        EXPECT_FALSE(store->GetBool("NoviceGuidKey", true));
        EXPECT_EQ(capture.CountOf(LogLevel::Error), 0u);
        EXPECT_EQ(capture.CountOf(LogLevel::Warning), 0u);
        EXPECT_TRUE(DamagedNames(dir.Path()).empty());
    }
}

TEST(Store, UnusableFolderFallsBackToMemoryAndTheGameGoesOn) {
    TempDir dir;
    WriteBytes(dir.File("plain-file"), "x");
    // A folder takes the place where the store file should be, so the data folder is fine but the
    // file cannot be opened.
    fs::create_directories(dir.File("folder-store/store.db"));
    struct Case {
        const char* name;
        std::string dataDir;
        std::string expectedStart;
    };
    const Case cases[] = {
        {"folder under a file", dir.File("plain-file/data"),
         "Store: cannot make the data folder " + dir.File("plain-file/data") + ": "},
        {"store file is a folder", dir.File("folder-store"),
         "Store: cannot open " + dir.File("folder-store/store.db") + ": "},
        {"no folder given", "", "Store: no data folder given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        auto store = Store::Open(c.dataDir);
        EXPECT_TRUE(store->IsInMemory());
        EXPECT_TRUE(store->FilePath().empty());
        EXPECT_FALSE(store->CanSave()) << "memory standing in for the file keeps nothing";
        ASSERT_EQ(capture.CountOf(LogLevel::Error), 1u);
        const std::string& message = capture.Entries()[0].message;
        EXPECT_TRUE(message.starts_with(c.expectedStart)) << message;
        // The three causes begin their messages differently but share this ending, which tells
        // that values will not last.
        EXPECT_TRUE(message.ends_with("using an in-memory store, nothing will be saved"))
            << message;
        // Sets succeed in memory although CanSave is false, so the result of a set alone does not
        // tell that a value will survive the run.
        EXPECT_TRUE(store->SetInt("CoinKey", 3));
        EXPECT_EQ(store->GetInt("CoinKey"), 3);
    }
    // A folder under the store's name is not a damaged store and must stay where it is.
    EXPECT_TRUE(fs::is_directory(dir.File("folder-store/store.db")));
}

// Caps the size of any file this process writes while it exists: writes past it fail, as on a
// full or failing disk.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);  // get EFBIG instead of being stopped
        rlimit cap = saved_;
        // Only the soft limit is lowered. A process without privileges can raise that again up to
        // the hard limit, but could never undo a lowered hard limit.
        cap.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &cap);
    }
    ~FileSizeCap() {
        // The limit goes back before the signal handler, so the signal is still ignored for as
        // long as the cap applies.
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    sighandler_t oldHandler_{};
};

TEST(Store, WriteErrorsAreLoggedWithTheSqliteMessageAndLoseNothing) {
    TempDir dir;
    auto store = Store::Open(dir.Str());
    ASSERT_TRUE(store->SetText("RoleKeys", "[1]"));
    ASSERT_TRUE(store->SetInt("CoinKey", 5));
    LogCapture capture;
    {
        // The cap is set from the largest file in the folder, whichever that is, plus 4096 bytes.
        // The text of 1048576 bytes cannot fit under it.
        std::uintmax_t largest = 0;
        for (const auto& entry : fs::directory_iterator(dir.Path())) {
            largest = std::max(largest, entry.file_size());
        }
        FileSizeCap cap(static_cast<rlim_t>(largest + 4096));
        EXPECT_FALSE(store->SetText("RoleKeys", std::string(1 << 20, 'r')));
    }
    ASSERT_EQ(capture.CountOf(LogLevel::Error), 1u);
    // "disk I/O error" is SQLite's own wording; the key and the path around it come from the
    // store.
    EXPECT_EQ(capture.Entries()[0].message,
              "Store: cannot set \"RoleKeys\" in " + store->FilePath() + ": disk I/O error");
    // The failed set must leave the older value in place, and the next set must work as soon as
    // the cap is gone.
    EXPECT_EQ(store->GetText("RoleKeys"), "[1]");
    EXPECT_TRUE(store->SetInt("CoinKey", 6));
    store.reset();
    capture.Clear();
    store = Store::Open(dir.Str());
    EXPECT_EQ(store->GetText("RoleKeys"), "[1]");
    EXPECT_EQ(store->GetInt("CoinKey"), 6);
    EXPECT_EQ(capture.CountOf(LogLevel::Error), 0u);
}

// The save-failure listener while it lives: the reasons it heard.
class HeardFailures {
public:
    HeardFailures() {
        // The listener belongs to Store as a whole and holds a pointer to this object, so the
        // object must stay where it is while registered. Only one can be in use at a time, since
        // the destructor clears whatever is set.
        Store::SetSaveFailureListener([this](Store::Trouble trouble, std::string_view reason) {
            troubles.push_back(trouble);
            reasons.emplace_back(reason);
        });
    }
    // Runs before the vectors are destroyed, so no call can reach them afterwards.
    ~HeardFailures() { Store::SetSaveFailureListener(nullptr); }
    std::vector<Store::Trouble> troubles;
    std::vector<std::string> reasons;
};

TEST(Store, ABatchThatCannotBeWrittenWholeLeavesNothingAndSaysSo) {
    TempDir dir;
    auto store = Store::Open(dir.Str());
    ASSERT_TRUE(store->SetInt("CoinKey", 500));
    ASSERT_TRUE(store->SetText("RoleKeys", "[1]"));
    HeardFailures heard;
    LogCapture capture;
    {
        std::uintmax_t largest = 0;
        for (const auto& entry : fs::directory_iterator(dir.Path())) {
            largest = std::max(largest, entry.file_size());
        }
        FileSizeCap cap(static_cast<rlim_t>(largest + 4096));
        // Declared after the cap and so destroyed before it: the whole life of the batch, its end
        // included, falls under the limit.
        Store::Batch purchase(*store);
        store->SetInt("CoinKey", 300);                          // the price paid
        store->SetText("RoleKeys", std::string(1 << 20, 'r'));  // what it bought: too big
        // Small enough to fit by itself, yet it must vanish with the batch. Otherwise a set made
        // after the failing one would be stored alone.
        store->SetInt("GoldKey", 7);
        EXPECT_FALSE(purchase.Commit());
        EXPECT_FALSE(purchase.Commit()) << "a second call answers the same";
    }
    EXPECT_FALSE(heard.reasons.empty());
    EXPECT_GE(capture.CountOf(LogLevel::Error), 1u);
    // The price of 300 was set before the text failed and must be undone with it, back to 500.
    EXPECT_EQ(store->GetInt("CoinKey"), 500);
    EXPECT_EQ(store->GetText("RoleKeys"), "[1]");
    EXPECT_FALSE(store->HasKey("GoldKey"));

    // The store is usable again once there is room, and a batch that commits says so.
    Store::Batch next(*store);
    EXPECT_TRUE(store->SetInt("CoinKey", 300));
    EXPECT_TRUE(next.Commit());
    store.reset();
    EXPECT_EQ(Store::Open(dir.Str())->GetInt("CoinKey"), 300);
}

TEST(Store, ALockedStoreIsWaitedForThenFailsAndABatchThatCouldNotBeginStoresNothing) {
    TempDir dir;
    auto store = Store::Open(dir.Str());
    ASSERT_TRUE(store->SetInt("CoinKey", 100));
    ASSERT_TRUE(store->SetText("RoleKeys", "[1]"));
    HeardFailures heard;
    LogCapture capture;
    Raw other(store->FilePath());  // another program holding the write lock

    // A lock held briefly is waited out.
    other.Exec("BEGIN IMMEDIATE");
    // The lock is taken before this thread starts, so the set below is sure to meet it. Until the
    // join the connection belongs to the thread, and the test must not use it.
    std::thread release([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other.Exec("COMMIT");
    });
    // Returns true only because the store waits for the lock: it is held for about 200 ms after
    // the thread starts.
    EXPECT_TRUE(store->SetInt("CoinKey", 90));
    release.join();
    EXPECT_TRUE(heard.reasons.empty());

    // A lock held on: the set fails and is heard; reads still see what is stored.
    other.Exec("BEGIN IMMEDIATE");
    // Nothing releases the lock this time, so the store's own waiting time runs out. The failure
    // must be heard exactly once.
    EXPECT_FALSE(store->SetInt("CoinKey", 80));
    ASSERT_EQ(heard.reasons.size(), 1u);
    EXPECT_EQ(heard.reasons[0], "database is locked");
    // Reading works while another connection holds the write lock, and gives the 90 stored before
    // it.
    EXPECT_EQ(store->GetInt("CoinKey"), 90);

    // A batch begun while locked stores none of its sets, even those made after the lock
    // is gone: they would reach the file one by one, the price without the role.
    {
        Store::Batch purchase(*store);
        EXPECT_FALSE(store->SetInt("CoinKey", 40));
        other.Exec("COMMIT");
        // The lock is free by now, so this set could succeed alone. It must fail because its batch
        // never began, or the role would be stored without its price.
        EXPECT_FALSE(store->SetText("RoleKeys", "[1,2]"));
        EXPECT_FALSE(purchase.Commit());
    }
    EXPECT_EQ(store->GetInt("CoinKey"), 90);
    EXPECT_EQ(store->GetText("RoleKeys"), "[1]");
    EXPECT_TRUE(store->SetInt("CoinKey", 70)) << "the store works again once it is free";
    // Read through the other connection, so the value is known to be committed and not just
    // visible to the store itself.
    EXPECT_EQ(other.Rows("SELECT value FROM kv WHERE key = 'CoinKey'"),
              (std::vector<std::vector<std::string>>{{"70"}}));
}

TEST(Store, AStoreThatCannotBeWrittenIsReadAndEverySetFails) {
    struct Case {
        const char* name;
        bool fileOnly;   // the store file read-only in a writable folder
        bool killedRun;  // the folder holds the -wal and -shm of a run that was killed
    };
    const Case cases[] = {
        {"read-only folder", false, false},
        {"read-only folder after a killed run", false, true},
        {"read-only store file", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string data = dir.File("data");
        {
            auto store = Store::Open(data);
            store->SetInt("GradeHighesKey", 567);
            store->SetText("RoleKeys", "[1,2]");
            store->SetInt("CoinKey", 1234);
            if (c.killedRun) {
                // The files as a kill leaves them: the last sets only in the journal.
                fs::copy(data, dir.File("killed"));
            }
        }
        const std::string folder = c.killedRun ? dir.File("killed") : data;
        if (c.killedRun) {
            // Without a journal in the copy this case would only repeat the first one.
            ASSERT_TRUE(fs::exists(folder + "/store.db-wal"));
        }
        const std::string file = folder + "/store.db";
        if (c.fileOnly) {
            fs::permissions(
                file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                fs::perm_options::remove);
        }
        // What the player's values are in (SQLite may refresh its -shm index of the journal).
        auto held = [&] { return ReadBytes(file) + "|" + ReadBytes(file + "-wal"); };
        const std::string before = held();
        {
            // In the case of the read-only file this is pointed at a folder the store does not
            // use, so that the file's own permission is the only obstacle.
            testing_support::ReadOnlyFolder readOnly(c.fileOnly ? dir.File("unused") : folder);
            if (!c.fileOnly) {
                ASSERT_TRUE(readOnly.Holds()) << "this machine lets the test write anyway";
            }
            // Registered before the open, because the open itself reports that nothing can be
            // saved.
            HeardFailures heard;
            LogCapture capture;
            auto store = Store::Open(folder);
            EXPECT_FALSE(store->IsInMemory());
            EXPECT_TRUE(store->IsReadOnly());
            EXPECT_FALSE(store->CanSave());
            EXPECT_EQ(heard.reasons, (std::vector<std::string>{"the store is read-only"}));
            EXPECT_EQ(heard.troubles, (std::vector<Store::Trouble>{Store::Trouble::CannotSave}));
            EXPECT_TRUE(capture.Contains(
                LogLevel::Error,
                "Store: " + file +
                    " cannot be written (read-only); its values are read, nothing will be saved"));
            EXPECT_EQ(store->GetInt("CoinKey"), 1234);
            EXPECT_EQ(store->GetInt("GradeHighesKey"), 567);
            EXPECT_EQ(store->GetText("RoleKeys"), "[1,2]");

            EXPECT_FALSE(store->SetInt("CoinKey", 1000));
            Store::Batch purchase(*store);
            store->SetText("RoleKeys", "[1,2,3]");
            EXPECT_FALSE(purchase.Commit());
            EXPECT_EQ(store->GetInt("CoinKey"), 1234);
            EXPECT_EQ(store->GetText("RoleKeys"), "[1,2]");
            // One report came from the open; the failed set or batch must add at least one more.
            EXPECT_GE(heard.reasons.size(), 2u);
        }
        // Compared inside EXPECT_TRUE so that a failure prints the short message and not the raw
        // bytes of both files.
        EXPECT_TRUE(held() == before) << "a byte of the store changed";
        // Gives the file back its write permission, which the read-only file case needs; in the
        // other cases the file already had it.
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
        auto store = Store::Open(folder);
        EXPECT_TRUE(store->CanSave());
        EXPECT_EQ(store->GetInt("CoinKey"), 1234);
        EXPECT_EQ(store->GetText("RoleKeys"), "[1,2]");
        // Being unable to write is not damage: the same file is used again with its values, and
        // nothing was moved aside.
        EXPECT_TRUE(DamagedNames(folder).empty());
    }
}

TEST(Store, CurrentStoreIsInMemoryUntilOpenedThenPersists) {
    TempDir dir;
    // The current store is shared by the whole process, so one left open by an earlier test has to
    // be closed for this test to start without any.
    Store::CloseCurrent();
    {
        LogCapture capture;
        EXPECT_TRUE(Store::Current().IsInMemory());
        Store::Current().SetInt("CoinKey", 1);
        EXPECT_EQ(Store::Current().GetInt("CoinKey"), 1);
        // Current is called three times here but warns once: the in-memory store is made on the
        // first call and kept, which is also why the value just set can be read back.
        EXPECT_EQ(capture.CountOf(LogLevel::Warning), 1u);
        EXPECT_TRUE(capture.Contains(
            LogLevel::Warning,
            "Store: no store was opened; using an in-memory store, nothing will be saved"));
    }
    // The file store takes the place of the in-memory one, and the value 1 set there is not
    // carried over.
    Store::OpenCurrent(dir.Str()).SetInt("CoinKey", 40);
    EXPECT_FALSE(Store::Current().IsInMemory());
    EXPECT_EQ(Store::Current().GetInt("CoinKey"), 40);
    Store::OpenCurrent(dir.Str());  // reopening the same folder closes the old store first
    EXPECT_EQ(Store::Current().GetInt("CoinKey"), 40);
    Store::CloseCurrent();
    // A separate store on the same folder finds 40, so the value had reached the file by the time
    // the current store was closed.
    EXPECT_EQ(Store::Open(dir.Str())->GetInt("CoinKey"), 40);
}

}  // namespace
}  // namespace engine
