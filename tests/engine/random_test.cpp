/*
 * Checks the shared random generator; each test seeds it first, so its draws can be repeated.
 */
#include "engine/random.h"

#include <gtest/gtest.h>

#include <map>

namespace engine {
namespace {

TEST(Random, SameSeedGivesSameSequence) {
    random::Seed(42);
    std::vector<int> first;
    for (int i = 0; i < 100; ++i) first.push_back(random::Range(0, 1000));
    random::Seed(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(random::Range(0, 1000), first[i]);
}

TEST(Random, RangeStaysInHalfOpenIntervalAndCoversIt) {
    random::Seed(7);
    std::map<int, int> seen;
    for (int i = 0; i < 3000; ++i) {
        int r = random::Range(0, 3);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 3);
        seen[r]++;
    }
    EXPECT_EQ(seen.size(), 3u);
    for (auto& [value, count] : seen) EXPECT_GT(count, 850) << value;  // about 1000 each
    EXPECT_EQ(random::Range(5, 5), 5);
    // A reversed interval gives its lower bound, just as the empty one above does.
    EXPECT_EQ(random::Range(5, 2), 5);
    EXPECT_EQ(random::Range(-3, -2), -3);
    // The width of this interval, 2^32 - 1, does not fit in a 32-bit int.
    int wide = random::Range(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}

}  // namespace
}  // namespace engine
