// The main menu: the reward box countdown text and its five-frame rhythm, the slide-ins from the
// template's places on every show, the not-open mode, the dialogs its buttons open, and the two
// ways a run starts.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/audio.h"
#include "engine/store.h"
#include "game/collection/audios_mgr.h"
#include "game/collection/box_reward_mgr.h"
#include "game/maps_mgr.h"
#include "game/run_stats.h"
#include "game/user_mgr.h"
#include "ui/tips_mgr.h"
#include "ui/views/ui_box_rewar_view.h"
#include "ui/views/ui_game_view.h"
#include "ui/views/ui_get_new_role_view.h"
#include "ui/views/ui_load_view.h"
#include "ui/views/ui_main_view.h"
#include "ui/views/ui_set_view.h"
#include "views_fixture.h"

namespace {

// Unlike the box dialog's cases, the expected text is a plain literal, as the menu shows the clock
// with nothing after it.
struct BoxTimeCase {
    const char* name;
    int secs;
    const char* text;
};
void PrintTo(const BoxTimeCase& c, std::ostream* os) {
    *os << c.name;
}

class BoxTimeTextTest : public ::testing::TestWithParam<BoxTimeCase> {};

TEST_P(BoxTimeTextTest, ReadsHoursMinutesSecondsOrFree) {
    EXPECT_EQ(uiMainView::BoxTimeText(GetParam().secs), GetParam().text);
}

// 3725 seconds is 1 * 3600 + 2 * 60 + 5 and reads 01:02:05. One second still reads as a clock; the
// switch to the free text comes at zero and holds for negative values.
INSTANTIATE_TEST_SUITE_P(Countdown, BoxTimeTextTest,
                         ::testing::Values(BoxTimeCase{"HourMinuteSecond", 3725, "01:02:05"},
                                           BoxTimeCase{"Seconds", 59, "00:00:59"},
                                           BoxTimeCase{"TwelveHours", 12 * 3600, "12:00:00"},
                                           BoxTimeCase{"HundredHours", 100 * 3600, "100:00:00"},
                                           BoxTimeCase{"LastSecond", 1, "00:00:01"},
                                           BoxTimeCase{"Zero", 0, "免费领取礼包"},
                                           BoxTimeCase{"Past", -40, "免费领取礼包"}),
                         [](const auto& param) { return std::string(param.param.name); });

class MainViewTest : public views_testing::ViewsFixture {
protected:
    uiMainView* Menu() { return BootToMenu<uiMainView, uiLoadView>(); }

