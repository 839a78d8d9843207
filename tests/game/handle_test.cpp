// Step control on the character of the main scene: the fall that fails a run and its timed
// sequence, inputs after a fall, the wait for a landing, and the hop and slide of one- and
// two-cell steps.
#include "game/handle.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/animation.h"
#include "engine/device.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "game/maps_mgr.h"
#include "game/run_stats.h"
#include "game/user_mgr.h"
#include "run_fixture.h"
#include "ui/ui_mgr.h"

namespace {

// Every test starts with ReadyHandle, which also sets controller_; the tests then reach the path,
// the score and the character through that pointer.
class HandleTest : public run_testing::RunFixture {
protected:
    // The started main scene with the run shown and step control ready on the character; the
    // character's body is held still unless `simulated`.
    Handle* ReadyHandle(bool simulated) {
        controller_ = LoadMainScene();
        // Callers assert on the returned pointer before anything else, because controller_ is null
        // too after a failed load.
        if (!controller_) {
            return nullptr;
        }
        StartUp();
        controller_->GameSate(true);
        engine::Node& player = *controller_->Player;
        Handle* handle = player.GetComponent<Handle>();
        // Step control may already be attached, as the arrival of the brick template does that;
        // adding it here lets the tests run without the template.
        if (!handle) {
            handle = player.AddComponent<Handle>();
        }
        handle->Init();
        player.GetComponent<engine::RigidBody2D>()->SetSimulated(simulated);
        // Height 0 is above the fall line at -3, so no test starts out failed.
        player.SetPosition({0, 0, 0});
        return handle;
    }

    // Any one of the three messages counts as the shake, whichever the device layer reports.
    bool Vibrated(const engine::LogCapture& log) const {
        return log.Contains(engine::LogLevel::Info, engine::device::kShakeMessage) ||
               log.Contains(engine::LogLevel::Info, engine::device::kNoCameraMessage) ||
               log.Contains(engine::LogLevel::Info, engine::device::kRumbleMessage);
    }

    // A prefab still loading already counts, so the delay measured is up to the request and does
    // not include the load time.
    static bool ReviveDialogAsked() {
        return UIMgr::IsLoading(UIMgr::FormatUiPath("UIResurgenceView.prefab")) ||
               UIMgr::TryGetInstance("uiResurgenceView") != nullptr;
    }

