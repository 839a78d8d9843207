// Serialization wrappers: let a list or a map be written by an object serializer that only
// understands plain fields. Serialization<T> wraps a list; Serialization<TKey, TValue> keeps a
// map as two parallel lists of keys and values, filled before writing and turned back into the
// map after reading. The game stores its lists through its own JSON writer and does not use
// these; they are kept for tools that do.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "data/table_error.h"

template <class T>
using TraversePredicate = std::function<bool(const T& value)>;
template <class T>
using ConditionPredicate = std::function<bool(const T& value)>;

template <class... Types>
class Serialization;

template <class T>
class Serialization<T> {
public:
    explicit Serialization(std::vector<T> _target) : target(std::move(_target)) {}
    const std::vector<T>& ToList() const { return target; }

    std::vector<T> target;
};

template <class TKey, class TValue>
class Serialization<TKey, TValue> {
public:
    explicit Serialization(std::map<TKey, TValue> _target) : target(std::move(_target)) {}
    const std::map<TKey, TValue>& ToDictionary() const { return target; }

    // Before writing: the map as two lists in the same order.
    void OnBeforeSerialize() {
        keys.clear();
        values.clear();
        for (const auto& [key, value] : target) {
            keys.push_back(key);
            values.push_back(value);
        }
    }
    // After reading: the map rebuilt from the pairs the two lists have in common. Raises
    // TableError for a key that appears twice.
    void OnAfterDeserialize() {
        std::map<TKey, TValue> rebuilt;
        const std::size_t count = std::min(keys.size(), values.size());
        for (std::size_t i = 0; i < count; ++i) {
            if (!rebuilt.try_emplace(keys[i], values[i]).second) {
                throw TableError("An item with the same key has already been added.");
            }
        }
        target = std::move(rebuilt);
    }

    std::vector<TKey> keys;
    std::vector<TValue> values;
    std::map<TKey, TValue> target;
};