    // Dereferences without a check, so the button has to exist and carry a RectTransform.
    static engine::RectTransform& RectOf(const engine::Ref<engine::Button>& button) {
        return *button->GetNode().GetComponent<engine::RectTransform>();
    }
    static float X(const engine::Ref<engine::Button>& button) {
        return RectOf(button).AnchoredPosition().x;
    }
};

TEST_F(MainViewTest, TheCountdownChangesOnlyOnFramesThatAreMultiplesOfFiveAlsoWhenHidden) {
    uiMainView* menu = Menu();
    ASSERT_NE(menu, nullptr);
    engine::Text& boxTime = *menu->Bind()->BoxTime;
    Frames(5);
    EXPECT_EQ(boxTime.GetText(), "免费领取礼包") << "a box never opened is free";

    BoxRewardMgr& box = *controller_->BoxRewardMgr;
    engine::Store::Current().SetInt(BoxRewardMgr::_BoxTimeKey, box.CurrentTime() + 3725);
    // Up to the frame before the next multiple of five the old text stays.
    while ((Frame() + 1) % uiMainView::kBoxTimeFrames != 0) {
        // Each pass stays short of the refresh frame, so a menu that refreshed on every frame
        // would fail here. When the next frame is already a multiple of five, the loop does not
        // run at all.
        Frames(1);
        EXPECT_EQ(boxTime.GetText(), "免费领取礼包") << "frame " << Frame();
    }
    // This is the refresh frame. From frame 12, for example, the loop runs frames 13 and 14 and
    // stops, and this call runs frame 15.
    Frames(1);
    // The wall clock may tick over a second boundary meanwhile.
    EXPECT_TRUE(boxTime.GetText() == "01:02:05" || boxTime.GetText() == "01:02:04")
        << boxTime.GetText();

    menu->OnClose();
    ASSERT_FALSE(menu->IsActive());
    // An end time of 0 is long past, so the text must turn from a clock back to free; five frames
    // in a row are sure to include a refresh.
    engine::Store::Current().SetInt(BoxRewardMgr::_BoxTimeKey, 0);
    Frames(uiMainView::kBoxTimeFrames);
    EXPECT_EQ(boxTime.GetText(), "免费领取礼包") << "the hidden menu keeps counting";
}

TEST_F(MainViewTest, EachShowSlidesTheSideButtonsAndPanelInFromTheirSavedPlaces) {
    uiMainView* menu = Menu();
    ASSERT_NE(menu, nullptr);
    uiMainViewBind& bind = *menu->Bind();
    // The template places them off screen; the slide-in ends at the menu's targets.
    EXPECT_LT(menu->SavedSetPos().x, 0);
    EXPECT_LT(menu->SavedMenuPos().y, 0);
    // Half a second of sliding at 60 frames a second, plus one frame to land exactly on the
    // targets.
    Frames(31);
    EXPECT_FLOAT_EQ(X(bind.SetBtn), uiMainView::kSideButtonX);
    EXPECT_FLOAT_EQ(X(bind.RankBtn), uiMainView::kSideButtonX);
    EXPECT_FLOAT_EQ(X(bind.BoxBtn), uiMainView::kBoxButtonX);
    EXPECT_FLOAT_EQ(bind.Menu->AnchoredPosition().y, uiMainView::kMenuY);
    EXPECT_FALSE(bind.BoxBtn->GetNode().ActiveSelf()) << "the box button is hidden on every show";

    // A return to the menu (from the result screen): back to the saved places at once, then in.
    controller_->UserMgr->OnAddCurrency(42, RewardType::coin);
    uiMainView::Show();
    // No frame has run since Show, so the jump back to the saved places must happen inside Show
    // itself and not in the first step of the slide.
    EXPECT_FLOAT_EQ(X(bind.SetBtn), menu->SavedSetPos().x);
    EXPECT_FLOAT_EQ(X(bind.RankBtn), menu->SavedRankPos().x);
    EXPECT_FLOAT_EQ(bind.Menu->AnchoredPosition().y, menu->SavedMenuPos().y);
    EXPECT_EQ(bind.SilverCoinCount->GetText(), "42");
    // Halfway through, the button must be strictly between its two ends, which rules out both a
    // slide that has not begun and one that jumps to its target. The 16 frames after it complete
    // the 31.
    Frames(15);
    const float midway = X(bind.SetBtn);
    EXPECT_GT(midway, menu->SavedSetPos().x);
    EXPECT_LT(midway, uiMainView::kSideButtonX);
    Frames(16);
    EXPECT_FLOAT_EQ(X(bind.SetBtn), uiMainView::kSideButtonX);
    EXPECT_FLOAT_EQ(bind.Menu->AnchoredPosition().y, uiMainView::kMenuY);
    EXPECT_FALSE(bind.BoxBtn->GetNode().ActiveSelf());
}

TEST_F(MainViewTest, TheModeThatIsNotOpenOnlyShowsATip) {
    uiMainView* menu = Menu();
    ASSERT_NE(menu, nullptr);
    Frames(31);
    Tap(menu->Bind()->FleeModelBtn);
    engine::Node* tips = TipsMgr::Instance()->TipsBase();
    ASSERT_NE(tips, nullptr);
    ASSERT_EQ(tips->ChildCount(), 1);
    auto* text = tips->GetChild(0)->GetComponentInChildren<engine::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), uiMainView::kNotOpenTip);
    EXPECT_TRUE(menu->IsActive());
    EXPECT_FALSE(controller_->Maps->ActiveSelf()) << "no run started";
    EXPECT_EQ(UIMgr::TryGetInstance<uiGameView>(), nullptr);
    // A screen that is still loading has no instance yet, so both checks are needed to show that
    // no run screen was asked for.
    EXPECT_FALSE(UIMgr::IsLoading(UIMgr::FormatUiPath("UiGameView.prefab")));
}

