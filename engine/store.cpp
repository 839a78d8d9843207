#include "engine/store.h"

#include <cstdint>
#include <limits>
#include <set>

#include "engine/internal/store_open.h"
#include "engine/log.h"

namespace engine {

namespace {

constexpr std::string_view kNoStore = "no store";

// What one key holds, read through the kept SELECT statement.
struct Stored {
    // Absent also stands for a read that failed or had no database, so in those cases the getters
    // give their default without a kind warning. Other covers values that no getter can return.
    enum class Kind { Absent, Integer, Text, Other };
    Kind kind = Kind::Absent;
    std::int64_t integer = 0;
    std::string text;
    const char* typeName = "";
};

std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(1, '"').append(text).append(1, '"');
    return quoted;
}

// An empty view may carry a null pointer, which SQLite would bind as NULL rather than as ''.
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // SQLite takes the length as an int. A larger size would turn negative in the cast, and SQLite
    // reads a negative length as "up to the first zero byte".
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return SQLITE_TOOBIG;
    }
    // SQLITE_STATIC means SQLite keeps the pointer instead of copying the text, so the text must
    // stay alive until the statement has been stepped. Read and Write both step before they return
    // to the caller who owns it.
    return sqlite3_bind_text(stmt, index, text.data() != nullptr ? text.data() : "",
                             static_cast<int>(text.size()), SQLITE_STATIC);
}

Store::SaveFailureListener& Listener() {
    static Store::SaveFailureListener listener;
    return listener;
}

void ReportFailure(std::string_view reason, Store::Trouble trouble = Store::Trouble::NotSaved) {
    // A copy: the listener may replace itself while it runs.
    if (Store::SaveFailureListener listener = Listener()) {
        listener(trouble, reason);
    }
}

// What a store found when it opened, told to the listener.
void ReportOpening(const store_internal::OpenedDb& opened) {
    if (!opened.movedAside.empty()) {
        ReportFailure("the damaged store was moved aside to " + opened.movedAside,
                      Store::Trouble::StartedAfresh);
    }
    if (!opened.trouble.empty()) {
        ReportFailure(opened.trouble, Store::Trouble::CannotSave);
    }
}

}  // namespace

struct Store::Impl {
    store_internal::OpenedDb opened;
    // Keys already warned about holding the wrong kind; cleared for a key when it is set.
    std::set<std::string, std::less<>> warnedKinds;
    // Open batches; the outermost one began the transaction and commits it.
    int batchDepth = 0;
    bool batchBegun = false;
    // A set of the open batch failed (or its transaction did not begin): it is all or nothing.
    bool batchFailed = false;
    // A set found the store locked: later sets do not wait until one goes through.
    bool busyWaitLowered = false;

    ~Impl() { store_internal::Close(opened); }

    std::string_view Where() const {
        if (opened.db == nullptr) {
            return kNoStore;
        }
        return opened.path.empty() ? std::string_view("memory") : std::string_view(opened.path);
    }

    Stored Read(std::string_view key) {
        Stored stored;
        sqlite3_stmt* stmt = opened.select;
        if (stmt == nullptr) {
            return stored;
        }
        int rc = BindText(stmt, 1, key);
        if (rc != SQLITE_OK) {
            log::Error(Format("Store: cannot read \"{0}\" from {1}: {2}", key, Where(),
                              sqlite3_errstr(rc)));
            return stored;
        }
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            switch (sqlite3_column_type(stmt, 0)) {
                case SQLITE_INTEGER:
                    stored.kind = Stored::Kind::Integer;
                    stored.integer = sqlite3_column_int64(stmt, 0);
                    break;
                case SQLITE_TEXT: {
                    stored.kind = Stored::Kind::Text;
                    // The text is fetched before its length, so the byte count matches the
                    // converted text. Using the count also keeps any zero bytes inside it.
                    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                    if (text != nullptr) {
                        stored.text.assign(text,
                                           static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
                    }
                    break;
                }
                case SQLITE_FLOAT:
                    stored.kind = Stored::Kind::Other;
                    stored.typeName = "a real";
                    break;
                case SQLITE_BLOB:
                    stored.kind = Stored::Kind::Other;
                    stored.typeName = "a blob";
                    break;
                // The row exists but holds null, which is not the same as no row: HasKey says true
                // for it.
                default:
                    stored.kind = Stored::Kind::Other;
                    stored.typeName = "null";
                    break;
            }
        } else if (rc != SQLITE_DONE) {
            log::Error(Format("Store: cannot read \"{0}\" from {1}: {2}", key, Where(),
                              sqlite3_errmsg(opened.db)));
        }
        // Resetting ends the read transaction, so checkpoints are never held back.
        sqlite3_reset(stmt);
        return stored;
    }

