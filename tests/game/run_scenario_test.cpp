// One run in the main scene with the packed brick template, as the main menu starts it: the
// character drops onto brick 1, steps brick to brick (one cell, or two over a gap), each step
// landing before the path has finished sliding, and a step onto a gap fails the run. Skipped
// while the package holds no brick template.
#include <gtest/gtest.h>

#include "engine/physics.h"
#include "game/cell_base.h"
#include "game/handle.h"
#include "game/maps_mgr.h"
#include "game/maptype.h"
#include "game/user_mgr.h"
#include "pools/pool_mgr.h"
#include "run_fixture.h"

namespace {

class RunScenarioTest : public run_testing::RunFixture {
protected:
    // The started scene and a run laid out as the endless-mode button does; null (skipped)
    // without the brick template.
    Handle* StartRun() {
        controller_ = LoadMainScene();
        if (!controller_) {
            return nullptr;
        }
        StartUp();
        if (!PoolMgr::Instance()->GetPool(PoolType::Cell)) {
            return nullptr;
        }
        Handle* handle = controller_->Player->GetComponent<Handle>();
        EXPECT_NE(handle, nullptr) << "the brick template's arrival attaches step control";
        if (!handle) {
            return nullptr;
        }
        controller_->GameSate(true);
        MapsMgr& maps = *controller_->MapsMgr;
        maps.InitClearMap();
        maps.InitCellNums();
        maps.CreatInitMap();
        controller_->SetGameBg(false);
        handle->Init();
        return handle;
    }

    MapsMgr& Maps() { return *controller_->MapsMgr; }

    bool Landed(Handle& handle, int id) {
        return Maps().CurCellId() == id && !Maps().IsInCell() && handle.IsCanStep;
    }

    // The cell after the one the character stands on is solid.
    bool NextCellSolid() {
        CellBase* current = Maps().GetCellBase(Maps().CurCellId());
        if (!current) {
            return false;
        }
        auto next = Maps().Cells.find(current->Cellkey + 1);
        return next != Maps().Cells.end() && next->second.Maptype == Maptype::One;
    }

    GameController* controller_ = nullptr;
};

TEST_F(RunScenarioTest, StepsBrickToBrickAndEachLandingComesWithinTheSlide) {
    Handle* handle = StartRun();
    if (!handle) {
        GTEST_SKIP() << "no brick template in the package yet";
    }
    ASSERT_TRUE(FramesUntil([&] { return Landed(*handle, 1); }, 180))
        << "the character drops from height 11 onto brick 1";
    Frames(30);
    // Standing on a brick below the hop height (a hop goes up) and above the fail line.
    const float rest = controller_->Player->Position().y;
    EXPECT_LT(rest, Handle::kOneHopHeight);
    EXPECT_GT(rest, Handle::kFailHeight);

    for (int step = 0; step < 12; ++step) {
        const int from = Maps().CurCellId();
        const bool one = NextCellSolid();
        one ? handle->OneStep() : handle->TwoStep();
        const float slide = one ? Handle::kOneSlideTime : Handle::kTwoSlideTime;
        int frames = 0;
        ASSERT_TRUE(FramesUntil(
            [&] {
                ++frames;
                return Maps().CurCellId() == from + 1 && !Maps().IsInCell();
            },
            120))
            << "step " << step << " from brick " << from;
        EXPECT_LE(frames * run_testing::kFrameTime, slide + 0.1f) << "step " << step;
        ASSERT_TRUE(FramesUntil([&] { return handle->IsCanStep; }, 60));
        EXPECT_FALSE(handle->IsFail);
        // The brick stood on is under the character.
        EXPECT_NEAR(Maps().GetCellBase(from + 1)->GetNode().Parent()->Position().x, 0, 1e-3f);
    }
    EXPECT_GE(controller_->UserMgr->Grade(), 12);
}

TEST_F(RunScenarioTest, AOneCellStepOntoAGapFailsTheRun) {
    Handle* handle = StartRun();
    if (!handle) {
        GTEST_SKIP() << "no brick template in the package yet";
    }
    ASSERT_TRUE(FramesUntil([&] { return Landed(*handle, 1); }, 180));
    // Walk on until a gap lies ahead (the first six cells are solid).
    for (int guard = 0; NextCellSolid() && guard < 40; ++guard) {
        const int from = Maps().CurCellId();
        handle->OneStep();
        ASSERT_TRUE(FramesUntil([&] { return Landed(*handle, from + 1); }, 120));
    }
    ASSERT_FALSE(NextCellSolid());
    handle->OneStep();
    EXPECT_TRUE(FramesUntil([&] { return handle->IsFail; }, 120));
    EXPECT_TRUE(Maps().IsResurgence);
}

}  // namespace
