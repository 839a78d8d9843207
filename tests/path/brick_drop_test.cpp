// Bricks under the character: which ones start their drop timer, a brick dropping under a
// character who waits, the drop time for the current score, and a brick put back to intact.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/random.h"
#include "path_tables.h"
#include "path_world.h"

namespace path_test {
namespace {

class BrickDrop : public PathWorld {
protected:
    void SetUp() override {
        engine::random::Seed(99);
        // Drop times short enough to watch: 1 s below score 5, 0.5 s up to 9, 0.25 s beyond.
        tables["BrickTimeConfig"] =
            TableText({"Id\tSorce\tTime", "1\t5\t1", "2\t10\t0.5", "3\t99\t0.25"});
        SetUpGame();
        StartRun();
        ASSERT_TRUE(LandOn(1));
    }
    void WalkTo(int id) {
        while (Maps().CurCellId() < id) {
            ASSERT_TRUE(StepToNextBrick());
        }
    }
};

TEST_F(BrickDrop, BricksOneToFourNeverDropAndBrickOneAllowedTheFirstStep) {
    for (int id = 1; id <= 4; ++id) {
        WalkTo(id);
        RunSeconds(1.5f);  // longer than any drop time
        EXPECT_TRUE(Standing()) << "brick " << id;
        EXPECT_EQ(Maps().CurCellId(), id);
    }
    for (int id = 1; id <= 4; ++id) {
        EXPECT_FALSE(Brick(id)->IsDropping()) << "brick " << id;
    }
}

TEST_F(BrickDrop, InReviveModeEveryBrickButTheReviveBrickDropsBricksOneToFourToo) {
    Maps().IsResurgence = true;
    Maps().CurResurgenceId = 3;  // brick 4 is the revive brick
    for (int id = 2; id <= 5; ++id) {
        const int cellNums = Maps().CellNums;
        ASSERT_TRUE(StepToNextBrick());
        ASSERT_EQ(Maps().CurCellId(), id);
        EXPECT_EQ(Brick(id)->IsDropping(), id != 4) << "brick " << id;
        // One cell stepped (the first six cells are solid) and one for the revive-brick query.
        EXPECT_EQ(Maps().CellNums, cellNums + 2) << "brick " << id;
    }
}

TEST_F(BrickDrop, ACharacterWhoWaitsOnABrickFallsThroughWhenItsTimeIsUp) {
    WalkTo(7);
    ASSERT_TRUE(Brick(7)->IsDropping());
    ASSERT_GE(User().Grade(), 5);
    ASSERT_LT(User().Grade(), 10);
    const float dropTime = Maps().CurTimeDrop();
    ASSERT_FLOAT_EQ(dropTime, 0.5f) << "scores 5 to 9 read the second row";
    const int key = Brick(7)->Cellkey;
    engine::Ref<engine::Node> object(BrickObject(7));
    auto* stand =
        object->GetChild(CellBase::kStandColliderChild)->GetComponent<engine::BoxCollider2D>();

    // Not a frame before the drop time the character still stands.
    RunSeconds(dropTime - 3 * kDt);
    EXPECT_TRUE(Standing());
    EXPECT_FALSE(stand->PassThrough());
    // Then the standing collider lets it through and it falls below the failure height.
    ASSERT_TRUE(RunUntil([&] { return handle->IsFail; }, 120));
    EXPECT_TRUE(Maps().IsInCell()) << "in the air once the brick let go";
    // Once the drop animation has played, the brick leaves the path and is destroyed.
    ASSERT_TRUE(RunUntil([&] { return !object; }, 120));
    EXPECT_FALSE(Brick(7));
    EXPECT_FALSE(Maps().CellBases().count(7));
    EXPECT_EQ(Maps().Cells.at(key).Maptype, Maptype::None);
}

TEST_F(BrickDrop, ATimingBrickUsesTheDropTimeOfTheScoreNow) {
    WalkTo(5);
    ASSERT_EQ(User().Grade(), 4);
    EXPECT_FLOAT_EQ(Maps().CurTimeDrop(), 1.0f);
    // The score rises while brick 5 is timing: it drops on the time for the new score at once
    // (the fall itself takes about 40 frames), not on the 1 s it started with.
    RunSeconds(0.3f);
    User().Addgrade(10);
    EXPECT_FLOAT_EQ(Maps().CurTimeDrop(), 0.25f);
    ASSERT_TRUE(RunUntil([&] { return handle->IsFail; }, 50));
}

TEST_F(BrickDrop, ABrickDisabledWhileDroppingComesBackIntact) {
    WalkTo(6);
    CellBase* brick = Brick(6);
    auto* sprite = brick->GetComponent<engine::SpriteRenderer>();
    const auto startSprite = sprite->GetSprite();
    const engine::Vec3 startPosition = brick->GetNode().LocalPosition();
    auto* stand = BrickObject(6)
                      ->GetChild(CellBase::kStandColliderChild)
                      ->GetComponent<engine::BoxCollider2D>();
    ASSERT_TRUE(RunUntil([&] { return stand->PassThrough(); }, 120));
    RunSeconds(0.2f);  // part of the drop animation has played
    ASSERT_NE(brick->GetNode().LocalPosition().y, startPosition.y);

    game->GameSate(false);  // the revive dialog hides the path
    EXPECT_FALSE(brick->IsDropping());
    EXPECT_EQ(brick->CurTime(), 0);
    EXPECT_FALSE(stand->PassThrough());
    EXPECT_FALSE(brick->GetComponent<engine::Animator>()->Enabled());
    EXPECT_EQ(sprite->GetSprite(), startSprite);
    EXPECT_EQ(sprite->GetColor().a, 1);
    EXPECT_EQ(brick->GetNode().LocalPosition(), startPosition);
    EXPECT_TRUE(brick->GetComponent<engine::RigidBody2D>()->Simulated());

    // Shown again with the character high above (as a revive places it), the brick stays
    // intact until it is landed on again.
    player->SetPosition(MapsMgr::kPlayerStart);
    game->GameSate(true);
    RunSeconds(1.0f);
    ASSERT_TRUE(Brick(6));
    EXPECT_FALSE(Brick(6)->IsDropping());
    EXPECT_FALSE(stand->PassThrough());
}

TEST_F(BrickDrop, ContactsWithAnythingButTheCharacterChangeNothing) {
    WalkTo(2);
    // A crate dropped onto brick 6, which carries no timer and sits ahead of the character.
    engine::Node* crate = engine::Node::Create("Crate");
    crate->AddComponent<engine::RigidBody2D>();
    crate->AddComponent<engine::BoxCollider2D>()->SetSize({0.5f, 0.5f});
    crate->SetPosition({BrickObject(6)->Position().x, 2, 0});
    const bool coin = HasCoin(6);
    const int coins = User().Coin();
    RunSeconds(1.5f);
    ASSERT_GT(crate->Position().y, Handle::kFailHeight) << "the crate rests on brick 6";
    EXPECT_FALSE(Brick(6)->IsDropping());
    EXPECT_EQ(Maps().CurCellId(), 2);
    EXPECT_EQ(HasCoin(6), coin);
    EXPECT_EQ(User().Coin(), coins);
}

// Drop-time tables the game should not be shipped with (the packer refuses them).
class BrickDropTable : public PathWorld {};

TEST_F(BrickDropTable, WithoutTheCountAsIdItFallsBackToItsLastRowAndSaysSoOnce) {
    tables["BrickTimeConfig"] = TableText({"Id\tSorce\tTime", "1\t5\t1", "7\t10\t0.4"});
    SetUpGame();
    engine::LogCapture log;
    User().Addgrade(50);
    EXPECT_FLOAT_EQ(Maps().CurTimeDrop(), 0.4f);
    EXPECT_FLOAT_EQ(Maps().CurTimeDrop(), 0.4f);
    const std::string message =
        "BrickTimeConfig has no record whose Id is its record count 2: past the last Sorce "
        "threshold bricks hold the Time of its last row";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, message));
    EXPECT_EQ(log.CountOf(engine::LogLevel::Error), 1u);
}

TEST_F(BrickDropTable, WithoutRecordsBricksHoldTheDefaultTimeAndItSaysSoOnce) {
    tables["BrickTimeConfig"] = TableText({"Id\tSorce\tTime"});
    SetUpGame();
    engine::LogCapture log;
    EXPECT_FLOAT_EQ(Maps().CurTimeDrop(), MapsMgr::kDefaultDropTime);
    EXPECT_FLOAT_EQ(Maps().CurTimeDrop(), MapsMgr::kDefaultDropTime);
    EXPECT_EQ(log.CountOf(engine::LogLevel::Error), 1u);
}

}  // namespace
}  // namespace path_test