    // A statement failed: the open batch cannot commit whole any more, a locked store stops
    // being waited for, and the listener hears of it.
    void Failed(int rc, std::string_view reason) {
        if (batchDepth > 0) {
            batchFailed = true;
        }
        if ((rc & 0xff) == SQLITE_BUSY && !busyWaitLowered && opened.db != nullptr) {
            busyWaitLowered = true;
            sqlite3_busy_timeout(opened.db, store_internal::kBusyRetryMs);
        }
        ReportFailure(reason);
    }

    void Succeeded() {
        if (busyWaitLowered) {
            busyWaitLowered = false;
            sqlite3_busy_timeout(opened.db, store_internal::kBusyTimeoutMs);
        }
    }

    template <class Bind>
    bool Write(std::string_view key, Bind bindValue) {
        sqlite3_stmt* stmt = opened.upsert;
        if (stmt == nullptr) {
            log::Error(Format("Store: cannot set \"{0}\": {1}", key, kNoStore));
            Failed(SQLITE_ERROR, kNoStore);
            return false;
        }
        if (batchDepth > 0 && batchFailed) {
            // Written now, it would reach the file without the rest of its batch (SQLite may
            // have ended the transaction on the error); the end of the batch logs the loss.
            return false;
        }
        int rc = BindText(stmt, 1, key);
        if (rc == SQLITE_OK) {
            rc = bindValue(stmt);
        }
        if (rc != SQLITE_OK) {
            log::Error(
                Format("Store: cannot set \"{0}\" in {1}: {2}", key, Where(), sqlite3_errstr(rc)));
            Failed(rc, sqlite3_errstr(rc));
            return false;
        }
        rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) {
            const std::string reason = sqlite3_errmsg(opened.db);
            log::Error(Format("Store: cannot set \"{0}\" in {1}: {2}", key, Where(), reason));
            sqlite3_reset(stmt);
            Failed(rc, reason);
            return false;
        }
        sqlite3_reset(stmt);
        Succeeded();
        if (!warnedKinds.empty()) {
            if (auto it = warnedKinds.find(key); it != warnedKinds.end()) {
                warnedKinds.erase(it);
            }
        }
        return true;
    }

    // Runs one statement of transaction control; false (logged, reported) when it failed.
    bool Run(const char* sql) {
        if (opened.db == nullptr) {
            log::Error(Format("Store: {0} failed: {1}", sql, kNoStore));
            Failed(SQLITE_ERROR, kNoStore);
            return false;
        }
        char* message = nullptr;
        const int rc = sqlite3_exec(opened.db, sql, nullptr, nullptr, &message);
        if (rc == SQLITE_OK) {
            Succeeded();
            return true;
        }
        const std::string reason = message ? message : sqlite3_errmsg(opened.db);
        sqlite3_free(message);
        log::Error(Format("Store: {0} failed in {1}: {2}", sql, Where(), reason));
        Failed(rc, reason);
        return false;
    }

    // Undoes what the open transaction holds, if SQLite has not already done so.
    void RollBack() {
        if (opened.db != nullptr && !sqlite3_get_autocommit(opened.db)) {
            Run("ROLLBACK");
        }
    }

    void BeginBatch() {
        if (batchDepth++ == 0) {
            // IMMEDIATE takes the write lock now, so the commit cannot fail for want of it.
            batchFailed = false;
            batchBegun = Run("BEGIN IMMEDIATE");
            batchFailed = !batchBegun;
        }
    }

    // True when the batch's sets are (or, for an inner batch, may still be) in the store.
    bool EndBatch() {
        if (--batchDepth > 0) {
            return !batchFailed;
        }
        const bool begun = batchBegun;
        batchBegun = false;
        if (!begun) {
            return false;
        }
        if (batchFailed) {
            RollBack();
            log::Error(Format("Store: a batch in {0} was rolled back whole: one of its sets failed",
                              Where()));
            return false;
        }
        if (!Run("COMMIT")) {
            RollBack();
            return false;
        }
        return true;
    }

    void WarnKind(std::string_view key, std::string_view held, std::string_view wanted,
                  const std::string& defaultText) {
        // The key alone is remembered, not the wanted kind: after GetInt has warned about a key,
        // GetBool on it stays quiet until the key is set.
        if (warnedKinds.contains(key)) {
            return;
        }
        warnedKinds.emplace(key);
        log::Warning(Format("Store: \"{0}\" holds {1}, not {2}; reading the default {3}", key, held,
                            wanted, defaultText));
    }

    static std::string_view HeldName(const Stored& stored) {
        switch (stored.kind) {
            case Stored::Kind::Integer:
                return "an int";
            case Stored::Kind::Text:
                return "a text";
            default:
                return stored.typeName;
        }
    }
};

