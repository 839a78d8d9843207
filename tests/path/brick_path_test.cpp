// The path of a run in the scene: its bricks, the first landing, clearing for the next run,
// extension ahead of the character and the placement for a revive.
#include <gtest/gtest.h>

#include <set>

#include "engine/log.h"
#include "engine/random.h"
#include "path_world.h"
#include "pools/pool_mgr.h"

namespace path_test {
namespace {

class BrickPath : public PathWorld {
protected:
    void SetUp() override {
        engine::random::Seed(4242);
        SetUpGame();
    }
};

TEST_F(BrickPath, ANewRunPutsABrickOnEverySolidCellAndTheCharacterAboveBrickOne) {
    StartRun();
    int solid = 0;
    for (const auto& [key, cell] : Maps().Cells) {
        solid += cell.Maptype == Maptype::One;
    }
    ASSERT_EQ(Maps().curCellCount, solid);
    ASSERT_EQ(static_cast<int>(Maps().CellBases().size()), solid);
    EXPECT_EQ(mapsNode->ChildCount(), solid);
    int previousKey = -1;
    for (int id = 1; id <= solid; ++id) {
        CellBase* brick = Brick(id);
        ASSERT_TRUE(brick) << "brick " << id;
        EXPECT_EQ(brick->Id, id);
        EXPECT_GT(brick->Cellkey, previousKey) << "bricks are numbered in path order";
        previousKey = brick->Cellkey;
        EXPECT_EQ(Maps().Cells.at(brick->Cellkey).Maptype, Maptype::One);
        engine::Node* object = BrickObject(id);
        EXPECT_EQ(object->Parent(), mapsNode);
        EXPECT_FLOAT_EQ(object->LocalPosition().x,
                        MapsMgr::kSpacing * static_cast<float>(brick->Cellkey));
        EXPECT_EQ(object->LocalScale(), MapsMgr::kBrickScale);
    }
    EXPECT_EQ(Brick(1)->Cellkey, 0);
    EXPECT_EQ(player->Position(), MapsMgr::kPlayerStart);
    EXPECT_EQ(mapsNode->Position(), engine::Vec3(0, 0, 0));

    // The character falls onto brick 1, which allows the first step.
    EXPECT_FALSE(handle->IsCanStep);
    ASSERT_TRUE(LandOn(1));
    EXPECT_NEAR(player->Position().x, 0, 1e-4);
    EXPECT_FALSE(Brick(1)->IsDropping());
}

TEST_F(BrickPath, TheNextRunStartsFromAnEmptyPathWithItsBricksBackInThePool) {
    StartRun();
    ASSERT_TRUE(LandOn(1));
    ASSERT_TRUE(StepToNextBrick());
    const int pooledBefore = PoolMgr::Instance()->QueuedCount(PoolType::Cell);
    const int bricks = Maps().curCellCount;
    const int coinsPooledBefore = PoolMgr::Instance()->QueuedCount(PoolType::Coin);
    int coins = 0;
    for (int id = 1; id <= bricks; ++id) {
        coins += HasCoin(id);
    }
    ASSERT_GT(coins, 0);

    Maps().InitClearMap();
    EXPECT_TRUE(Maps().Cells.empty());
    EXPECT_TRUE(Maps().CellBases().empty());
    EXPECT_EQ(Maps().curCellCount, 0);
    EXPECT_EQ(Maps().CellCount(), 0);
    EXPECT_EQ(Maps().intCreatNums, MapsMgr::kBatchCells);
    EXPECT_EQ(Maps().CellNums, 1) << "progress is reset by InitCellNums, not here";
    EXPECT_EQ(mapsNode->ChildCount(), 0);
    EXPECT_EQ(PoolMgr::Instance()->QueuedCount(PoolType::Cell), pooledBefore + bricks);
    // Their coins went back to the coin pool, so no pooled brick comes out carrying one.
    EXPECT_EQ(PoolMgr::Instance()->QueuedCount(PoolType::Coin), coinsPooledBefore + coins);
    engine::Node* cellPool = PoolMgr::Instance()->GetPool(PoolType::Cell);
    for (int i = 0; i < cellPool->ChildCount(); ++i) {
        EXPECT_LE(cellPool->GetChild(i)->ChildCount(), CellBase::kCoinChild) << "pooled " << i;
    }

    Maps().InitCellNums();
    Maps().CreatInitMap();
    EXPECT_EQ(Maps().CellNums, 0);
    EXPECT_EQ(Brick(1)->Cellkey, 0);
    ASSERT_TRUE(LandOn(1));
    EXPECT_FALSE(Brick(1)->IsDropping()) << "a pooled brick comes back intact";
}

TEST_F(BrickPath, ThePathGrowsByOneBatchAtTheFirstLandingOnceProgressReachesTwenty) {
    StartRun();
    ASSERT_TRUE(LandOn(1));
    Maps().CellNums = MapsMgr::kBatchCells - 2;
    ASSERT_TRUE(StepToNextBrick());  // one cell: 19
    ASSERT_LT(Maps().CellNums, Maps().intCreatNums);
    EXPECT_EQ(Maps().CellCount(), 40) << "below the threshold a landing generates nothing";

    const int bricksBefore = Maps().curCellCount;
    ASSERT_TRUE(StepToNextBrick());
    ASSERT_GE(Maps().CellNums, MapsMgr::kBatchCells);
    EXPECT_EQ(Maps().CellCount(), 60);
    EXPECT_EQ(Maps().Cells.size(), 61u);
    EXPECT_EQ(Maps().intCreatNums, 2 * MapsMgr::kBatchCells);
    // The new stretch has its bricks, numbered on from the last one, at their cells' x.
    int solid = 0;
    for (int key = 41; key <= 60; ++key) {
        solid += Maps().Cells.at(key).Maptype == Maptype::One;
        if (key > 41 && Maps().Cells.at(key).Maptype == Maptype::None) {
            EXPECT_EQ(Maps().Cells.at(key - 1).Maptype, Maptype::One) << "cell " << key;
        }
    }
    EXPECT_EQ(Maps().curCellCount, bricksBefore + solid);
    for (int id = bricksBefore + 1; id <= Maps().curCellCount; ++id) {
        ASSERT_TRUE(Brick(id));
        EXPECT_GE(Brick(id)->Cellkey, 41);
        EXPECT_FLOAT_EQ(BrickObject(id)->LocalPosition().x,
                        MapsMgr::kSpacing * static_cast<float>(Brick(id)->Cellkey));
    }
    // Coins were chosen for the new stretch too.
    EXPECT_GT(Coins().CoinIds().back(), Maps().curCellCount - CoinMgr::kLookAhead);
}

TEST_F(BrickPath, OneLandingGeneratesOneBatchHoweverFarProgressIsAhead) {
    StartRun();
    ASSERT_TRUE(LandOn(1));
    Maps().CellNums = 75;
    ASSERT_TRUE(StepToNextBrick());
    EXPECT_EQ(Maps().CellCount(), 60);
    EXPECT_EQ(Maps().intCreatNums, 40);
    ASSERT_TRUE(StepToNextBrick());
    EXPECT_EQ(Maps().CellCount(), 80);
    EXPECT_EQ(Maps().intCreatNums, 60);
}

// Plays until the character falls off brick `fromId` (it waits there until the brick drops).
class Revive : public BrickPath {
protected:
    void FallFrom(int fromId) {
        StartRun();
        ASSERT_TRUE(LandOn(1));
        while (Maps().CurCellId() < fromId) {
            ASSERT_TRUE(StepToNextBrick());
        }
        ASSERT_TRUE(RunUntil([&] { return handle->IsFail; }, 600)) << "the character never fell";
        ASSERT_TRUE(Maps().IsResurgence);
        ASSERT_EQ(Maps().CurResurgenceId, fromId);
        // The revive dialog hides path and character while it is open.
        game->GameSate(false);
        RunSeconds(0.5f);
    }
};

TEST_F(Revive, PutsTheBrickAfterTheLastOneLandedOnUnderTheCharacter) {
    FallFrom(6);
    const int cellNums = Maps().CellNums;
    Maps().Resurgence();
    EXPECT_EQ(Maps().CellNums, cellNums + 1);
    ASSERT_TRUE(BrickObject(7));
    EXPECT_NEAR(BrickObject(7)->Position().x, 0, 1e-4);
    EXPECT_EQ(player->Position(), MapsMgr::kPlayerStart);
    EXPECT_TRUE(mapsNode->ActiveSelf());
    EXPECT_TRUE(player->ActiveSelf());
    EXPECT_FALSE(handle->IsFail);

    // Landing on the revive brick enables stepping, and it never drops; in revive mode the
    // bricks landed on after it drop as usual.
    ASSERT_TRUE(LandOn(7));
    RunSeconds(3.0f);
    EXPECT_FALSE(Brick(7)->IsDropping());
    EXPECT_TRUE(Standing());
    ASSERT_TRUE(StepToNextBrick());
    EXPECT_TRUE(Brick(8)->IsDropping());
}

TEST_F(Revive, WithoutTheBrickAfterTheLastOneItUsesTheNearestBrickAhead) {
    FallFrom(6);
    // Brick 7 is gone (destroyed by other means than dropping).
    BrickObject(7)->Destroy();
    engine.RunFrame(kDt);
    ASSERT_FALSE(Brick(7));

    engine::LogCapture log;
    Maps().Resurgence();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "MapsMgr: no brick 7 to revive on; reviving on brick 8"));
    EXPECT_EQ(Maps().CurResurgenceId, 7);
    EXPECT_NEAR(BrickObject(8)->Position().x, 0, 1e-4);
    ASSERT_TRUE(LandOn(8)) << "the brick revived on enables stepping";
    RunSeconds(3.0f);
    EXPECT_FALSE(Brick(8)->IsDropping());
    EXPECT_TRUE(Standing());
}

}  // namespace
}  // namespace path_test
