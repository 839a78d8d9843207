// The first-run tutorial: the guide over the in-run screen, the hand moving on after a
// one-step press and the guide ending for good at the first two-step press, presses reaching the
// step buttons through the shading, and a guide that ended while its view was still loading.
#include <gtest/gtest.h>

#include "engine/physics.h"
#include "engine/store.h"
#include "game/handle.h"
#include "game/collection/novice_guide_mgr.h"
#include "ui/views/ui_game_view.h"
#include "ui/views/ui_load_view.h"
#include "ui/views/ui_main_view.h"
#include "ui/views/ui_novice_guide_view.h"
#include "views_fixture.h"

namespace {

class NoviceGuideTest : public views_testing::ViewsFixture {
protected:
    // A first run: the in-run screen and the guide over it.
    uiGameView* FirstRun() {
        uiMainView* menu = BootToMenu<uiMainView, uiLoadView>();
        if (!menu) {
            return nullptr;
        }
        Tap(menu->Bind()->EndlessModelBtn);
        uiGameView* run = WaitForView<uiGameView>();
        if (run) {
            // Held still, so that no fall opens the revive dialog over the guide meanwhile.
            controller_->Player->GetComponent<engine::RigidBody2D>()->SetSimulated(false);
            controller_->Player->SetPosition({0, 0, 0});
            Handle::instance()->IsCanStep = false;
        }
        return run;
    }
    NoviceGuideMgr& Guide() { return *controller_->NoviceGuideMgr; }
    static bool StoredPending() {
        return engine::Store::Current().GetBool(NoviceGuideMgr::NoviceGuidKey, true);
    }
};

TEST_F(NoviceGuideTest, OneStepMovesTheHandOnAndTheFirstTwoStepEndsTheGuideForGood) {
    uiGameView* run = FirstRun();
    ASSERT_NE(run, nullptr);
    uiNoviceGuideView* guide = WaitForView<uiNoviceGuideView>();
    ASSERT_NE(guide, nullptr);
    uiNoviceGuideViewBind& bind = *guide->Bind();
    EXPECT_TRUE(bind.Shadelfet->ActiveSelf());
    EXPECT_FALSE(bind.ShadeRigt->ActiveSelf());
    EXPECT_EQ(bind.Hand->Position(), bind.Posleft->Position());

    for (int press = 0; press < 3; ++press) {
        Tap(run->Bind()->OneBtn);
        EXPECT_EQ(bind.Hand->Position(), bind.PosRight->Position()) << "press " << press;
        EXPECT_TRUE(bind.ShadeRigt->ActiveSelf());
        EXPECT_FALSE(bind.Shadelfet->ActiveSelf());
        EXPECT_TRUE(guide->IsActive());
    }
    EXPECT_TRUE(StoredPending());

    Tap(run->Bind()->TwoBtn);
    EXPECT_FALSE(guide->IsActive());
    EXPECT_FALSE(StoredPending());
    EXPECT_TRUE(engine::Store::Current().HasKey(NoviceGuideMgr::NoviceGuidKey));

    // Later runs and later starts: nothing shows, nothing is relayed.
    Guide().StartShow();
    Frames(30);
    EXPECT_FALSE(guide->IsActive());
    NoviceGuideMgr fresh;  // the manager of a later start reads the same store
    EXPECT_FALSE(fresh.IsNoviceGuided());
    fresh.SetNoviceGuidedCall([] { FAIL() << "registered after the end"; }, nullptr);
    EXPECT_FALSE(fresh.HasCalls());
    fresh.Start();
}

TEST_F(NoviceGuideTest, ATwoStepPressAsTheVeryFirstMoveEndsTheGuide) {
    uiGameView* run = FirstRun();
    ASSERT_NE(run, nullptr);
    uiNoviceGuideView* guide = WaitForView<uiNoviceGuideView>();
    ASSERT_NE(guide, nullptr);
    Tap(run->Bind()->TwoBtn);
    EXPECT_EQ(Handle::instance()->StepList(), std::vector<int>({2})) << "the move happens too";
    EXPECT_FALSE(guide->IsActive());
    EXPECT_FALSE(StoredPending());
}

TEST_F(NoviceGuideTest, TheShadingLetsPressesThroughToBothStepButtons) {
    uiGameView* run = FirstRun();
    ASSERT_NE(run, nullptr);
    uiNoviceGuideView* guide = WaitForView<uiNoviceGuideView>();
    ASSERT_NE(guide, nullptr);
    for (const engine::Ref<engine::UiImage>* picture :
         {&run->Bind()->OneImage, &run->Bind()->TwoIamge}) {
        engine::Vec2 centre;
        ASSERT_TRUE(engine::ui::DesignCentreOf((*picture)->Rect(), centre));
        EXPECT_EQ(engine::ui::Raycast(centre), picture->Get())
            << "the guide covers " << (*picture)->GetNode().Name();
    }
    // Both shadings, whichever shows.
    Tap(run->Bind()->OneBtn);
    ASSERT_TRUE(guide->Bind()->ShadeRigt->ActiveSelf());
    engine::Vec2 centre;
    ASSERT_TRUE(engine::ui::DesignCentreOf(run->Bind()->TwoIamge->Rect(), centre));
    EXPECT_EQ(engine::ui::Raycast(centre), run->Bind()->TwoIamge.Get());
    EXPECT_EQ(Handle::instance()->StepList(), std::vector<int>({1}));
}

TEST_F(NoviceGuideTest, TheHandPulsesEndlesslyAlsoAfterTheGuideClosed) {
    uiGameView* run = FirstRun();
    ASSERT_NE(run, nullptr);
    uiNoviceGuideView* guide = WaitForView<uiNoviceGuideView>();
    ASSERT_NE(guide, nullptr);
    engine::Node& hand = *guide->Bind()->Hand;
    // The pulse began the frame after the show; sample it through two periods.
    engine::Sequence* first = guide->HandPulse();
    ASSERT_NE(first, nullptr);
    Frames(30);
    EXPECT_NEAR(hand.LocalScale().x, uiNoviceGuideView::kHandPulseScale, 0.02);
    Frames(30);
    EXPECT_NEAR(hand.LocalScale().x, 1, 0.02);
    Frames(30);
    EXPECT_NEAR(hand.LocalScale().x, uiNoviceGuideView::kHandPulseScale, 0.02);
    EXPECT_NE(guide->HandPulse(), nullptr);

    Tap(run->Bind()->TwoBtn);
    ASSERT_FALSE(guide->IsActive());
    Frames(60);
    ASSERT_NE(guide->HandPulse(), nullptr);
    EXPECT_TRUE(guide->HandPulse()->IsActive());
}

TEST_F(NoviceGuideTest, AGuideEndedWhileItsViewLoadsClosesTheViewOnceLoaded) {
    ASSERT_NE(Boot(), nullptr);
    // The in-run screen asks for the guide; a two-step press comes before the view has loaded.
    Guide().StartShow();
    ASSERT_TRUE(UIMgr::IsLoading(UIMgr::FormatUiPath("UINoviceGuideView.prefab")));
    Guide().Start();  // nothing registered yet: nothing happens
    Guide().Next();
    EXPECT_FALSE(StoredPending()) << "the press ends the guide all the same";

    ASSERT_TRUE(
        FramesUntil([] { return UIMgr::TryGetInstance<uiNoviceGuideView>() != nullptr; }, 300));
    uiNoviceGuideView* guide = UIMgr::TryGetInstance<uiNoviceGuideView>();
    EXPECT_FALSE(guide->IsActive()) << "nothing else would ever close it";
    EXPECT_FALSE(Guide().HasCalls()) << "an ended guide takes no reactions";
    Frames(60);
    EXPECT_FALSE(guide->IsActive());
}

}  // namespace
