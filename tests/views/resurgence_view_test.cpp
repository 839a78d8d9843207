// The revive dialog after a fall: the path hidden while it is open, the balance and whether it
// can pay, yes with too few and with enough coins (paid once however often it is tapped), tips
// that keep clear of the dialog's texts, no to the result screen with the run's score kept, and
// close that only closes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/physics.h"
#include "game/collection/novice_guide_mgr.h"
#include "game/handle.h"
#include "game/maps_mgr.h"
#include "game/run_stats.h"
#include "game/user_mgr.h"
#include "ui/tips_mgr.h"
#include "ui/views/ui_game_view.h"
#include "ui/views/ui_load_view.h"
#include "ui/views/ui_main_view.h"
#include "ui/views/ui_result_view.h"
#include "ui/views/ui_resurgence_view.h"
#include "ui/views/view_helpers.h"
#include "views_fixture.h"

namespace {

// Checks the revive dialog from the fall that opens it to each way out of it. Fallen() plays into
// an endless run, grants coins and score, and puts the frozen player below the fail height, so the
// game itself opens the dialog; tests of a repeated show call Show() directly. Yes, no and close
// act at once while the panel is still scaling out, so the tests check their effects right after
// the tap and then wait for the dialog to become inactive. Coins, grade, path and revive count are
// read from the shared managers.
class ResurgenceViewTest : public views_testing::ViewsFixture {
protected:
    // A run of `score` with `coins`, after the tutorial, that has just fallen: the dialog is up.
    uiResurgenceView* Fallen(int coins, int score) {
        uiMainView* menu = BootToMenu<uiMainView, uiLoadView>();
        if (!menu) {
            return nullptr;
        }
        // Ended before the run opens, so the guide does not come up over the run and the dialog.
        controller_->NoviceGuideMgr->SaveNoviceGuidedInfo();
        Tap(menu->Bind()->EndlessModelBtn);
        if (!WaitForView<uiGameView>()) {
            return nullptr;
        }
        UserMgr& progress = *controller_->UserMgr;
        // Added to the balance of a new player, so the balance equals the argument, as the tests
        // that read it expect.
        progress.OnAddCurrency(coins, RewardType::coin);
        progress.Addgrade(score);
        engine::Node& player = *controller_->Player;
        // Without physics the player stays where the next line puts it, and no landing or further
        // fall disturbs the test.
        player.GetComponent<engine::RigidBody2D>()->SetSimulated(false);
        // One unit below the fail height counts as a fall. The dialog is not asked for here; it
        // comes from the game noticing the position in the frames that follow.
        player.SetPosition({0, Handle::kFailHeight - 1, 0});
        uiResurgenceView* dialog = WaitForView<uiResurgenceView>();
        if (dialog) {
            Frames(31);  // the panel has scaled in
        }
        return dialog;
    }
    // True only when path and character are both active, so it turns false as soon as either is
    // hidden.
    bool PathShown() const {
        return controller_->Maps->ActiveSelf() && controller_->Player->ActiveSelf();
    }
    int Coins() const { return controller_->UserMgr->Coin(); }
};

TEST_F(ResurgenceViewTest, TheDialogHidesThePathAndScalesItsPanelIn) {
    uiMainView* menu = BootToMenu<uiMainView, uiLoadView>();
    ASSERT_NE(menu, nullptr);
    Tap(menu->Bind()->EndlessModelBtn);
    ASSERT_NE(WaitForView<uiGameView>(), nullptr);
    ASSERT_TRUE(PathShown());
    // Opened directly and not through Fallen(), which would already have waited until the panel
    // was at full size.
    uiResurgenceView::Show();
    uiResurgenceView* dialog = WaitForView<uiResurgenceView>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(PathShown());
    // No frame has passed since the dialog was found, so the panel still has its starting scale of
    // zero.
    EXPECT_EQ(dialog->Bind()->Bg->LocalScale(), engine::Vec3(0, 0, 0));
    Frames(15);
    const float midway = dialog->Bind()->Bg->LocalScale().x;
    EXPECT_GT(midway, 0.3f);
    EXPECT_LT(midway, 1);
    // With the 15 frames before, this makes 31, the same wait as in Fallen(), after which the
    // scale must be exactly one.
    Frames(16);
    EXPECT_EQ(dialog->Bind()->Bg->LocalScale(), engine::Vec3::One());
}

// One balance and whether it covers the price of a revive, which is 30 coins: 29 does not, 30
// does.
struct BalanceCase {
    const char* name;
    int coins;
    bool affordable;
};
// Lets GoogleTest print the row's name instead of the struct's raw bytes.
void PrintTo(const BalanceCase& c, std::ostream* os) {
    *os << c.name;
}

class ResurgenceBalanceTest : public ResurgenceViewTest,
                              public ::testing::WithParamInterface<BalanceCase> {};

// Text colour, lock picture and ShowsAffordable() are three signs of the same decision and must
// agree. With 29 coins the balance has the short colour and the lock shows; with 30 both change.
TEST_P(ResurgenceBalanceTest, ShowsTheBalanceAndLocksYesWhileItCannotPay) {
    const BalanceCase& c = GetParam();
    uiResurgenceView* dialog = Fallen(c.coins, 3);
    ASSERT_NE(dialog, nullptr);
    uiResurgenceViewBind& bind = *dialog->Bind();
    EXPECT_EQ(bind.Balance->GetText(), std::to_string(c.coins));
    EXPECT_EQ(bind.Balance->GetColor(),
              engine::Color::FromHex(c.affordable ? uiResurgenceView::kBalanceColor
                                                  : uiResurgenceView::kShortColor));
    EXPECT_EQ(bind.YesLocked->ActiveSelf(), !c.affordable);
    EXPECT_EQ(dialog->ShowsAffordable(), c.affordable);
}

// 29 and 30 stand on either side of the price, so a comparison that is off by one fails in one of
// the two rows.
INSTANTIATE_TEST_SUITE_P(Coins, ResurgenceBalanceTest,
                         ::testing::Values(BalanceCase{"None", 0, false},
                                           BalanceCase{"OneShort", 29, false},
                                           BalanceCase{"Exactly", 30, true},
                                           BalanceCase{"Plenty", 95, true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ResurgenceViewTest, TheLockFollowsTheBalanceFromOneShowToTheNext) {
    uiResurgenceView* dialog = Fallen(29, 3);
    ASSERT_NE(dialog, nullptr);
    ASSERT_FALSE(dialog->ShowsAffordable());
    dialog->OnCloseBtn();
    // The dialog has to be fully closed before it is shown again, so that the second show is a new
    // one and not a call on an open dialog.
    ASSERT_TRUE(FramesUntil([&] { return !dialog->IsActive(); }, 60));
    // Brings 29 to exactly 30 while the dialog is closed. The same instance must work out the lock
    // again when shown, not keep the answer of its first show.
    controller_->UserMgr->OnAddCurrency(1, RewardType::coin);
    uiResurgenceView::Show();
    EXPECT_TRUE(dialog->ShowsAffordable());
    EXPECT_EQ(dialog->Bind()->Balance->GetText(), "30");
}

TEST_F(ResurgenceViewTest, RefusedPressesShakeThePriceAndTheirTipsKeepClearOfEveryText) {
    uiResurgenceView* dialog = Fallen(5, 3);
    ASSERT_NE(dialog, nullptr);
    engine::Node& cost = *dialog->Bind()->Cost;
    // The resting place, read before the first press; each shake has to leave it and come back to
    // it.
    const float costX = cost.LocalPosition().x;
    // As many tips as can show at once, each press once the tips before have risen.
    for (int press = 0; press < TipsMgr::kMaxTips; ++press) {
        Tap(dialog->Bind()->YesBtn);
        // Three frames into the shake, while the price is away from its resting place.
        Frames(3);
        EXPECT_NE(cost.LocalPosition().x, costX) << "the price shakes";
        Frames(20);  // the shake is over and the older tips have risen
        EXPECT_FLOAT_EQ(cost.LocalPosition().x, costX);
    }
    EXPECT_EQ(Coins(), 5);
    EXPECT_FALSE(dialog->ShowsAffordable());

    engine::Node* tips = TipsMgr::Instance()->TipsBase();
    ASSERT_NE(tips, nullptr);
    // All tips must still be there together, or the check below would not cover the fullest stack.
    ASSERT_EQ(tips->ChildCount(), TipsMgr::kMaxTips);
    std::vector<engine::Text*> texts;
    dialog->Bind()->Bg->GetComponentsInChildren(texts);
    ASSERT_GE(texts.size(), 6u) << "title, line, price, balance and the button labels";
    for (int i = 0; i < tips->ChildCount(); ++i) {
        engine::UiRect tip;
        ASSERT_TRUE(views::DesignRectOf(
            tips->GetChild(i)->GetComponentInChildren<engine::UiImage>()->Rect(), tip));
        for (engine::Text* text : texts) {
            engine::UiRect box;
            ASSERT_TRUE(views::DesignRectOf(text->Rect(), box));
            // Two rectangles are apart when one lies wholly to the left, right, above or below the
            // other. Touching edges count as apart: a tip that ends at 140 clears a text that
            // begins at 140.
            const bool apart = tip.XMax() <= box.XMin() || box.XMax() <= tip.XMin() ||
                               tip.YMax() <= box.YMin() || box.YMax() <= tip.YMin();
            EXPECT_TRUE(apart) << "tip " << i << " covers \"" << text->GetText() << "\"";
        }
    }
}

TEST_F(ResurgenceViewTest, YesWith29CoinsTellsThePlayerAndChangesNothing) {
    uiResurgenceView* dialog = Fallen(29, 12);
    ASSERT_NE(dialog, nullptr);
    Tap(dialog->Bind()->YesBtn);
    // Time for a closing or a revive to show itself, had the refused press started one.
    Frames(40);
    EXPECT_TRUE(dialog->IsActive());
    EXPECT_EQ(Coins(), 29);
    EXPECT_FALSE(PathShown());
    EXPECT_EQ(RunStats::Current().revives, 0);
    engine::Node* tips = TipsMgr::Instance()->TipsBase();
    ASSERT_NE(tips, nullptr);
    ASSERT_EQ(tips->ChildCount(), 1);
    EXPECT_EQ(tips->GetChild(0)->GetComponentInChildren<engine::Text>()->GetText(),
              UserMgr::kNotEnoughCoin);
}

TEST_F(ResurgenceViewTest, YesWith30CoinsPaysOnceAndTheRunGoesOnWithItsScore) {
    uiResurgenceView* dialog = Fallen(30, 12);
    ASSERT_NE(dialog, nullptr);
    Tap(dialog->Bind()->YesBtn);
    // No frame runs between the tap and these checks: payment, path, score and in-run screen are
    // all settled while the panel is still scaling out.
    EXPECT_EQ(Coins(), 0);
    EXPECT_TRUE(PathShown());
    EXPECT_FALSE(Handle::instance()->IsFail);
    // No step from before the fall may stay queued, or the revived character would carry it out.
    EXPECT_TRUE(Handle::instance()->StepList().empty());
    EXPECT_EQ(controller_->UserMgr->Grade(), 12) << "a revive keeps the score";
    EXPECT_TRUE(controller_->MapsMgr->IsResurgence);
    uiGameView* run = uiGameView::instance();
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->IsActive());
    EXPECT_EQ(run->Bind()->SilverNum->GetText(), "0");
    EXPECT_EQ(run->Bind()->NumText->GetText(), "12");

    // A second tap while the panel scales out is not a second revive.
    controller_->UserMgr->OnAddCurrency(30, RewardType::coin);
    // The 30 coins just granted could pay for a second revive, so only the dialog's own guard can
    // stop this tap. The balance must stay at 30.
    Tap(dialog->Bind()->YesBtn);
    EXPECT_EQ(Coins(), 30);
    EXPECT_EQ(RunStats::Current().revives, 1);
    ASSERT_TRUE(FramesUntil([&] { return !dialog->IsActive(); }, 60));
    EXPECT_EQ(dialog->Bind()->Bg->LocalScale(), engine::Vec3(0, 0, 0));
    EXPECT_TRUE(PathShown());
}

TEST_F(ResurgenceViewTest, AfterARevivalTheCharacterLandsOnTheNextBrickAndStepsOn) {
    uiMainView* menu = BootToMenu<uiMainView, uiLoadView>();
    ASSERT_NE(menu, nullptr);
    controller_->NoviceGuideMgr->SaveNoviceGuidedInfo();
    Tap(menu->Bind()->EndlessModelBtn);
    uiGameView* run = WaitForView<uiGameView>();
    ASSERT_NE(run, nullptr);
    Handle* handle = Handle::instance();
    MapsMgr& maps = *controller_->MapsMgr;
    // Physics stays on in this test, so the character really has to land. IsCanStep turning true
    // marks the landing, with up to 300 frames, 5 s, allowed for it.
    ASSERT_TRUE(FramesUntil([&] { return handle->IsCanStep; }, 300)) << "no landing on brick 1";
    Tap(run->Bind()->OneBtn);
    ASSERT_TRUE(FramesUntil([&] { return maps.CurCellId() == 2 && handle->IsCanStep; }, 300));

    controller_->UserMgr->OnAddCurrency(30, RewardType::coin);
    controller_->Player->SetPosition({0, Handle::kFailHeight - 1, 0});  // off the path
    uiResurgenceView* dialog = WaitForView<uiResurgenceView>();
    ASSERT_NE(dialog, nullptr);
    // Lets the panel scale in before its button is tapped.
    Frames(31);
    Tap(dialog->Bind()->YesBtn);
    ASSERT_TRUE(FramesUntil([&] { return handle->IsCanStep; }, 300)) << "no landing after revive";
    // The last landing was on brick 2, so the revive goes on at brick 3.
    EXPECT_EQ(maps.CurCellId(), 3) << "the brick after the last one landed on";
    // Read after the revive, so the difference below is due to the one step alone.
    const int score = controller_->UserMgr->Grade();
    Tap(run->Bind()->OneBtn);
    // Both conditions are needed: the cell has moved on past 3 and the character has landed and
    // may step again.
    ASSERT_TRUE(FramesUntil([&] { return maps.CurCellId() > 3 && handle->IsCanStep; }, 300));
    EXPECT_EQ(controller_->UserMgr->Grade(), score + 1);
    EXPECT_EQ(run->Bind()->NumText->GetText(), std::to_string(score + 1));
}

TEST_F(ResurgenceViewTest, NoOpensTheResultScreenWithTheRunsScore) {
    uiResurgenceView* dialog = Fallen(30, 17);
    ASSERT_NE(dialog, nullptr);
    Tap(dialog->Bind()->NoBtn);
    Tap(dialog->Bind()->NoBtn);  // during the scale-out: no second result screen
    uiResultView* result = WaitForView<uiResultView>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Bind()->Grade->GetText(), "17");
    EXPECT_EQ(Coins(), 30);
    EXPECT_FALSE(PathShown());
    ASSERT_TRUE(FramesUntil([&] { return !dialog->IsActive(); }, 60));
    // Read again once the dialog has gone. Showing the result screen resets the score, so a second
    // show caused by the second tap would have replaced "17" with "0".
    EXPECT_EQ(result->Bind()->Grade->GetText(), "17");
    EXPECT_TRUE(result->IsActive());
}

TEST_F(ResurgenceViewTest, CloseOnlyClosesTheDialog) {
    uiResurgenceView* dialog = Fallen(30, 5);
    ASSERT_NE(dialog, nullptr);
    // The handler is called directly here, not through a tap on a button.
    dialog->OnCloseBtn();
    ASSERT_TRUE(FramesUntil([&] { return !dialog->IsActive(); }, 60));
    EXPECT_NEAR(dialog->Bind()->Bg->LocalScale().x, 0, 1e-6);
    // Closing neither revives nor ends the run: the path stays hidden and the coins stay unspent.
    EXPECT_FALSE(PathShown());
    EXPECT_EQ(Coins(), 30);
    EXPECT_EQ(UIMgr::TryGetInstance<uiResultView>(), nullptr);
    // With the check above, this shows that the result screen is neither loaded nor on its way.
    EXPECT_FALSE(UIMgr::IsLoading(UIMgr::FormatUiPath("UIResultView.prefab")));

    // A later fall opens it again, taking taps again.
    uiResurgenceView::Show();
    EXPECT_TRUE(dialog->IsActive());
    // The earlier closing must not leave the dialog deaf to taps when the same instance is shown
    // again.
    EXPECT_TRUE(dialog->GetCanvasGroup()->Interactable());
}

}  // namespace