TEST_F(MainViewTest, SettingsShopAndBoxOpenTheirScreensTheFirstTwoWithAClick) {
    engine::LogCapture log;
    uiMainView* menu = Menu();
    ASSERT_NE(menu, nullptr);
    Frames(31);
    ASSERT_NE(AudiosMgr::ClickSource(), nullptr);
    const std::string click = AudiosMgr::Instance()->FindSoundName("click");
    // Counts how often the click sound was played; a sound never played has no entry and counts as
    // zero.
    const auto clicks = [&click] {
        const auto& played = AudiosMgr::PlayedSounds();
        const auto it = played.find(click);
        return it == played.end() ? 0 : it->second;
    };
    // Only the difference from this number is checked, so clicks played earlier do not matter.
    const int clicksBefore = clicks();
    Tap(menu->Bind()->SetBtn);
    uiSetview* settings = WaitForView<uiSetview>();
    ASSERT_NE(settings, nullptr);
    SettleLoads();
    EXPECT_EQ(clicks(), clicksBefore + 1) << "one click";
    ASSERT_NE(AudiosMgr::ClickSource()->Clip(), nullptr);
    EXPECT_EQ(AudiosMgr::ClickSource()->Clip()->Name(),
              AudiosMgr::Instance()->FindSoundName("click"));
    Tap(settings->Bind()->CloseBtn);
    // 60 frames is an upper limit of one second, not the expected time; the wait ends as soon as
    // the dialog hides.
    ASSERT_TRUE(FramesUntil([&] { return !settings->IsActive(); }, 60));

    // The box button is hidden on every show; the box dialog hides it again after an opening,
    // through the callback the menu gives it.
    menu->Bind()->BoxBtn->GetNode().SetActive(true);
    menu->OnBoxBtn();
    uiBoxRewarView* box = WaitForView<uiBoxRewarView>();
    ASSERT_NE(box, nullptr);
    Frames(31);
    Tap(box->Bind()->RewardBtn);
    // This proves something only because the button was made active by hand above; after a plain
    // show it would be inactive anyway.
    EXPECT_FALSE(menu->Bind()->BoxBtn->GetNode().ActiveSelf());
    uiGetNewRoleView* newRole = WaitForView<uiGetNewRoleView>();
    ASSERT_NE(newRole, nullptr);
    Frames(31);
    Tap(newRole->Bind()->ConfrimBtn);
    // Both dialogs must be gone before the role button is tapped, so that the tap meets the menu
    // alone.
    ASSERT_TRUE(FramesUntil([&] { return !newRole->IsActive() && !box->IsActive(); }, 60));

    Tap(menu->Bind()->MyRoleBtn);
    // The shop is followed only as far as its load request; the test does not wait for the screen
    // to appear.
    EXPECT_TRUE(UIMgr::IsLoading(UIMgr::FormatUiPath("UIshopView.prefab")));
    EXPECT_TRUE(menu->IsActive()) << "the menu stays";
    EXPECT_TRUE(ViewErrors(log).empty()) << ViewErrors(log).front();
}

