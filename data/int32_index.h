// Int32Index: the row number of each 32-bit integer key of a table. Keys are never removed.
//
// Table ids are nearly always a compact run such as 1..N, so the index starts as a plain array
// indexed by key minus the lowest key: storing and finding a row is one array access, and
// consecutive ids fill it in order. Once the keys are spread too thinly for that (their span
// more than twice their count, plus a little), it turns for good into a hash table in one flat
// array (open addressing, linear probing). Either way a table of N rows makes no allocation per
// row: the array holds 4 bytes per key it spans, the hash table 8 bytes per slot and stays at
// most half full. Tables hold fewer than 2^32 - 1 rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class Int32Index {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // The row of `key`, or kNone.
    std::size_t Find(std::int32_t key) const;
    // The row of `key` and true when `row` was stored for it; the existing row and false when
    // the key was already present.
    std::pair<std::size_t, bool> Insert(std::int32_t key, std::size_t row) {
        // Inline for the usual case: a new key inside the array's window.
        if (!hashed_ && count_ != 0 && row < kEmpty) {
            const std::int64_t offset = std::int64_t{key} - base_;
            if (offset >= 0 && offset < static_cast<std::int64_t>(dense_.size())) {
                std::uint32_t& slot = dense_[static_cast<std::size_t>(offset)];
                if (slot == kEmpty) {
                    slot = static_cast<std::uint32_t>(row);
                    lowest_ = key < lowest_ ? key : lowest_;
                    highest_ = key > highest_ ? key : highest_;
                    ++count_;
                    return {row, true};
                }
            }
        }
        return InsertElsewhere(key, row);
    }
    // Room for this many keys without growing, as long as they are a compact run.
    void Reserve(std::size_t count);
    std::size_t size() const { return count_; }

    template <class Visit>
    void ForEachKey(Visit visit) const {
        if (!hashed_) {
            for (std::size_t i = 0; i < dense_.size(); ++i) {
                if (dense_[i] != kEmpty) {
                    visit(static_cast<std::int32_t>(base_ + static_cast<std::int64_t>(i)));
                }
            }
            return;
        }
        for (const Slot& slot : slots_) {
            if (slot.row != kEmpty) {
                visit(slot.key);
            }
        }
    }

private:
    static constexpr std::uint32_t kEmpty = static_cast<std::uint32_t>(-1);
    // Keys stay in the array while their span is at most twice their count plus this.
    static constexpr std::int64_t kDenseSlack = 64;
    static constexpr std::size_t kFirstWindow = 16;

    struct Slot {
        std::int32_t key = 0;
        std::uint32_t row = kEmpty;
    };

    // Hash slots per cache line, as a power of two: keys that differ only in these low bits
    // are neighbours in the array. The array is never smaller than one line.
    static constexpr int kLineBits = 3;
    static constexpr std::uint32_t kLineMask = (1u << kLineBits) - 1;
    static_assert(sizeof(Slot) << kLineBits <= 64, "a line of slots fits one cache line");

    std::pair<std::size_t, bool> InsertElsewhere(std::int32_t key, std::size_t row);

    // The array's part: whether `key` may join while keeping the keys compact, and making the
    // window reach it.
    bool StaysCompactWith(std::int32_t key) const;
    void WidenTo(std::int32_t key);
    void SwitchToHash();

    std::size_t Home(std::int32_t key) const;
    std::pair<std::size_t, bool> HashInsert(std::int32_t key, std::uint32_t row);
    void Rehash(std::size_t capacity);

    std::size_t count_ = 0;
    std::size_t reserved_ = 0;
    bool hashed_ = false;

    // The array: dense_[i] is the row of key base_ + i.
    std::int64_t base_ = 0;
    std::int32_t lowest_ = 0;  // the lowest and highest key stored, once count_ > 0
    std::int32_t highest_ = 0;
    std::vector<std::uint32_t> dense_;

    // The hash table: a power of two long, at most half full.
    std::vector<Slot> slots_;
    int shift_ = 64;
};