Store::Store(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
Store::~Store() = default;

std::unique_ptr<Store> Store::Open(const std::string& dataDir) {
    auto impl = std::make_unique<Impl>();
    impl->opened = store_internal::OpenInFolder(dataDir);
    std::unique_ptr<Store> store(new Store(std::move(impl)));
    ReportOpening(store->impl_->opened);
    return store;
}

std::unique_ptr<Store> Store::OpenInMemory() {
    auto impl = std::make_unique<Impl>();
    impl->opened = store_internal::OpenInMemory();
    return std::unique_ptr<Store>(new Store(std::move(impl)));
}

bool Store::HasKey(std::string_view key) const {
    return impl_->Read(key).kind != Stored::Kind::Absent;
}

int Store::GetInt(std::string_view key, int defaultValue) const {
    Stored stored = impl_->Read(key);
    if (stored.kind == Stored::Kind::Absent) {
        return defaultValue;
    }
    if (stored.kind == Stored::Kind::Integer) {
        // The database holds 64-bit integers. A stored 3000000000 does not fit a 32-bit int, so it
        // gives the default with a warning instead of a cut-off number.
        if (stored.integer >= std::numeric_limits<int>::min() &&
            stored.integer <= std::numeric_limits<int>::max()) {
            return static_cast<int>(stored.integer);
        }
        impl_->WarnKind(key, "an integer beyond 32 bits", "an int", ToText(defaultValue));
        return defaultValue;
    }
    impl_->WarnKind(key, Impl::HeldName(stored), "an int", ToText(defaultValue));
    return defaultValue;
}

std::string Store::GetText(std::string_view key, std::string_view defaultValue) const {
    Stored stored = impl_->Read(key);
    if (stored.kind == Stored::Kind::Text) {
        // The explicit move is needed: a member of a local variable is copied on return, unlike
        // the variable itself.
        return std::move(stored.text);
    }
    if (stored.kind != Stored::Kind::Absent) {
        impl_->WarnKind(key, Impl::HeldName(stored), "a text", Quoted(defaultValue));
    }
    return std::string(defaultValue);
}

bool Store::GetBool(std::string_view key, bool defaultValue) const {
    Stored stored = impl_->Read(key);
    // Bools are stored as the integers 1 and 0, so any integer is accepted: 5 reads as true. The
    // other way round, GetInt can read what SetBool wrote.
    if (stored.kind == Stored::Kind::Integer) {
        return stored.integer != 0;
    }
    if (stored.kind != Stored::Kind::Absent) {
        impl_->WarnKind(key, Impl::HeldName(stored), "a bool", ToText(defaultValue));
    }
    return defaultValue;
}

bool Store::SetInt(std::string_view key, int value) {
    return impl_->Write(key,
                        [value](sqlite3_stmt* stmt) { return sqlite3_bind_int(stmt, 2, value); });
}

bool Store::SetText(std::string_view key, std::string_view value) {
    return impl_->Write(key, [value](sqlite3_stmt* stmt) { return BindText(stmt, 2, value); });
}

bool Store::SetBool(std::string_view key, bool value) {
    return impl_->Write(
        key, [value](sqlite3_stmt* stmt) { return sqlite3_bind_int(stmt, 2, value ? 1 : 0); });
}

// A batch lasts as long as this object and keeps only a reference, so the store must outlive it.
Store::Batch::Batch(Store& store) : store_(store) {
    store_.impl_->BeginBatch();
}

Store::Batch::~Batch() {
    Commit();
}

bool Store::Batch::Commit() {
    if (!ended_) {
        ended_ = true;
        committed_ = store_.impl_->EndBatch();
    }
    return committed_;
}

bool Store::IsInMemory() const {
    return impl_->opened.path.empty();
}

bool Store::CanSave() const {
    return impl_->opened.trouble.empty();
}

bool Store::IsReadOnly() const {
    return impl_->opened.readOnly;
}

const std::string& Store::FilePath() const {
    return impl_->opened.path;
}

namespace {

struct CurrentState {
    std::unique_ptr<Store> store;
    bool warned = false;
};

CurrentState& CurrentSlot() {
    static CurrentState state;
    return state;
}

}  // namespace

// The returned reference is good until the next OpenCurrent or CloseCurrent, both of which destroy
// the store behind it.
Store& Store::OpenCurrent(const std::string& dataDir) {
    CurrentState& state = CurrentSlot();
    // The old store closes first, so reopening the same folder never has two connections.
    state.store.reset();
    state.store = Open(dataDir);
    return *state.store;
}

Store& Store::Current() {
    CurrentState& state = CurrentSlot();
    if (state.store == nullptr) {
        if (!state.warned) {
            state.warned = true;
            log::Warning(
                "Store: no store was opened; using an in-memory store, nothing will be saved");
        }
        state.store = OpenInMemory();
    }
    return *state.store;
}

void Store::SetSaveFailureListener(SaveFailureListener listener) {
    Listener() = std::move(listener);
    const CurrentState& state = CurrentSlot();
    if (Listener() && state.store) {
        ReportOpening(state.store->impl_->opened);
    }
}

void Store::CloseCurrent() {
    CurrentState& state = CurrentSlot();
    state.store.reset();
    // Closing also clears the flag, so a later use without opening a store warns again.
    state.warned = false;
}

}  // namespace engine
