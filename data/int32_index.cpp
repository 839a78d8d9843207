#include "data/int32_index.h"

#include <bit>

std::size_t Int32Index::Home(std::int32_t key) const {
    // Fibonacci hashing: consecutive ids, the usual keys, spread over the whole array.
    const std::uint64_t mixed =
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(key)) * 0x9E3779B97F4A7C15ull;
    return shift_ >= 64 ? 0 : static_cast<std::size_t>(mixed >> shift_);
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
