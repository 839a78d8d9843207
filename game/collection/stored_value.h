// StoredValue: reading the player's stored values so that nothing owned is lost to a value that
// cannot be read, and so that a damaged value costs no more than a few milliseconds to refuse.
//
// A stored value that cannot be read (not JSON, the wrong shape, invalid UTF-8, a number out of
// range, or a list longer than its cap) is refused, never replaced by a default in silence:
// - its text is kept aside, byte for byte, under the key "<key>.unreadable" in the same store
//   ("<key>.unreadable.2", ".3", … when an earlier one is kept there already); nothing in the game
//   writes those keys again, so no later save destroys them;
// - in the same batch the key receives what could be recovered (the owner decides what: ids
//   salvaged from the text, what the player surely owns), so the next start reads it cleanly;
// - one warning says which key, why, where the text went and what was recovered.
// When the text cannot be kept (the store refuses the write), the key is left as it is and later
// writes of it through Write try again to keep the text first; until they manage they do not
// write the key.
//
// Out-of-range numbers (negative coins, counters) are clamped with a warning (ReadInt).
//
// Limits: main thread only, like the store.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/store.h"
#include "util/json_reader.h"
#include "util/json_writer.h"

namespace stored_value {

inline constexpr std::string_view kKeptSuffix = ".unreadable";

// The key of the n-th (from 1) text of `key` kept aside: "K.unreadable", "K.unreadable.2", …
std::string KeptKey(std::string_view key, int n);

// How long a stored list may be. Every list the game stores holds at most one record per row of
// its table (the ids are the table's keys), so a list longer than its table is damaged. The cap
// leaves room for rows that a later table drops (a stored copy outlives its row): four times
// the rows, and never under 64 records. A record of the shipped tables takes about 200 bytes;
// 2 KiB a record leaves room for names of hundreds of characters, so a text is refused by its
// length before it is parsed at all.
struct ListCap {
    std::size_t records = 0;
    std::size_t bytes = 0;
};
ListCap CapForTable(std::size_t tableRows);

// Why a stored value was refused, with its text.
struct Refusal {
    std::string text;
    std::string reason;
};

enum class ReadResult { Absent, Read, Refused };

namespace detail {
std::string TooLong(std::size_t bytes, std::size_t cap);
std::string TooManyRecords(std::size_t records, std::size_t cap);
std::string NotReadable(std::string_view text);
}  // namespace detail

// Reads the JSON text under `key` into `out` (untouched unless Read). A text over `maxBytes`
// is refused before it is parsed.
template <class T>
ReadResult ReadJson(std::string_view key, T& out, std::size_t maxBytes, Refusal& refusal) {
    engine::Store& store = engine::Store::Current();
    if (!store.HasKey(key)) {
        return ReadResult::Absent;
    }
    std::string text = store.GetText(key);
    if (text.size() > maxBytes) {
        refusal.reason = detail::TooLong(text.size(), maxBytes);
        refusal.text = std::move(text);
        return ReadResult::Refused;
    }
    T read{};
    if (!json_reader::FromJson(text, read)) {
        refusal.reason = detail::NotReadable(text);
        refusal.text = std::move(text);
        return ReadResult::Refused;
    }
    out = std::move(read);
    return ReadResult::Read;
}

// Reads a stored list, refusing one beyond `cap`.
template <class T>
ReadResult ReadList(std::string_view key, std::vector<T>& out, ListCap cap, Refusal& refusal) {
    std::vector<T> read;
    const ReadResult result = ReadJson(key, read, cap.bytes, refusal);
    if (result != ReadResult::Read) {
        return result;
    }
    if (read.size() > cap.records) {
        refusal = {engine::Store::Current().GetText(key),
                   detail::TooManyRecords(read.size(), cap.records)};
        return ReadResult::Refused;
    }
    out = std::move(read);
    return ReadResult::Read;
}

// Keeps the refused text of `key` aside and stores `recovered` under `key`, in one batch, and
// logs the one warning ("… recovered: <what>"). True when the text is kept; false when the store
// could not keep it (then `key` is left untouched and Write keeps trying).
bool KeepAside(std::string_view key, const Refusal& refusal, std::string_view recovered,
               std::string_view what);

// Stores `text` under `key`, unless the key's refused text is still waiting to be kept aside and
// cannot be kept now (then nothing is written and false is returned).
bool WriteText(std::string_view key, std::string_view text);

template <class T>
bool Write(std::string_view key, const T& value) {
    return WriteText(key, json_writer::ToJson(value));
}

// The whole numbers that follow each member name `name` ("Id" finds `"Id":12`), in text order.
// Used to salvage ids from a text that does not read as a whole; a member of another name
// (`"RoleIds":`) or a name inside a string (`\"Id\":`) is not matched.
std::vector<long long> SalvageNumbers(std::string_view text, std::string_view name);

// The int stored under `key`, clamped to [min, max] (with a warning, and stored clamped); the
// default when absent. A text under the key is kept aside like a refused list, and a decimal
// number in it is recovered (clamped); a real or a blob, which the store cannot give as text, is
// logged and read as the default.
int ReadInt(std::string_view key, int defaultValue, int min, int max);

}  // namespace stored_value
