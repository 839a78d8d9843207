// Store: the player's save data, a persistent key-value store over SQLite. It owns the file
// store.db in a data folder (made if missing) with one table kv(key TEXT PRIMARY KEY, value):
// ints and bools are SQLite integers, texts are SQLite text, so
// `sqlite3 store.db 'select * from kv'` shows a player's state as it is.
//
// Every set is its own committed transaction (WAL journal, synchronous=NORMAL): once a set has
// returned, a crash or kill of the game neither loses the value nor damages the file. A power
// loss may roll back the last few sets, never corrupts the file.
//
// Values and kinds:
// - Ints are 32-bit. A bool is stored as the integer 0 or 1, so the two kinds read as each
//   other: GetInt of a bool gives 0 or 1, GetBool of an int gives value != 0.
// - Texts are UTF-8 (any bytes, NUL included, are kept exactly as given).
// - A get of the wrong kind (GetInt of a text, GetText of an int, a real or blob value written
//   by hand, an integer beyond 32 bits) returns the given default, and logs a warning once per
//   key until the key is set again, so a per-frame read does not flood the log.
//
// Failing safe: a store file that is not a readable database (garbage, truncated, damaged, an
// index that disagrees with its table, or its kv table missing or of the wrong shape) is moved
// aside untouched as
// store.db.damaged-<unix time> (with its -wal and -shm companions; a -N suffix when that name
// is taken) and a new empty store is made (an empty file is simply a new store); if no file store
// can be made at all, an in-memory store keeps the game going. A store whose file or folder
// cannot be written is opened read-only: its values read as stored, every set fails. SQLite
// errors at run time (disk full, I/O, read-only) are logged as errors; sets then return false.
//
// Saves that fail are told: the save-failure listener (one for the process, installed by the
// layer that talks to the player) hears every set or batch that did not reach the file
// (NotSaved), and hears at once of a store that cannot keep anything (CannotSave: read-only, or
// memory standing in for a file) and of a damaged file moved aside for a new store
// (StartedAfresh). A store that another program has locked is waited for up to a second; while it
// stays locked, later sets fail without waiting, and the first set that goes through restores the
// wait.
//
// Batches: what is paid and what is bought must reach the file together. Sets made while a
// Store::Batch lives go into one transaction, committed when the outermost batch ends: a crash
// or kill before that leaves none of them in the file, one after it leaves all. Reads inside a
// batch see its sets. A batch is all or nothing: once one of its sets fails (or its transaction
// cannot begin), its later sets are refused and it is rolled back whole; so is a commit that
// fails. Commit() tells the caller which it was, so what it changed in memory can be undone.
//
// Limits: main-thread use only; one game process per data folder at a time (the game binary
// holds a lock on the folder; a second writer waits, then its sets fail with a logged error).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Store {
public:
    static constexpr std::string_view kFileName = "store.db";

    // Opens dataDir/store.db, making the folder and the file when missing. Never fails: a
    // damaged file is moved aside and replaced, and an unusable folder gives an in-memory store
    // (both logged as errors).
    static std::unique_ptr<Store> Open(const std::string& dataDir);
    // A store that lives in memory only: nothing survives the process.
    static std::unique_ptr<Store> OpenInMemory();

    // The process-wide store that game code uses. OpenCurrent closes the previous one (so a
    // reference from Current() must not be kept across it). Current() before any OpenCurrent
    // gives an in-memory store and logs a warning once.
    static Store& OpenCurrent(const std::string& dataDir);
    static Store& Current();
    // Closes the current store (at shutdown, or between tests); the next Current() starts over.
    static void CloseCurrent();

    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    bool HasKey(std::string_view key) const;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    std::string GetText(std::string_view key, std::string_view defaultValue = {}) const;
    bool GetBool(std::string_view key, bool defaultValue) const;

    // Each set is committed when it returns true; false means it failed (logged) and the key
    // keeps its previous value.
    bool SetInt(std::string_view key, int value);
    bool SetText(std::string_view key, std::string_view value);
    bool SetBool(std::string_view key, bool value);

    // Groups the sets made during its life into one transaction (see the top of this file).
    // Batches nest; only the outermost one commits.
    class Batch {
    public:
        explicit Batch(Store& store);
        // Ends the batch as Commit does, when Commit was not called.
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

        // Ends the batch now. The outermost batch commits and answers true when every one of
        // its sets is in the store, false when none is (rolled back, logged). An inner batch
        // answers whether its enclosing transaction still stands; the outermost one decides.
        // A second call answers the first call's answer.
        bool Commit();

    private:
        Store& store_;
        bool ended_ = false;
        bool committed_ = false;
    };

    // What the save-failure listener hears (see the top of this file).
    enum class Trouble { NotSaved, CannotSave, StartedAfresh };
    // The process-wide listener of failed saves; `reason` is a short text for the log. An empty
    // function removes it. A store being opened, and the current store when a listener is
    // installed, tell it of their CannotSave and StartedAfresh at once.
    using SaveFailureListener = std::function<void(Trouble trouble, std::string_view reason)>;
    static void SetSaveFailureListener(SaveFailureListener listener);

    // Whether this store keeps what is set: false for a read-only store and for memory standing
    // in for a file store that could not be used.
    bool CanSave() const;
    // Whether the store file was opened read-only.
    bool IsReadOnly() const;

    // Whether this store keeps nothing across runs (opened so, or fallen back to memory).
    bool IsInMemory() const;
    // Path of the store file; empty for an in-memory store.
    const std::string& FilePath() const;

    struct Impl;

private:
    explicit Store(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
