// Coins on the path: which bricks carry one, a brick never carrying two, positions past the
// path, and collecting a coin by landing on its brick.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/store.h"
#include "game/coin_base.h"
#include "game/num_text_ani.h"
#include "path_tables.h"
#include "path_world.h"
#include "pools/pool_mgr.h"

namespace path_test {
namespace {

// The coin checks compare two records of the same placement: the id list that the coin manager
// keeps, and the children actually hanging on the brick objects. A position counts as right only
// when both agree.
class CoinPath : public PathWorld {
protected:
    // Every brick of the path carries a coin exactly when its Id is listed.
    void ExpectCoinsOnListedBricks() {
        const std::vector<int>& ids = Coins().CoinIds();
        // The loop stops at the last brick made, because the list may run past it. A listed id
        // beyond curCellCount is therefore not held against the path here.
        for (int id = 1; id <= Maps().curCellCount; ++id) {
            const bool listed = std::find(ids.begin(), ids.end(), id) != ids.end();
            EXPECT_EQ(HasCoin(id), listed) << "brick " << id;
            // A second coin would add one more child beyond kCoinChild, which HasCoin alone would
            // not notice. Without a brick object there is nothing to count, but HasCoin is then
            // false, so a listed id with no brick has already failed above.
            if (engine::Node* object = BrickObject(id)) {
                EXPECT_LE(object->ChildCount(), CellBase::kCoinChild + 1) << "brick " << id;
            }
        }
    }
};

// Each seed gives another layout and another set of positions on the same managers, so forty runs
// in a row also show that StartRun leaves nothing over from the run before.
TEST_F(CoinPath, TheFirstCoinIsOnBrickTwoOrLaterAndTheListReachesPastTheLastBricks) {
    SetUpGame();
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        engine::random::Seed(seed);
        StartRun();
        const std::vector<int>& ids = Coins().CoinIds();
        ASSERT_FALSE(ids.empty());
        EXPECT_GE(ids.front(), 2) << "seed " << seed;
        EXPECT_FALSE(HasCoin(1));
        for (std::size_t i = 1; i < ids.size(); ++i) {
            // A minimum gap between neighbours also proves that the list is strictly ascending and
            // free of duplicates, which the next checks on its last two entries rely on.
            EXPECT_GE(ids[i] - ids[i - 1], CoinMgr::kShortestDistance) << "seed " << seed;
        }
        const int last = Maps().curCellCount;
        // The list ends with the first position greater than last - kLookAhead: its final entry
        // lies above that bound and the entry before it at or below.
        EXPECT_GT(ids.back(), last - CoinMgr::kLookAhead);
        // With a single entry, size() - 2 would wrap round to a huge unsigned index.
        if (ids.size() > 1) {
            EXPECT_LE(ids[ids.size() - 2], last - CoinMgr::kLookAhead);
        }
        ExpectCoinsOnListedBricks();
    }
}

struct EverySecondCase {
    const char* name;
    std::string table;
};
// Cases print as their name, so test names stay short and the same from run to run.
void PrintTo(const EverySecondCase& c, std::ostream* os) { *os << c.name; }

class CoinsOnEverySecondBrick : public CoinPath,
                                public ::testing::WithParamInterface<EverySecondCase> {};

TEST_P(CoinsOnEverySecondBrick, AcrossTheStartAndAnExtension) {
    // The table text has to be in place before SetUpGame, and the seed before StartRun, since the
    // run draws its layout and coin distances while it is built.
    tables["CoinConfig"] = GetParam().table;
    engine::random::Seed(5);
    SetUpGame();
    StartRun();
    // Setting CellNums to intCreatNums brings about the path's extension directly, without
    // stepping the character that far.
    Maps().CellNums = Maps().intCreatNums;
    Maps().ReshCreatCell();
    const std::vector<int>& ids = Coins().CoinIds();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Entries 0, 1 and 2 must be bricks 2, 4 and 6. A coin skipped or repeated where the
        // extension joins the first part would shift every later entry and fail here.
        ASSERT_EQ(ids[i], 2 * static_cast<int>(i + 1));
    }
    EXPECT_GT(ids.back(), Maps().curCellCount - CoinMgr::kLookAhead);
    ExpectCoinsOnListedBricks();
}

