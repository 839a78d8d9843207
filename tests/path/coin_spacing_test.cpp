// The weighted draw of the distance between coins.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/random.h"
#include "game/coin_mgr.h"

namespace {

// How often each index comes out of `draws` weighted draws.
std::map<int, double> Shares(const std::vector<int>& weights, int draws) {
    int total = 0;
    for (int w : weights) {
        total += w;
    }
    std::map<int, int> counts;
    for (int i = 0; i < draws; ++i) {
        ++counts[CoinMgr::RandomIndex(weights, total)];
    }
    std::map<int, double> shares;
    for (const auto& [index, count] : counts) {
        shares[index] = static_cast<double>(count) / draws;
    }
    return shares;
}

struct SpacingCase {
    const char* name;
    std::vector<int> weights;
    std::map<int, double> expected;  // index -> share
};
// Cases print as their name, so test names stay short and the same from run to run.
void PrintTo(const SpacingCase& c, std::ostream* os) { *os << c.name; }

class CoinSpacing : public ::testing::TestWithParam<SpacingCase> {};

TEST_P(CoinSpacing, IndexesComeOutWithTheirShares) {
    engine::random::Seed(20240611);
    const SpacingCase& c = GetParam();
    const std::map<int, double> shares = Shares(c.weights, 40000);
    for (const auto& [index, share] : shares) {
        EXPECT_TRUE(c.expected.count(index)) << "unexpected index " << index;
    }
    for (const auto& [index, share] : c.expected) {
        const auto it = shares.find(index);
        EXPECT_NEAR(it == shares.end() ? 0 : it->second, share, 0.01) << "index " << index;
    }
}

INSTANTIATE_TEST_SUITE_P(Weights, CoinSpacing,
                         ::testing::Values(
                             // Index 0 takes the draw a = total in place of a = weight 0.
                             SpacingCase{"ThreeToOne", {3, 1}, {{0, 0.75}, {1, 0.25}}},
                             // A first weight of 0 still gives index 0 the draw a = total.
                             SpacingCase{"ZeroThenTen", {0, 10}, {{0, 0.1}, {1, 0.9}}},
                             SpacingCase{"Single", {7}, {{0, 1.0}}},
                             // The draw reaches the top of the int range without overflowing.
                             SpacingCase{"IntMax", {2147483647}, {{0, 1.0}}},
                             // Nothing to draw from: the draw is 1 and no index qualifies.
                             SpacingCase{"AllZero", {0, 0, 0}, {{0, 1.0}}},
                             SpacingCase{"Empty", {}, {{0, 1.0}}}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
