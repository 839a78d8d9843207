// The in-run screen: its two numbers, presses forwarded to step control and to the tutorial,
// and the button pictures pulsing when a step starts rather than when it is pressed.
#include <gtest/gtest.h>

#include "engine/physics.h"
#include "game/handle.h"
#include "game/user_mgr.h"
#include "game/collection/novice_guide_mgr.h"
#include "ui/views/ui_game_view.h"
#include "ui/views/ui_load_view.h"
#include "ui/views/ui_main_view.h"
#include "ui/views/ui_novice_guide_view.h"
#include "views_fixture.h"

namespace {

class GameViewTest : public views_testing::ViewsFixture {
protected:
    // The run started from the menu's endless button, its screen up.
    uiGameView* Run() {
        uiMainView* menu = BootToMenu<uiMainView, uiLoadView>();
        if (!menu) {
            return nullptr;
        }
        Tap(menu->Bind()->EndlessModelBtn);
        uiGameView* run = WaitForView<uiGameView>();
        handle_ = Handle::instance();
        if (!run || !handle_) {
            ADD_FAILURE() << "no in-run screen or no step control";
            return nullptr;
        }
        // The character held where it would stand, whether or not bricks are there to hold it,
        // and mid-move: presses queue, nothing steps behind the test's back.
        engine::Node& player = *controller_->Player;
        player.GetComponent<engine::RigidBody2D>()->SetSimulated(false);
        player.SetPosition({0, 0, 0});
        handle_->IsCanStep = false;
        return run;
    }

    static float ScaleOf(const engine::Ref<engine::UiImage>& image) {
        return image->GetNode().LocalScale().x;
    }

    Handle* handle_ = nullptr;
};

TEST_F(GameViewTest, EveryShowTakesBothNumbersFromTheProgress) {
    uiGameView* run = Run();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(uiGameView::instance(), run);
    EXPECT_EQ(run->Bind()->NumText->GetText(), "0");
    EXPECT_EQ(run->Bind()->SilverNum->GetText(), "0");

    UserMgr& progress = *controller_->UserMgr;
    progress.OnAddCurrency(31, RewardType::coin);
    progress.Addgrade(9);
    uiGameView::Show();  // as after a revive
    EXPECT_EQ(run->Bind()->NumText->GetText(), "9");
    EXPECT_EQ(run->Bind()->SilverNum->GetText(), "31");
    run->UpdateNum(120);
    EXPECT_EQ(run->Bind()->NumText->GetText(), "120");
    progress.OnAddCurrency(1, RewardType::coin);
    run->UpdateCoin();
    EXPECT_EQ(run->Bind()->SilverNum->GetText(), "32");
}

TEST_F(GameViewTest, AFailedRunTakesNoStepButTheTutorialHearsThePresses) {
    uiGameView* run = Run();
    ASSERT_NE(run, nullptr);
    uiNoviceGuideView* guide = WaitForView<uiNoviceGuideView>();
    ASSERT_NE(guide, nullptr);
    handle_->IsFail = true;
    Tap(run->Bind()->OneBtn);
    EXPECT_TRUE(handle_->StepList().empty());
    EXPECT_TRUE(guide->Bind()->ShadeRigt->ActiveSelf()) << "the hand moved on all the same";
    Tap(run->Bind()->TwoBtn);
    EXPECT_TRUE(handle_->StepList().empty());
    EXPECT_FALSE(controller_->NoviceGuideMgr->IsNoviceGuided());
    EXPECT_FALSE(guide->IsActive());

    handle_->IsFail = false;
    Tap(run->Bind()->OneBtn);
    EXPECT_EQ(handle_->StepList(), std::vector<int>({1}));
    Tap(run->Bind()->TwoBtn);
    EXPECT_EQ(handle_->StepList(), std::vector<int>({2})) << "a two right after a one makes it two";
}

TEST_F(GameViewTest, TwoQuickPressesQueueTwoStepsAndThePicturePulsesAsEachStarts) {
    uiGameView* run = Run();
    ASSERT_NE(run, nullptr);
    const auto& one = run->Bind()->OneImage;
    const auto& two = run->Bind()->TwoIamge;
    Tap(run->Bind()->OneBtn);
    Tap(run->Bind()->OneBtn);
    EXPECT_EQ(handle_->StepList(), std::vector<int>({1, 1}));
    Frames(30);
    EXPECT_FLOAT_EQ(ScaleOf(one), 1) << "presses alone do not animate";

    handle_->IsCanStep = true;  // the move in progress ends: the queued steps run in turn
    Frames(1);
    EXPECT_EQ(handle_->StepList(), std::vector<int>({1}));
    Frames(12);
    EXPECT_NEAR(ScaleOf(one), uiGameView::kPulseScale, 1e-3);
    // The second step starts when the first move is over (0.31 s) and pulses anew: past the
    // end of a lone pulse (0.4 s) the picture is still up.
    Frames(15);
    EXPECT_TRUE(handle_->StepList().empty());
    EXPECT_GT(ScaleOf(one), 1.05f);
    Frames(30);
    EXPECT_FLOAT_EQ(ScaleOf(one), 1);
    EXPECT_FLOAT_EQ(ScaleOf(two), 1);

    // One pulse: up to 1.1 in 0.2 s, held until 0.3 s, back to 1 at 0.4 s.
    handle_->HanleBaseTwo();
    Frames(12);
    EXPECT_NEAR(ScaleOf(two), uiGameView::kPulseScale, 1e-3);
    Frames(6);
    EXPECT_NEAR(ScaleOf(two), uiGameView::kPulseScale, 1e-3);
    Frames(7);
    EXPECT_FLOAT_EQ(ScaleOf(two), 1);
    EXPECT_FLOAT_EQ(ScaleOf(one), 1);
}

}  // namespace