TEST_F(MainViewTest, EndlessStartsTheRunAtOnceAndHidesTheMenuWhenThePanelHasSlidOut) {
    engine::LogCapture log;
    uiMainView* menu = Menu();
    ASSERT_NE(menu, nullptr);
    Frames(31);
    // Any value other than zero would do: it makes the reset visible, since a fresh counter would
    // read 0 without one.
    controller_->MapsMgr->CellNums = 17;  // left over from an earlier run
    Tap(menu->Bind()->EndlessModelBtn);
    // Taken right after the tap, before more frames run, so that the slide-out can be timed from
    // the press. The checks that follow also see the state before the slide has moved on.
    const double pressedAt = Now();
    EXPECT_TRUE(controller_->Maps->ActiveSelf());
    EXPECT_TRUE(controller_->Player->ActiveSelf());
    EXPECT_EQ(controller_->MapsMgr->CellNums, 0) << "the counters start again";
    EXPECT_EQ(controller_->Maps->Position().x, 0);
    EXPECT_TRUE(UIMgr::IsLoading(UIMgr::FormatUiPath("UiGameView.prefab")))
        << "the in-run screen is asked for at once";
    EXPECT_TRUE(menu->IsActive()) << "the menu slides out first";
    EXPECT_EQ(RunStats::Current().runs, 1);
    // The menu stays visible while it slides out, so without this a second tap could start another
    // run.
    EXPECT_FALSE(menu->GetCanvasGroup()->Interactable()) << "one tap, one run";

    ASSERT_TRUE(FramesUntil([&] { return !menu->IsActive(); }, 120));
    // Hiding can only happen on a frame, so the measured time may differ from the slide's length
    // by up to one frame.
    EXPECT_NEAR(Now() - pressedAt, uiMainView::kMenuSlideOutTime, views_testing::kFrameTime);
    EXPECT_FLOAT_EQ(X(menu->Bind()->SetBtn), menu->SavedSetPos().x);
    EXPECT_FLOAT_EQ(menu->Bind()->Menu->AnchoredPosition().y, menu->SavedMenuPos().y);
    // Fetched without waiting: the in-run screen has to finish loading while the menu slides out,
    // or the player would be left with neither screen.
    uiGameView* run = UIMgr::TryGetInstance<uiGameView>();
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->IsActive());
    EXPECT_TRUE(ViewErrors(log).empty()) << ViewErrors(log).front();

    // Shown again (home from the result screen): it takes taps again.
    uiMainView::Show();
    // The menu is hidden and not destroyed, so the same pointer serves here, and Show has to undo
    // the blocked input itself.
    EXPECT_TRUE(menu->IsActive());
    EXPECT_TRUE(menu->GetCanvasGroup()->Interactable());
}

TEST_F(MainViewTest, TheStartButtonRunsInFrontOfTheMenuAndTakesItsSideButtonsForGood) {
    uiMainView* menu = Menu();
    ASSERT_NE(menu, nullptr);
    uiMainViewBind& bind = *menu->Bind();
    menu->OnStartBtn();
    // The list holds pointers so that the loop works on the bind's own references. The start
    // button is among those it hides.
    for (const auto* button : {&bind.SetBtn, &bind.RankBtn, &bind.BoxBtn, &bind.StartBtn}) {
        EXPECT_FALSE((*button)->GetNode().ActiveSelf());
    }
    EXPECT_TRUE(controller_->Maps->ActiveSelf());
    uiGameView* run = WaitForView<uiGameView>();
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(menu->IsActive()) << "the menu is not closed on this path";
    EXPECT_EQ(run->GetNode().Parent(), menu->GetNode().Parent()) << "both on the Main layer";
    // Siblings on one layer are stacked in order, so the higher index puts the in-run screen over
    // the menu that stays active behind it.
    EXPECT_GT(run->GetNode().GetSiblingIndex(), menu->GetNode().GetSiblingIndex());

    uiMainView::Show();
    // Show moves the side buttons back into place but does not make them active again, so after
    // this path they stay hidden on later shows too.
    EXPECT_FALSE(bind.SetBtn->GetNode().ActiveSelf());
    EXPECT_FALSE(bind.StartBtn->GetNode().ActiveSelf());
}

}  // namespace
