// The row index of 32-bit integer keys, checked against a std::map over key sequences that keep
// it a plain array, spread it into a hash table, or push it to the ends of the int32 range.
#include "data/int32_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Feeds each key sequence to an Int32Index and to a std::map side by side, offering both the next
// free row number, and requires the same answer for every insert. The finished index is then
// probed for the keys it holds, for their direct neighbours and for a few fixed values, and its
// key walk is compared with the map's keys. Helpers build the sequences, and a second test covers
// an index that never received a key.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The sum is taken in int32, so arguments must keep the last key in range: KeyRun(kMax - 99, 100,
// 1) ends exactly at kMax.
std::vector<std::int32_t> KeyRun(std::int32_t first, std::int32_t count, std::int32_t step) {
    std::vector<std::int32_t> keys;
    for (std::int32_t i = 0; i < count; ++i) {
        keys.push_back(first + i * step);
    }
    return keys;
}

std::vector<std::int32_t> Scattered(std::size_t count) {
    std::vector<std::int32_t> keys;
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps by definition, so every run sees the same keys; the cast turns
        // the upper half of the values into negative keys.
        state = state * 1664525u + 1013904223u;
        keys.push_back(static_cast<std::int32_t>(state));
    }
    return keys;
}

std::vector<std::int32_t> Joined(std::vector<std::int32_t> a, const std::vector<std::int32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Int32Index, AgreesWithAMapOverEveryKindOfKeySequence) {
    struct Case {
        std::string what;
        std::vector<std::int32_t> keys;
        std::size_t reserve;
    };
    const Case cases[] = {
        {"rising ids", KeyRun(1, 3000, 1), 3000},
        {"rising ids, fewer announced", KeyRun(1, 3000, 1), 10},
        {"falling ids", KeyRun(3000, 3000, -1), 0},
        {"ids with gaps", KeyRun(10, 1000, 2), 0},
        {"duplicates", Joined(KeyRun(1, 100, 1), KeyRun(50, 100, 1)), 0},
        {"a run, then far away keys", Joined(KeyRun(1, 500, 1), {1000000, -1000000, 7}), 0},
        {"sparse from the start", KeyRun(0, 1000, 1000), 0},
        {"scattered", Scattered(2000), 0},
        {"around zero", KeyRun(-100, 200, 1), 0},
        {"the top of the range", KeyRun(kMax - 99, 100, 1), 1000},
        {"the bottom of the range", KeyRun(kMin + 99, 100, -1), 0},
        {"both ends", {kMax, kMin, 0, kMax - 1, kMin + 1}, 0},
    };
    for (const Case& c : cases) {
        Int32Index index;
        index.Reserve(c.reserve);
        std::map<std::int32_t, std::size_t> reference;
        for (std::int32_t key : c.keys) {
            // Read before try_emplace, which may grow the map. A duplicate is offered a fresh row
            // but must get its old one back: in the duplicates case the second 50 is offered row
            // 100 and must return row 49.
            const std::size_t next = reference.size();
            const auto [it, added] = reference.try_emplace(key, next);
            const auto [row, inserted] = index.Insert(key, next);
            ASSERT_EQ(inserted, added) << c.what << " key " << key;
            ASSERT_EQ(row, it->second) << c.what << " key " << key;
        }
        EXPECT_EQ(index.size(), reference.size()) << c.what;
        for (const auto& [key, row] : reference) {
            EXPECT_EQ(index.Find(key), row) << c.what << " key " << key;
            // Widened to 64 bits so that kMin - 1 and kMax + 1 do not overflow; the range check
            // then drops them.
            for (std::int64_t near : {std::int64_t{key} - 1, std::int64_t{key} + 1}) {
                if (near >= kMin && near <= kMax && !reference.count(static_cast<int>(near))) {
                    EXPECT_EQ(index.Find(static_cast<std::int32_t>(near)), Int32Index::kNone)
                        << c.what << " key " << near;
                }
            }
        }
        for (std::int32_t absent : {kMin, kMax, 0, -1}) {
            if (!reference.count(absent)) {
                EXPECT_EQ(index.Find(absent), Int32Index::kNone) << c.what << " key " << absent;
            }
        }
        std::set<std::int32_t> visited;
        // A repeated key would vanish in the set and slip past the comparison below, so each
        // insertion is checked too.
        index.ForEachKey([&](std::int32_t key) { EXPECT_TRUE(visited.insert(key).second); });
        std::set<std::int32_t> expected;
        for (const auto& entry : reference) {
            expected.insert(entry.first);
        }
        EXPECT_EQ(visited, expected) << c.what;
    }
}

TEST(Int32Index, AnEmptyIndexFindsNothing) {
    Int32Index index;
    EXPECT_EQ(index.Find(0), Int32Index::kNone);
    index.Reserve(100);
    EXPECT_EQ(index.Find(1), Int32Index::kNone);
    int visits = 0;
    index.ForEachKey([&](std::int32_t) { ++visits; });
    EXPECT_EQ(visits, 0);
}

}  // namespace
