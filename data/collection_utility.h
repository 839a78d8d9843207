// CollectionUtility: small generic operations on arrays (std::vector), lists, sets and maps
// that sit beside the table code as part of the toolkit. "Equal" means equal by the elements'
// own operator==. Operations that accept "none" take pointers and do nothing for a null one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "engine/assert.h"
#include "engine/random.h"

struct CollectionUtility {
    // Adds every element of `src` to `dest`, in order.
    template <class Dest, class Src>
    static void Insert(Dest* dest, const Src* src) {
        if (!dest || !src) {
            return;
        }
        for (const auto& value : *src) {
            dest->insert(dest->end(), value);
        }
    }

    // Removes one occurrence of each element of `src` from `dest`.
    template <class Dest, class Src>
    static void Remove(Dest* dest, const Src* src) {
        if (!dest || !src) {
            return;
        }
        for (const auto& value : *src) {
            if constexpr (requires { dest->find(value); }) {
                if (auto found = dest->find(value); found != dest->end()) {
                    dest->erase(found);
                }
            } else if (auto found = std::find(dest->begin(), dest->end(), value);
                       found != dest->end()) {
                dest->erase(found);
            }
        }
    }

    // A new array of the elements of `array` that equal no element of `values`, in order.
    template <class T>
    static std::vector<T> Remove(const std::vector<T>& array, const std::vector<T>& values) {
        std::vector<T> kept;
        for (const T& value : array) {
            if (!Contains(values, value)) {
                kept.push_back(value);
            }
        }
        return kept;
    }

    // A new set of the elements of `first` that `second` lacks.
    template <class Set>
    static Set Except(const Set& first, const Set& second) {
        Set result;
        for (const auto& value : first) {
            if (!second.contains(value)) {
                result.insert(value);
            }
        }
        return result;
    }

    // Adds to `less` what `dst` has and `src` lacks, then to `more` what `src` has and `dst`
    // lacks; neither is emptied first.
    template <class Set>
    static void Different(const Set& src, const Set& dst, Set& more, Set& less) {
        for (const auto& value : dst) {
            if (!src.contains(value)) {
                less.insert(value);
            }
        }
        for (const auto& value : src) {
            if (!dst.contains(value)) {
                more.insert(value);
            }
        }
    }

    template <class List>
    static void Swap(List& dest, std::size_t left, std::size_t right) {
        BH_ASSERT(left < dest.size() && right < dest.size(), "Swap index out of range");
        using std::swap;
        swap(dest[left], dest[right]);
    }

    template <class Collection, class T>
    static bool Contains(const Collection& collection, const T& value) {
        return std::find(collection.begin(), collection.end(), value) != collection.end();
    }

    template <class Collection>
    static bool NullOrEmpty(const Collection* collection) {
        return !collection || collection->empty();
    }

    // A new array of `length` elements: the first ones copied from `src`, the rest initial.
    template <class T>
    static std::vector<T> Resize(const std::vector<T>& src, std::size_t length) {
        std::vector<T> resized(length);
        std::copy_n(src.begin(), std::min(length, src.size()), resized.begin());
        return resized;
    }

    // An element at a uniformly drawn index, from the game's one random source.
    template <class T>
    static const T& Random(const std::vector<T>& _array) {
        BH_ASSERT(!_array.empty(), "Random of an empty array");
        return _array[static_cast<std::size_t>(
            engine::random::Range(0, static_cast<int>(_array.size())))];
    }

    // True when both are none or both hold equal elements in the same order.
    template <class T>
    static bool ArrayEqual(const std::vector<T>* x, const std::vector<T>* y) {
        if (!x || !y) {
            return !x && !y;
        }
        return *x == *y;
    }

    // 0 for none; otherwise the exclusive-or of the elements' hashes.
    template <class T>
    static std::size_t ArrayHash(const std::vector<T>* x) {
        std::size_t hash = 0;
        if (x) {
            for (const T& value : *x) {
                hash ^= std::hash<T>()(value);
            }
        }
        return hash;
    }

    // Empties `dst`, then adds every entry of `src`; returns `dst`.
    template <class Map>
    static Map& Copy(Map& dst, const Map& src) {
        dst.clear();
        for (const auto& entry : src) {
            dst.insert(entry);
        }
        return dst;
    }

    template <class Map>
    static Map Clone(const Map& src) {
        Map copy;
        return Copy(copy, src);
    }
};
