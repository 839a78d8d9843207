// InsertionMap<K, V>: a small map whose walk order is the order of insertion, for the owned
// lists of the game (roles, gift bags, advertisement counters) whose stored order is the order
// things were acquired in. An entry keeps its place until it is erased; adding under a key
// that is already there changes nothing.
//
// Limits: lookups walk the entries, which suits the handful of entries these lists hold.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

template <class K, class V>
class InsertionMap {
public:
    using Entry = std::pair<K, V>;

    bool Contains(const K& key) const { return Position(key) != entries_.end(); }
    // The value under `key`, or null; valid until the map is next changed.
    V* Find(const K& key) {
        for (Entry& entry : entries_) {
            if (entry.first == key) {
                return &entry.second;
            }
        }
        return nullptr;
    }
    const V* Find(const K& key) const { return const_cast<InsertionMap*>(this)->Find(key); }
    // Adds at the end; false (and nothing changed) when the key is already there.
    bool TryAdd(K key, V value) {
        if (Contains(key)) {
            return false;
        }
        entries_.emplace_back(std::move(key), std::move(value));
        return true;
    }
    // Removes the entry; false when there was none.
    bool Erase(const K& key) {
        auto found = Position(key);
        if (found == entries_.end()) {
            return false;
        }
        entries_.erase(found);
        return true;
    }
    void Clear() { entries_.clear(); }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    // The values, in order.
    std::vector<V> Values() const {
        std::vector<V> values;
        values.reserve(entries_.size());
        for (const Entry& entry : entries_) {
            values.push_back(entry.second);
        }
        return values;
    }

private:
    typename std::vector<Entry>::const_iterator Position(const K& key) const {
        return std::find_if(entries_.begin(), entries_.end(),
                            [&](const Entry& entry) { return entry.first == key; });
    }

    std::vector<Entry> entries_;
};
