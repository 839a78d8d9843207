// Opening of the store's SQLite database: makes the data folder, validates an existing file
// (readable, intact indexes included, kv table of the right shape), moves a damaged file aside
// without touching its bytes, opens a file that cannot be written read-only, and falls back to
// memory when no file store can be made. Only store.cpp uses it.
#pragma once

#include <sqlite3.h>

#include <string>

namespace engine::store_internal {

// An open connection whose kv table exists with the right shape, with the two statements the
// store runs kept prepared. `path` is empty for an in-memory database. `db` is null only when
// not even an in-memory database could be made (out of memory).
struct OpenedDb {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;  // ?1 key -> value
    sqlite3_stmt* upsert = nullptr;  // ?1 key, ?2 value
    std::string path;
    // The file can be read but not written (read-only folder or file): every set fails.
    bool readOnly = false;
    // Why progress cannot be kept (a read-only file, or memory standing in for a file that
    // could not be used); empty when sets are kept as asked.
    std::string trouble;
    // Where a damaged store file was moved aside before this one was made; empty when not.
    std::string movedAside;
};

// How long a set waits for a store that another program has locked, and how long later sets
// wait while it stays locked (so a locked store costs one wait, not one per set).
constexpr int kBusyTimeoutMs = 1000;
constexpr int kBusyRetryMs = 0;

// Opens dataDir/store.db with all the fail-safe handling above; every failure is logged.
OpenedDb OpenInFolder(const std::string& dataDir);
OpenedDb OpenInMemory();
// Finalizes the statements and closes the connection; safe on an empty OpenedDb.
void Close(OpenedDb& opened);

}  // namespace engine::store_internal
