/*
 * Saves the text of a damaged stored value under a spare key before anything else is written to
 * its own key. KeepAside does this for a refused JSON value and ReadInt for a text found where an
 * int belongs; both copy through CopyAside inside a store batch, then read the store back to learn
 * whether the batch took. A text that KeepAside could not copy waits in the Pending map, which
 * WriteText consults before it writes the same key. SalvageNumbers pulls numbers out of text too
 * broken to parse, and the detail functions word the reason for a refusal.
 */
#include "game/collection/stored_value.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "engine/log.h"

namespace stored_value {
namespace {

// Deeper than any stored value nests; the reader refuses such values.
constexpr int kMaxDepth = 200;

// Texts that could not be kept aside yet, by store and key: a write of the key waits for them.
std::map<std::pair<const engine::Store*, std::string>, std::string>& Pending() {
    // Held in memory only. A text that KeepAside enters here was left under its own key, so the
    // next start can read and refuse it again. The store's address is part of the map key, so
    // equal keys of two stores wait separately.
    static std::map<std::pair<const engine::Store*, std::string>, std::string> pending;
    return pending;
}

// The lead byte sets how many continuation bytes follow and the smallest code point that such a
// length may carry; the decoded code is then checked against that minimum.
bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        unsigned min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            min = 0x10000;
        } else {
            // Reached by a continuation byte without a lead (80 to BF) and by F8 and above, which
            // start no UTF-8 sequence.
            return false;
        }
        // The sum is the index of the sequence's last byte, which must lie inside the text before
        // the loop below reads it. A text cut off in the middle of a character ends here.
        if (i + static_cast<std::size_t>(extra) >= text.size()) {
            return false;
        }
        // The mask leaves the lead byte's 5, 4 or 3 payload bits for 1, 2 or 3 continuation bytes.
        // For C3 A9 it leaves 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
        unsigned code = c & (0x3Fu >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms fail the first test: C0 80 decodes to 0, below the 0x80 minimum of a
        // two-byte sequence. The last test refuses the surrogate range, which UTF-8 may not
        // encode.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// The deepest nesting of lists and objects, strings skipped.
int Depth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character too, so that an escaped quote does not end the
                // string and expose brackets that are only text.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Brackets are counted without matching their kinds, which is enough for a depth:
            // [{"a":[1]}] gives 3.
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Presence is asked separately, so the answer does not depend on what GetText gives for an absent
// key.
bool StoreHolds(engine::Store& store, std::string_view key, std::string_view text) {
    return store.HasKey(key) && store.GetText(key) == text;
}

// Copies `text` under the first free kept key of `key` (or finds it kept already there); the
// kept key, empty when the store did not take it.
std::string CopyAside(engine::Store& store, std::string_view key, std::string_view text) {
    // Keys are tried from 1 until one is free or already holds this very text, so a value refused
    // twice does not pile up copies. If the first kept key holds another text, the copy goes to
    // number 2.
    for (int n = 1;; ++n) {
        std::string kept = KeptKey(key, n);
        if (!store.HasKey(kept)) {
            return store.SetText(kept, text) ? kept : std::string();
        }
        if (store.GetText(kept) == text) {
            return kept;
        }
    }
}

}  // namespace

namespace detail {

std::string TooLong(std::size_t bytes, std::size_t cap) {
    return std::to_string(bytes) + " bytes, more than the " + std::to_string(cap) +
           " a list of its table can take";
}

std::string TooManyRecords(std::size_t records, std::size_t cap) {
    return std::to_string(records) + " records, more than the " + std::to_string(cap) +
           " a list of its table can take";
}

// Only words the reason; ReadJson has already refused the text. The first check that matches wins,
// so broken UTF-8 that is also not JSON is reported as invalid UTF-8.
std::string NotReadable(std::string_view text) {
    if (!IsValidUtf8(text)) {
        return "invalid UTF-8";
    }
    if (text.find('\0') != std::string_view::npos ||
        text.find("\\u0000") != std::string_view::npos) {
        return "a NUL character";
    }
    if (const int depth = Depth(text); depth > kMaxDepth) {
        return "nested " + std::to_string(depth) + " deep";
    }
    if (!nlohmann::json::accept(text)) {
        return "not JSON";
    }
    // The text parses as JSON here, so its content was the obstacle, for example an object where a
    // list was expected.
    return "not of the stored shape";
}

}  // namespace detail

std::string KeptKey(std::string_view key, int n) {
    std::string kept(key);
    kept.append(kKeptSuffix);
    if (n > 1) {
        kept.push_back('.');
        kept.append(std::to_string(n));
    }
    return kept;
}

ListCap CapForTable(std::size_t tableRows) {
    constexpr std::size_t kMinRecords = 64;
    constexpr std::size_t kBytesPerRecord = 2048;
    // A table of 10 rows gets the floor of 64 records and 131072 bytes; one of 50 rows gets 200
    // records and 409600 bytes.
    const std::size_t records = std::max(kMinRecords, tableRows * 4);
    return {records, records * kBytesPerRecord};
}

bool KeepAside(std::string_view key, const Refusal& refusal, std::string_view recovered,
               std::string_view what) {
    engine::Store& store = engine::Store::Current();
    std::string kept;
    {
        // The copy and the replacement share one batch, so the key does not take the recovered
        // value without the copy. The block ends the batch, and the checks after it must stay
        // outside to see the committed state.
        engine::Store::Batch batch(store);
        kept = CopyAside(store, key, refusal.text);
        if (!kept.empty()) {
            store.SetText(key, recovered);
        }
    }
    // A batch whose commit fails is rolled back whole: look at what the file holds.
    const bool done =
        !kept.empty() && StoreHolds(store, kept, refusal.text) && StoreHolds(store, key, recovered);
    std::string message =
        "Stored value of \"" + std::string(key) + "\" cannot be read (" + refusal.reason + "); ";
    if (done) {
        message += "kept as \"" + kept + "\", recovered: " + std::string(what);
        // Clears the entry that an earlier failed attempt may have left, or the next WriteText
        // would copy that text again.
        Pending().erase({&store, std::string(key)});
    } else {
        message +=
            "it cannot be kept aside now and stays under its key; in memory: " + std::string(what);
        Pending()[{&store, std::string(key)}] = refusal.text;
    }
    engine::log::Warning(message);
    return done;
}

bool WriteText(std::string_view key, std::string_view text) {
    engine::Store& store = engine::Store::Current();
    auto pending = Pending().find({&store, std::string(key)});
    if (pending != Pending().end()) {
        engine::Store::Batch batch(store);
        const std::string kept = CopyAside(store, key, pending->second);
        if (kept.empty()) {
            // Nothing has been written to the key, and the entry stays in Pending, so the next
            // write of this key tries the copy again.
            return false;
        }
        engine::log::Info("Stored value of \"" + std::string(key) + "\" now kept as \"" + kept +
                          "\"");
        Pending().erase(pending);
        return store.SetText(key, text);
    }
    return store.SetText(key, text);
}

// Searches the raw text instead of parsing it, so numbers in front of and behind the damage are
// both found. Duplicates are kept, and the caller has to judge which numbers are usable.
std::vector<long long> SalvageNumbers(std::string_view text, std::string_view name) {
    std::vector<long long> numbers;
    std::string pattern(1, '"');
    pattern.append(name);
    pattern.push_back('"');
    for (std::size_t at = text.find(pattern); at != std::string_view::npos;
         at = text.find(pattern, at + 1)) {
        // A name inside a string has its quotes escaped; a longer name ends elsewhere.
        if (at > 0 && text[at - 1] == '\\') {
            continue;
        }
        std::size_t i = at + pattern.size();
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        if (i >= text.size() || text[i] != ':') {
            continue;
        }
        ++i;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        long long number = 0;
        // Accepts a leading minus and stops at the first character that is no digit, so 12.7
        // yields 12. A quoted number or one too large for long long yields an error and is passed
        // over.
        const auto result = std::from_chars(text.data() + i, text.data() + text.size(), number);
        if (result.ec == std::errc()) {
            numbers.push_back(number);
        }
    }
    return numbers;
}

int ReadInt(std::string_view key, int defaultValue, int min, int max) {
    engine::Store& store = engine::Store::Current();
    if (!store.HasKey(key)) {
        return defaultValue;
    }
    // An int cannot read as both extremes: when it does, the key holds something else.
    const int low = store.GetInt(key, INT_MIN);
    // A stored INT_MIN equals the first default, but the second call then returns INT_MIN and not
    // INT_MAX, so it still counts as an int.
    const bool isInt = low != INT_MIN || store.GetInt(key, INT_MAX) != INT_MAX;
    if (isInt) {
        const int clamped = std::clamp(low, min, max);
        if (clamped != low) {
            engine::log::Warning("Stored value of \"" + std::string(key) + "\" is " +
                                 std::to_string(low) + ", out of range; clamped to " +
                                 std::to_string(clamped));
            store.SetInt(key, clamped);
        }
        return clamped;
    }
    // Serves as a default that tells "no text here" from a real text. Should the key truly hold
    // this one character, StoreHolds confirms it and the value is treated as text.
    const std::string marker(1, '\x01');
    std::string text = store.GetText(key, marker);
    if (text == marker && !StoreHolds(store, key, marker)) {
        engine::log::Warning("Stored value of \"" + std::string(key) +
                             "\" is not an int and cannot be read as text; read as " +
                             std::to_string(defaultValue));
        return defaultValue;
    }
    int value = defaultValue;
    // The added member name lets SalvageNumbers read a bare number at the start of the text: 250
    // becomes "n":250 and gives 250.
    const std::vector<long long> numbers = SalvageNumbers("\"n\":" + text, "n");
    std::string recovered = "nothing, " + std::to_string(defaultValue);
    if (!numbers.empty()) {
        // Clamped as long long before the cast, so a number beyond the int range ends at min or
        // max instead of being cut to other digits.
        value = static_cast<int>(std::clamp<long long>(numbers.front(), min, max));
        recovered = std::to_string(value);
    }
    std::string kept;
    {
        engine::Store::Batch batch(store);
        kept = CopyAside(store, key, text);
        if (!kept.empty()) {
            store.SetInt(key, value);
        }
    }
    // The default passed to GetInt is chosen to differ from value, so a key without an int cannot
    // pass for a successful write.
    const bool done = !kept.empty() && StoreHolds(store, kept, text) &&
                      store.GetInt(key, value == INT_MIN ? INT_MAX : INT_MIN) == value;
    if (done) {
        engine::log::Warning("Stored value of \"" + std::string(key) +
                             "\" cannot be read (a text, not an int); kept as \"" + kept +
                             "\", recovered: " + recovered);
    } else {
        engine::log::Warning("Stored value of \"" + std::string(key) +
                             "\" cannot be read (a text, not an int) nor kept aside now; read as " +
                             recovered);
    }
    return value;
}

}  // namespace stored_value