// All three tables lead to index 0 of the weighted draw, and index 0 means the shortest distance,
// 2. One row leaves no other choice, while no rows or only zero weights leave nothing to draw
// from.
INSTANTIATE_TEST_SUITE_P(
    Tables, CoinsOnEverySecondBrick,
    ::testing::Values(EverySecondCase{"OneRow", TableText({"Id\tWeight", "1\t5"})},
                      EverySecondCase{"NoRows", TableText({"Id\tWeight"})},
                      EverySecondCase{"AllZero", TableText({"Id\tWeight", "1\t0", "2\t0"})}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(CoinPath, ABrickNeverCarriesTwoCoins) {
    tables["CoinConfig"] = TableText({"Id\tWeight", "1\t1"});
    SetUpGame();
    StartRun();
    // The count is taken after StartRun, so the run's own coins have already left the pool. If it
    // stays the same over the second CreatCoin, no further coin was taken out.
    const int pooled = PoolMgr::Instance()->QueuedCount(PoolType::Coin);
    // Choosing the same positions again finds every brick already carrying its coin.
    Coins().CreatCoin();
    EXPECT_EQ(PoolMgr::Instance()->QueuedCount(PoolType::Coin), pooled);
    ExpectCoinsOnListedBricks();
}

// The weights add up to 10. Nine draws in ten give index 9, a distance of 11 bricks, and the
// remaining one gives index 0, a distance of 2.
TEST_F(CoinPath, APositionPastThePathGetsNoCoinEvenOnceItsBrickExists) {
    // Mostly 11 bricks apart, so that a run's last position often lies past its last brick.
    tables["CoinConfig"] = TableText({"Id\tWeight", "1\t1", "2\t0", "3\t0", "4\t0", "5\t0", "6\t0",
                                      "7\t0", "8\t0", "9\t0", "10\t9"});
    SetUpGame();
    int seen = 0;
    // Only runs whose last coin position lies past the last brick matter, so seeds are tried until
    // three such runs are found or a hundred are used up.
    for (std::uint64_t seed = 1; seed <= 100 && seen < 3; ++seed) {
        engine::random::Seed(seed);
        StartRun();
        const int beyond = Coins().CoinIds().back();
        if (beyond <= Maps().curCellCount) {
            continue;
        }
        ++seen;
        Maps().CellNums = Maps().intCreatNums;
        Maps().ReshCreatCell();
        ASSERT_GE(Maps().curCellCount, beyond) << "the extension made brick " << beyond;
        // The position stays in the list although its brick did not exist when coins were placed.
        // The extension makes the brick but does not go back to give it the coin.
        EXPECT_FALSE(HasCoin(beyond)) << "seed " << seed;
    }
    // Without this, the test would pass having checked nothing if every seed were skipped.
    EXPECT_GT(seen, 0) << "no run ended its coins past its bricks";
}

TEST_F(CoinPath, LandingOnACoinCollectsItSavesItAndShowsTheGainAboveTheCharacter) {
    tables["CoinConfig"] = TableText({"Id\tWeight", "1\t1"});  // coins on 2, 4, 6 ...
    SetUpGame();
    StartRun();
    ASSERT_TRUE(LandOn(1));
    ASSERT_TRUE(HasCoin(2));
    // The coin is fetched before the step because collecting takes it off the brick, after which
    // it can no longer be reached through brick 2.
    engine::Ref<engine::Node> coin(BrickObject(2)->GetChild(CellBase::kCoinChild));
    const int coinsPooled = PoolMgr::Instance()->QueuedCount(PoolType::Coin);
    const int textsPooled = PoolMgr::Instance()->QueuedCount(PoolType::TipsCoin);

    ASSERT_TRUE(StepToNextBrick());
    EXPECT_EQ(User().Coin(), 1);
    // Reading the store itself shows that the gain was written there, not just counted in the
    // manager.
    EXPECT_EQ(engine::Store::Current().GetInt("CoinKey"), 1);
    EXPECT_FALSE(HasCoin(2));
    EXPECT_EQ(PoolMgr::Instance()->QueuedCount(PoolType::Coin), coinsPooled + 1);
    // The reference still holds after collection: the coin was switched off and moved under its
    // pool's node, not destroyed.
    ASSERT_TRUE(coin);
    EXPECT_FALSE(coin->ActiveSelf());
    EXPECT_EQ(coin->Parent(), PoolMgr::Instance()->GetPool(PoolType::Coin));

    // The floating text rises from (0, 2, 0) on the character and goes back to its pool.
    std::vector<NumTextAni*> texts;
    player->GetComponentsInChildren(texts);
    ASSERT_EQ(texts.size(), 1u);
    engine::Node& text = texts.front()->GetNode();
    EXPECT_EQ(text.Parent(), player);
    EXPECT_EQ(text.LocalScale(), CellBase::kNumTextScale);
    // The text may already have risen for some frames by the time the landing is complete, so its
    // height has the start as a lower bound and not as an exact value.
    EXPECT_GE(text.LocalPosition().y, CellBase::kNumTextPosition.y);
    EXPECT_EQ(PoolMgr::Instance()->QueuedCount(PoolType::TipsCoin), textsPooled - 1);
    // The extra 0.1 s, six frames, carries the text past the end of its rise, when it returns to
    // the pool.
    RunSeconds(NumTextAni::kRiseTime + 0.1f);
    EXPECT_FALSE(text.ActiveSelf());
    EXPECT_EQ(text.Parent(), PoolMgr::Instance()->GetPool(PoolType::TipsCoin));
    EXPECT_EQ(PoolMgr::Instance()->QueuedCount(PoolType::TipsCoin), textsPooled);

    // Brick 3 has no coin: landing there adds nothing.
    ASSERT_TRUE(StepToNextBrick());
    EXPECT_EQ(User().Coin(), 1);
}

TEST_F(CoinPath, WeightsPastTheIntRangeSpaceCoinsTwoApartAndSaySoOnce) {
    // 2147483647 + 1 + 5 = 2147483653, which is 6 more than an int can hold. Index 0 serves for
    // every draw, hence the distance of 2.
    tables["CoinConfig"] = TableText({"Id\tWeight", "1\t2147483647", "2\t1", "3\t5"});
    SetUpGame();
    // Capturing starts after the set-up, so the single error counted below comes from the twenty
    // draws: the first report silences the later ones.
    engine::LogCapture log;
    engine::random::Seed(3);
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(Coins().RandomCoinPos(), CoinMgr::kShortestDistance);
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "CoinConfig: the weights add up to 2147483653, past what a draw can "
                             "reach: coins are spaced 2 bricks apart"));
    EXPECT_EQ(log.CountOf(engine::LogLevel::Error), 1u);
}

TEST_F(CoinPath, ACoinBobsOnItsBrick) {
    tables["CoinConfig"] = TableText({"Id\tWeight", "1\t1"});
    SetUpGame();
    StartRun();
    engine::Node* coin = BrickObject(2)->GetChild(CellBase::kCoinChild);
    // StartRun runs no frames, so the coin is still exactly where it was placed.
    EXPECT_EQ(coin->LocalPosition(), CoinMgr::kCoinPosition);
    // Each second it rises to the top and comes back to rest, round after round.
    for (int round = 0; round < 2; ++round) {
        // Both extremes start again from the current height in each round, so the second round has
        // to reach top and bottom by itself. Sixty frames of 1/60 s make one full second.
        float top = coin->LocalPosition().y;
        float bottom = top;
        for (int i = 0; i < 60; ++i) {
            engine.RunFrame(kDt);
            top = std::max(top, coin->LocalPosition().y);
            bottom = std::min(bottom, coin->LocalPosition().y);
        }
        EXPECT_NEAR(top, CoinBase::kTopY, 0.01f) << "round " << round;
        EXPECT_NEAR(bottom, CoinBase::kRestY, 0.01f) << "round " << round;
    }
}

}  // namespace
}  // namespace path_test
