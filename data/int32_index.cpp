#include "data/int32_index.h"

#include <bit>

std::size_t Int32Index::Home(std::int32_t key) const {
    // Keys that differ only in their lowest bits share one cache line of slots, and a Fibonacci
    // hash of the other bits spreads those lines over the whole array. Consecutive ids, the
    // usual keys, then fill the array a cache line at a time rather than missing the cache once
    // per key (which, in a large table, costs more than all the rest of loading a row), while
    // keys that share their low bits still land on lines all over the array.
    const auto bits = static_cast<std::uint32_t>(key);
    const std::uint64_t mixed =
        static_cast<std::uint64_t>(bits >> kLineBits) * 0x9E3779B97F4A7C15ull;
    const std::size_t line = shift_ + kLineBits >= 64 ? 0 : mixed >> (shift_ + kLineBits);
    return (line << kLineBits) | (bits & kLineMask);
}

const std::size_t* Int32Index::Find(std::int32_t key) const {
    if (slots_.empty()) {
        return nullptr;
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Home(key);; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.row == kEmpty) {
            return nullptr;
        }
        if (slot.key == key) {
            return &slot.row;
        }
    }
}

std::pair<std::size_t, bool> Int32Index::Insert(std::int32_t key, std::size_t row) {
    if ((count_ + 1) * 2 > slots_.size()) {
        Rehash(slots_.empty() ? 16 : slots_.size() * 2);
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Home(key);; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.row == kEmpty) {
            slot = {key, row};
            ++count_;
            return {row, true};
        }
        if (slot.key == key) {
            return {slot.row, false};
        }
    }
}

void Int32Index::Reserve(std::size_t count) {
    const std::size_t capacity = std::bit_ceil(count * 2 < 16 ? std::size_t{16} : count * 2);
    if (capacity > slots_.size()) {
        Rehash(capacity);
    }
}

void Int32Index::Rehash(std::size_t capacity) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{});
    shift_ = 64 - std::countr_zero(capacity);
    count_ = 0;
    for (const Slot& slot : old) {
        if (slot.row != kEmpty) {
            Insert(slot.key, slot.row);
        }
    }
}
