#include "data/int32_index.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "engine/assert.h"

namespace {

constexpr std::int64_t kLowestKey = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kHighestKey = std::numeric_limits<std::int32_t>::max();

}  // namespace

std::size_t Int32Index::Find(std::int32_t key) const {
    if (!hashed_) {
        const std::int64_t offset = std::int64_t{key} - base_;
        if (offset < 0 || offset >= static_cast<std::int64_t>(dense_.size())) {
            return kNone;
        }
        const std::uint32_t row = dense_[static_cast<std::size_t>(offset)];
        return row == kEmpty ? kNone : row;
    }
    if (slots_.empty()) {
        return kNone;
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Home(key);; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.row == kEmpty) {
            return kNone;
        }
        if (slot.key == key) {
            return slot.row;
        }
    }
}

std::pair<std::size_t, bool> Int32Index::InsertElsewhere(std::int32_t key, std::size_t row) {
    BH_ASSERT(row < kEmpty, "a table holds fewer than 2^32 - 1 rows");
    const auto row32 = static_cast<std::uint32_t>(row);
    if (hashed_) {
        return HashInsert(key, row32);
    }
    if (count_ == 0) {
        // The first key opens the window, sized for the rows announced when they follow it.
        base_ = key;
        const auto room = static_cast<std::size_t>(kHighestKey - key + 1);
        dense_.assign(std::min(std::max(kFirstWindow, reserved_), room), kEmpty);
    }
    std::int64_t offset = std::int64_t{key} - base_;
    if (offset < 0 || offset >= static_cast<std::int64_t>(dense_.size())) {
        if (!StaysCompactWith(key)) {
            SwitchToHash();
            return HashInsert(key, row32);
        }
        WidenTo(key);
        offset = std::int64_t{key} - base_;
    }
    std::uint32_t& slot = dense_[static_cast<std::size_t>(offset)];
    if (slot != kEmpty) {
        return {slot, false};
    }
    slot = row32;
    lowest_ = count_ == 0 ? key : std::min(lowest_, key);
    highest_ = count_ == 0 ? key : std::max(highest_, key);
    ++count_;
    return {row, true};
}

void Int32Index::Reserve(std::size_t count) {
    reserved_ = std::max(reserved_, count);
    if (hashed_) {
        const std::size_t capacity = std::bit_ceil(std::max(count * 2, std::size_t{16}));
        if (capacity > slots_.size()) {
            Rehash(capacity);
        }
    }
}

bool Int32Index::StaysCompactWith(std::int32_t key) const {
    const std::int64_t span =
        std::int64_t{std::max(highest_, key)} - std::int64_t{std::min(lowest_, key)} + 1;
    return span <= 2 * static_cast<std::int64_t>(count_ + 1) + kDenseSlack;
}

void Int32Index::WidenTo(std::int32_t key) {
    // The window at least doubles each time, toward the new key, so filling it costs O(1) per
    // key even when ids come in falling order. It never reaches past the int32 range.
    const auto size = static_cast<std::int64_t>(dense_.size());
    if (key >= base_ + size) {
        const std::int64_t wanted = std::max<std::int64_t>(key - base_ + 1, size * 2);
        dense_.resize(static_cast<std::size_t>(std::min(wanted, kHighestKey - base_ + 1)), kEmpty);
        return;
    }
    const std::int64_t base =
        std::max(kLowestKey, base_ - std::max<std::int64_t>(base_ - key, size));
    std::vector<std::uint32_t> widened(static_cast<std::size_t>(base_ - base + size), kEmpty);
    std::copy(dense_.begin(), dense_.end(), widened.begin() + (base_ - base));
    dense_.swap(widened);
    base_ = base;
}

void Int32Index::SwitchToHash() {
    std::vector<std::uint32_t> dense;
    dense.swap(dense_);
    const std::int64_t base = base_;
    hashed_ = true;
    count_ = 0;
    Rehash(std::bit_ceil(std::max(std::max(reserved_, dense.size()) * 2, std::size_t{16})));
    for (std::size_t i = 0; i < dense.size(); ++i) {
        if (dense[i] != kEmpty) {
            HashInsert(static_cast<std::int32_t>(base + static_cast<std::int64_t>(i)), dense[i]);
        }
    }
}

std::size_t Int32Index::Home(std::int32_t key) const {
    // Keys that differ only in their lowest bits share one cache line of slots, and a Fibonacci
    // hash of the other bits spreads those lines over the whole array. Runs of ids then fill
    // the array a cache line at a time rather than missing the cache once per key, while keys
    // that share their low bits still land on lines all over the array.
    const auto bits = static_cast<std::uint32_t>(key);
    const std::uint64_t mixed =
        static_cast<std::uint64_t>(bits >> kLineBits) * 0x9E3779B97F4A7C15ull;
    const std::size_t line = shift_ + kLineBits >= 64 ? 0 : mixed >> (shift_ + kLineBits);
    return (line << kLineBits) | (bits & kLineMask);
}

std::pair<std::size_t, bool> Int32Index::HashInsert(std::int32_t key, std::uint32_t row) {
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

void Int32Index::Rehash(std::size_t capacity) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{});
    shift_ = 64 - std::countr_zero(capacity);
    count_ = 0;
    for (const Slot& slot : old) {
        if (slot.row != kEmpty) {
            HashInsert(slot.key, slot.row);
        }
    }
}