    GameController* controller_ = nullptr;
};

// No frame runs between Init and the checks, so the simulated body has had no time to fall or
// land.
TEST_F(HandleTest, InitBindsTheCharacterAndItsAnimator) {
    Handle* handle = ReadyHandle(true);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(Handle::instance(), handle);
    EXPECT_TRUE(handle->IsInit());
    EXPECT_EQ(handle->Player.Get(), controller_->Player.Get());
    EXPECT_EQ(handle->Maps.Get(), controller_->Maps.Get());
    // The current role's model is the character's child 0, and its animator drives the hop.
    ASSERT_GE(controller_->Player->ChildCount(), 1);
    ASSERT_TRUE(handle->animator);
    EXPECT_EQ(&handle->animator->GetNode(), controller_->Player->GetChild(0));
    EXPECT_TRUE(handle->animator->Enabled());
    EXPECT_FALSE(handle->IsCanStep) << "a run steps only once the character has landed";
}

TEST_F(HandleTest, FallBelowThreeFailsOnceThenShakesAtPointTwoAndAsksForReviveAtPointFive) {
    Handle* handle = ReadyHandle(false);
    ASSERT_NE(handle, nullptr);
    MapsMgr& maps = *controller_->MapsMgr;
    // Cell 7 is an arbitrary mark: the fall must copy the current cell id into CurResurgenceId.
    maps.SetCurCellId(7);
    // The three presses leave {2, 1}: the second turns the lone 1 into a 2 and the third appends.
    // The empty list after the fall therefore shows that failing clears the queue.
    handle->OneStep();
    handle->TwoStep();
    handle->OneStep();

    // Exactly at the line is still standing.
    controller_->Player->SetPosition({0, -3, 0});
    Frames(30);
    EXPECT_FALSE(handle->IsFail);

    engine::LogCapture log;
    controller_->Player->SetPosition({0, -3.01f, 0});
    Frames(1);
    // Both delays are measured from this moment, not one after the other: the shake comes at 0.2 s
    // and the dialog at 0.5 s, 0.3 s later. State is checked once a frame, hence the tolerance of
    // one frame.
    const double failedAt = Now();
    ASSERT_TRUE(handle->IsFail);
    EXPECT_TRUE(handle->StepList().empty());
    EXPECT_TRUE(maps.IsResurgence);
    EXPECT_EQ(maps.CurResurgenceId, 7);
    EXPECT_FALSE(Vibrated(log));
    EXPECT_FALSE(ReviveDialogAsked());

    ASSERT_TRUE(FramesUntil([&] { return Vibrated(log); }, 120));
    EXPECT_NEAR(Now() - failedAt, Handle::kShakeDelay, run_testing::kFrameTime);
    EXPECT_FALSE(ReviveDialogAsked());
    ASSERT_TRUE(FramesUntil([] { return ReviveDialogAsked(); }, 120));
    EXPECT_NEAR(Now() - failedAt, Handle::kFailStepDelay, run_testing::kFrameTime);

    // Still below the line: the failure does not run again.
    Frames(60);
    EXPECT_EQ(RunStats::Current().falls, 1);
}

TEST_F(HandleTest, AFallingCharacterFailsByItself) {
    Handle* handle = ReadyHandle(true);
    ASSERT_NE(handle, nullptr);
    // No brick under it: gravity takes it below the line.
    EXPECT_TRUE(FramesUntil([&] { return handle->IsFail; }, 240));
    EXPECT_LT(controller_->Player->Position().y, Handle::kFailHeight);
}

TEST_F(HandleTest, InputsAreIgnoredFromTheFallUntilTheCharacterIsHiddenAndShown) {
    Handle* handle = ReadyHandle(false);
    ASSERT_NE(handle, nullptr);
    // Failing directly leaves the character at height 0, so it is the failed state and not the
    // position that blocks the inputs.
    handle->Fail();
    Press(engine::Key::Num1);
    Press(engine::Key::Num2);
    handle->OneStep();
    handle->TwoStep();
    EXPECT_TRUE(handle->StepList().empty());

    controller_->GameSate(false);
    EXPECT_FALSE(handle->IsFail);
    // Hiding clears the failure but does not grant a step. That is why the 1 pressed after showing
    // is queued and stays there.
    EXPECT_FALSE(handle->IsCanStep);
    controller_->GameSate(true);
    Press(engine::Key::Num1);
    EXPECT_EQ(handle->StepList(), std::vector<int>{1});
}

TEST_F(HandleTest, KeysAndPadButtonsQueueStepsByTheKeyRules) {
    Handle* handle = ReadyHandle(false);
    ASSERT_NE(handle, nullptr);
    Press(engine::Key::Num1);
    Press(engine::Key::Num2);
    Press(engine::Key::Num2);
    EXPECT_EQ(handle->StepList(), (std::vector<int>{1, 2}));
    // The button has to be down while a frame runs to be noticed. It adds a third entry to the
    // full {1, 2}.
    Keys().InjectButton(engine::PadButton::South, true);
    Frames(1);
    Keys().InjectButton(engine::PadButton::South, false);
    EXPECT_EQ(handle->StepList(), (std::vector<int>{1, 2, 1}));
}

TEST_F(HandleTest, NoStepStartsWhileTheCharacterIsInTheAir) {
    Handle* handle = ReadyHandle(false);
    ASSERT_NE(handle, nullptr);
    MapsMgr& maps = *controller_->MapsMgr;
    // True here means the character is off the bricks, whatever the name suggests. With IsCanStep
    // set as well, only this flag holds the step back.
    maps.SetIsInCell(true);
    handle->IsCanStep = true;
    handle->OneStep();
    Frames(10);
    EXPECT_EQ(handle->StepList(), std::vector<int>{1});
    EXPECT_EQ(controller_->Maps->LocalPosition(), (engine::Vec3{0, 0, 0}));

    maps.SetIsInCell(false);
    Frames(1);
    EXPECT_TRUE(handle->StepList().empty());
    // Starting a step takes the permission away until the slide ends, so a second one cannot
    // overlap it.
    EXPECT_FALSE(handle->IsCanStep);
}

TEST_F(HandleTest, OneAndTwoCellStepsHopSlideTheScoreAndRunBackToBack) {
    Handle* handle = ReadyHandle(false);
    ASSERT_NE(handle, nullptr);
    MapsMgr& maps = *controller_->MapsMgr;
    UserMgr& user = *controller_->UserMgr;
    maps.SetIsInCell(false);
    handle->IsCanStep = true;
    int oneCalls = 0, twoCalls = 0;
    handle->SetStepCall([&] { ++oneCalls; }, [&] { ++twoCalls; });

    handle->OneStep();
    handle->TwoStep();  // one entry waiting: it becomes a two-cell step
    handle->OneStep();
    ASSERT_EQ(handle->StepList(), (std::vector<int>{2, 1}));

    // The two-cell step: hop to 0.5 within 0.1 s, the path two spacings left after 0.34 s.
    Frames(1);
    // The front entry leaves the queue as its step starts. Score and progress also rise at the
    // start, by the 2 cells of the step, not when the slide ends.
    EXPECT_EQ(handle->StepList(), std::vector<int>{1});
    EXPECT_EQ(twoCalls, 1);
    EXPECT_EQ(handle->animator->GetInteger(Handle::kStepParameter), 2);
    EXPECT_EQ(user.Grade(), 2);
    EXPECT_EQ(maps.CellNums, 2);
    Frames(7);
    EXPECT_NEAR(controller_->Player->LocalPosition().y, Handle::kTwoHopHeight, 1e-4f);
    // Counts the 1 + 7 frames already run, so the total covers the step from its first frame.
    int frames = 8;
    ASSERT_TRUE(FramesUntil(
        [&] {
            ++frames;
            return handle->IsCanStep;
        },
        60));
    EXPECT_NEAR(frames * run_testing::kFrameTime, Handle::kTwoSlideTime,
                2 * run_testing::kFrameTime);
    // The path slides left under a character that keeps its x, so two cells forward is minus two
    // spacings.
    EXPECT_EQ(controller_->Maps->LocalPosition(), (engine::Vec3{-2 * MapsMgr::kSpacing, 0, 0}));

    // The queued one-cell step starts in the very next frame.
    handle->animator->SetInteger(Handle::kStepParameter, 0);  // as a landing does
    Frames(1);
    EXPECT_TRUE(handle->StepList().empty());
    EXPECT_EQ(oneCalls, 1);
    EXPECT_EQ(handle->animator->GetInteger(Handle::kStepParameter), 1);
    EXPECT_EQ(user.Grade(), 3);
    EXPECT_EQ(maps.CellNums, 3);
    Frames(4);
    EXPECT_NEAR(controller_->Player->LocalPosition().y, Handle::kOneHopHeight, 1e-4f);
    ASSERT_TRUE(FramesUntil([&] { return handle->IsCanStep; }, 60));
    // Subtracted in two stages, as the two steps move the path; -3 * kSpacing could round to a
    // different float and not compare equal.
    const float landing = -2 * MapsMgr::kSpacing - MapsMgr::kSpacing;
    EXPECT_EQ(controller_->Maps->LocalPosition(), (engine::Vec3{landing, 0, 0}));
    // Steps are counted, not cells: two steps here, though the score is 3.
    EXPECT_EQ(RunStats::Current().steps, 2);
}

TEST_F(HandleTest, HidingTheCharacterMidStepLeavesStepControlWaitingForALanding) {
    Handle* handle = ReadyHandle(false);
    ASSERT_NE(handle, nullptr);
    controller_->MapsMgr->SetIsInCell(false);
    handle->IsCanStep = true;
    handle->OneStep();
    Frames(3);
    controller_->GameSate(false);
    // Gives a slide left running while hidden the time to finish, which would set IsCanStep.
    Frames(40);
    EXPECT_FALSE(handle->IsCanStep) << "a step cut short must not allow the next one";
}

}  // namespace
