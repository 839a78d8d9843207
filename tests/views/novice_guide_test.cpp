// The first-run tutorial: the guide over the in-run screen, the hand moving on after a
// one-step press and the guide ending for good at the first two-step press, presses reaching the
// step buttons through the shading, the spotlights laid over wherever the buttons are, the
// guide's words, its hiding while the path is hidden, and a guide that ended while its view was
// still loading.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics.h"
#include "engine/store.h"
#include "game/collection/novice_guide_mgr.h"
#include "game/handle.h"
#include "ui/views/ui_game_view.h"
#include "ui/views/ui_load_view.h"
#include "ui/views/ui_main_view.h"
#include "ui/views/ui_novice_guide_view.h"
#include "ui/views/view_helpers.h"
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

TEST_F(NoviceGuideTest, TheSpotlightsAndTheHandFollowTheStepButtonsWhereverTheyAre) {
    uiGameView* run = FirstRun();
    ASSERT_NE(run, nullptr);
    uiNoviceGuideView* guide = WaitForView<uiNoviceGuideView>();
    ASSERT_NE(guide, nullptr);
    uiNoviceGuideViewBind& bind = *guide->Bind();
    // The in-run screen laid out otherwise: the guide fits itself to it.
    auto* two = run->Bind()->TwoBtn->GetNode().GetComponent<engine::RectTransform>();
    two->SetAnchoredPosition(two->AnchoredPosition() + engine::Vec2{-40, 90});
    guide->FitToButtons();
    Frames(1);

    struct Case {
        engine::Button* button;
        engine::Node* shade;
        engine::Node* marker;
    };
    for (const Case& c :
         {Case{run->Bind()->OneBtn.Get(), bind.Shadelfet.Get(), bind.Posleft.Get()},
          Case{run->Bind()->TwoBtn.Get(), bind.ShadeRigt.Get(), bind.PosRight.Get()}}) {
        engine::UiRect button, spot;
        ASSERT_TRUE(views::DesignRectOf(*c.button->GetNode().GetComponent<engine::RectTransform>(),
                                        button));
        c.shade->SetActive(true);  // laid out also while hidden; shown to be measured
        ASSERT_TRUE(views::DesignRectOf(
            *c.shade->Find("Spot")->GetComponent<engine::RectTransform>(), spot));
        EXPECT_NEAR(spot.Centre().x, button.Centre().x, 0.5f) << c.shade->Name();
        EXPECT_NEAR(spot.Centre().y, button.Centre().y, 0.5f) << c.shade->Name();
        EXPECT_GT(spot.width, button.width);
        // The plain shade meets the spotlight on both sides, without a gap or an overlap (or
        // there is none on a side where the spotlight reaches the screen's edge).
        for (const char* side : {"Left", "Right"}) {
            engine::Node& piece = *c.shade->Find(side);
            const bool left = side[0] == 'L';
            if (!piece.ActiveSelf()) {
                EXPECT_TRUE(left ? spot.XMin() <= 0 : spot.XMax() >= engine::kDesignWidth)
                    << c.shade->Name() << " has no " << side;
                continue;
            }
            engine::UiRect fill;
            ASSERT_TRUE(views::DesignRectOf(*piece.GetComponent<engine::RectTransform>(), fill));
            EXPECT_NEAR(left ? fill.XMax() : fill.XMin(), left ? spot.XMin() : spot.XMax(), 0.01f)
                << c.shade->Name() << " " << side;
            EXPECT_NEAR(fill.YMax(), spot.YMax(), 0.01f) << "the strip ends at the spotlight's top";
        }
        engine::Vec2 marker;
        ASSERT_TRUE(
            engine::ui::DesignCentreOf(*c.marker->GetComponent<engine::RectTransform>(), marker));
        EXPECT_TRUE(button.Contains(marker))
            << "the hand points into " << c.button->GetNode().Name();
    }
    bind.ShadeRigt->SetActive(false);
    EXPECT_EQ(bind.Hand->Position(), bind.Posleft->Position());
    Tap(run->Bind()->OneBtn);
    EXPECT_EQ(bind.Hand->Position(), bind.PosRight->Position()) << "over the moved button";
}

TEST_F(NoviceGuideTest, BothShadingsSayWhatToPressAndWhatMakesOneFall) {
    uiGameView* run = FirstRun();
    ASSERT_NE(run, nullptr);
    uiNoviceGuideView* guide = WaitForView<uiNoviceGuideView>();
    ASSERT_NE(guide, nullptr);
    for (engine::Node* shade : {guide->Bind()->Shadelfet.Get(), guide->Bind()->ShadeRigt.Get()}) {
        std::vector<engine::Text*> texts;
        shade->GetComponentsInChildren(texts, true);
        std::vector<std::string> words;
        for (engine::Text* text : texts) {
            words.push_back(text->GetText());
        }
        EXPECT_THAT(words, ::testing::Contains("踩空或砖块掉落都会摔下去")) << shade->Name();
    }
}

TEST_F(NoviceGuideTest, TheGuideHidesWhileThePathIsHiddenAndComesBackWithIt) {
    uiGameView* run = FirstRun();
    ASSERT_NE(run, nullptr);
    uiNoviceGuideView* guide = WaitForView<uiNoviceGuideView>();
    ASSERT_NE(guide, nullptr);
    engine::CanvasGroup& group = *guide->Bind()->Guide;
    EXPECT_EQ(group.Alpha(), 1);
    controller_->GameSate(false);  // a fall's dialog, the result screen
    Frames(1);
    EXPECT_EQ(group.Alpha(), 0);
    EXPECT_TRUE(guide->IsActive()) << "still pending, only out of sight";
    controller_->GameSate(true);  // revived
    Frames(1);
    EXPECT_EQ(group.Alpha(), 1);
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
