// Opening of the store's SQLite database: makes the data folder, validates an existing file
// (readable, intact, kv table of the right shape), moves a damaged file aside without touching
// its bytes, and falls back to memory when no file store can be made. Only store.cpp uses it.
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
};

// Opens dataDir/store.db with all the fail-safe handling above; every failure is logged.
OpenedDb OpenInFolder(const std::string& dataDir);
OpenedDb OpenInMemory();
// Finalizes the statements and closes the connection; safe on an empty OpenedDb.
void Close(OpenedDb& opened);

}  // namespace engine::store_internal
