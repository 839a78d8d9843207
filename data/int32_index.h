// Int32Index: the row number of each 32-bit integer key of a table, in one flat array (open
// addressing with linear probing), so a table of N rows makes no allocation per row. Keys are
// never removed, which keeps probing simple. Tables hold fewer than 2^32 rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class Int32Index {
public:
    // The row of `key`, or null.
    const std::size_t* Find(std::int32_t key) const;
    // The row of `key` and true when `row` was stored for it; the existing row and false when
    // the key was already present.
    std::pair<std::size_t, bool> Insert(std::int32_t key, std::size_t row);
    // Room for this many keys without growing.
    void Reserve(std::size_t count);

    template <class Visit>
    void ForEachKey(Visit visit) const {
        for (const Slot& slot : slots_) {
            if (slot.row != kEmpty) {
                visit(slot.key);
            }
        }
    }

private:
    static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);
    struct Slot {
        std::int32_t key = 0;
        std::size_t row = kEmpty;
    };

    // Slots per cache line, as a power of two: keys that differ only in these low bits are
    // neighbours in the array. The array is never smaller than one line.
    static constexpr int kLineBits = 2;
    static constexpr std::uint32_t kLineMask = (1u << kLineBits) - 1;
    static_assert(sizeof(Slot) << kLineBits <= 64, "a line of slots fits one cache line");

    std::size_t Home(std::int32_t key) const;
    void Rehash(std::size_t capacity);

    std::vector<Slot> slots_;  // a power of two long, at most half full
    std::size_t count_ = 0;
    int shift_ = 64;
};
