// The result screen: the best score compared and stored with the title that says whether it was
// beaten, the score reset, the coins of the run, the celebration of a new best, the panel's drop,
// the role preview, the again and home buttons, and the shop it opens.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/physics.h"
#include "engine/store.h"
#include "engine/time.h"
#include "game/collection/audios_mgr.h"
#include "game/collection/novice_guide_mgr.h"
#include "game/collection/role_mgr.h"
#include "game/handle.h"
#include "game/maps_mgr.h"
#include "game/run_stats.h"
#include "game/user_mgr.h"
#include "ui/ui_utility.h"
#include "ui/views/ui_buy_view.h"
#include "ui/views/ui_game_view.h"
#include "ui/views/ui_load_view.h"
#include "ui/views/ui_main_view.h"
#include "ui/views/ui_result_view.h"
#include "ui/views/ui_shop_view.h"
#include "views_fixture.h"

namespace {

// Drives the result screen through real game state and checks what it shows, stores and does next.
// Result() seeds the stored best, goes from the menu into an endless run, freezes the player, adds
// score and coins, hides the path and shows the screen; the tests then read its bound widgets, tap
// its buttons or start a second run. Showing the screen has lasting effects the tests rely on: it
// stores a new best and resets the score, so a second show on the same screen starts from zero and
// meets the best that the first one left.
class ResultViewTest : public views_testing::ViewsFixture {
protected:
    // A run of `score` (after the tutorial) that the player declined to revive, with a stored
    // best of `best`: the result screen as it shows.
    uiResultView* Result(int score, int best, int coinsEarned = 0) {
        // Written before the boot, so whatever reads the best from the store on the way to the
        // result screen already finds this value.
        engine::Store::Current().SetInt(UserMgr::GradeHighesKey, best);
        uiMainView* menu = BootToMenu<uiMainView, uiLoadView>();
        if (!menu) {
            return nullptr;
        }
        // The tutorial has to be over before the tap below opens the run; otherwise a first run
        // would bring up the guide as well.
        controller_->NoviceGuideMgr->SaveNoviceGuidedInfo();
        Tap(menu->Bind()->EndlessModelBtn);
        // Two waits in order: first for the in-run screen, then up to 60 frames for the menu to
        // close. A test that later expects the menu to come back needs it to have been really
        // gone.
        if (!WaitForView<uiGameView>() || !FramesUntil([menu] { return !menu->IsActive(); }, 60)) {
            return nullptr;
        }
        // Held in place, so that nothing falls behind the test's back.
        controller_->Player->GetComponent<engine::RigidBody2D>()->SetSimulated(false);
        controller_->Player->SetPosition({0, 0, 0});
        controller_->UserMgr->Addgrade(score);
        // The coins come in as single calls, so the run's count has to add them up: with 7 the
        // balance grows by 7 and the screen must read "+7".
        for (int coin = 0; coin < coinsEarned; ++coin) {
            controller_->UserMgr->OnAddCurrency(1, RewardType::coin);
        }
        // The path is hidden before the screen is shown, which is the state a declined revive
        // leaves behind.
        controller_->GameSate(false);
        uiResultView::Show(false);
        return WaitForView<uiResultView>();
    }
    // The tests compare the returned pointer with the one the title image holds, so they also rely
    // on a second load of the same name giving the same sprite object.
    static std::shared_ptr<const engine::Sprite> Icon(const char* name) {
        return UIUtility::SetSpriteBall(EImagePath::icon, name, false);
    }
    // Height of the panel relative to its anchor: OriginalPosY() while it waits above the screen,
    // 0 once it has come to rest.
    float PanelY(uiResultView& result) { return result.Bind()->Bg->AnchoredPosition().y; }
};

// One row of the record table. The title is the icon name expected for the outcome, and bestAfter
// is the larger of score and best.
struct RecordCase {
    const char* name;
    int score;
    int best;
    const char* title;
    int bestAfter;
};
// GoogleTest finds this overload by argument lookup and prints the row's name in messages instead
// of the struct's raw bytes.
void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

class ResultRecordTest : public ResultViewTest, public ::testing::WithParamInterface<RecordCase> {};

// The comparison is strict: 41 against 40 shows RecordBreak and stores 41, while 40 against 40
// shows GameOver and leaves 40. The best on the screen is the one after the comparison, so a new
// record already appears as the best.
TEST_P(ResultRecordTest, OnlyAGreaterScoreBreaksTheRecordWhichIsStoredAtOnce) {
    const RecordCase& c = GetParam();
    uiResultView* result = Result(c.score, c.best);
    ASSERT_NE(result, nullptr);
    uiResultViewBind& bind = *result->Bind();
    EXPECT_EQ(bind.TileImage->GetSprite(), Icon(c.title));
    EXPECT_EQ(bind.Grade->GetText(), std::to_string(c.score));
    EXPECT_EQ(bind.HighestGrade->GetText(), "最佳：" + std::to_string(c.bestAfter));
    EXPECT_EQ(engine::Store::Current().GetInt(UserMgr::GradeHighesKey), c.bestAfter);
    EXPECT_EQ(controller_->UserMgr->Grade(), 0) << "the score is reset once shown";
}

// The rows sit around the boundary: equal, below, one above, a first score against no best, and 0
// against 0, which is not a record. The last argument turns each row's name into the test's
// suffix, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Scores, ResultRecordTest,
                         ::testing::Values(RecordCase{"Equal", 40, 40, "GameOver", 40},
                                           RecordCase{"Lower", 12, 40, "GameOver", 40},
                                           RecordCase{"Greater", 41, 40, "RecordBreak", 41},
                                           RecordCase{"FirstRun", 3, 0, "RecordBreak", 3},
                                           RecordCase{"NothingScored", 0, 0, "GameOver", 0}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ResultViewTest, ShowsTheCoinsThisRunEarnedAndCountsAfreshForTheNextRun) {
    engine::Store::Current().SetInt(UserMgr::CoinKey, 100);  // owned before: not this run's
    uiResultView* result = Result(5, 0, 7);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Bind()->RunCoin->GetText(), "+7");
    // 42 frames, 0.7 s, let the panel drop and settle before the button is tapped.
    Frames(42);
    Tap(result->Bind()->AgainBtn);
    ASSERT_TRUE(FramesUntil([&] { return !result->IsActive(); }, 60));

    // Earned after the first result screen has closed, so these 2 coins belong to the next run:
    // the screen must read "+2", not "+9".
    controller_->UserMgr->OnAddCurrency(2, RewardType::coin);
    controller_->UserMgr->Addgrade(3);
    uiResultView::Show(false);
    ASSERT_TRUE(result->IsActive());
    EXPECT_EQ(result->Bind()->RunCoin->GetText(), "+2");
    // The balance keeps everything although the run's count began again: 100 + 7 + 2 = 109.
    EXPECT_EQ(controller_->UserMgr->Coin(), 109);
}

TEST_F(ResultViewTest, ANewRecordThrowsConfettiOnceThePanelHasLandedToItsFanfareAndItEnds) {
    uiResultView* result = Result(41, 40);
    ASSERT_NE(result, nullptr);
    const views::ConfettiBurst& confetti = result->Confetti();
    engine::AudioSource& sounds = *AudiosMgr::ClickSource();
    const std::string fanfare = AudiosMgr::Instance()->FindSoundName(uiResultView::kRecordSound);
    ASSERT_FALSE(fanfare.empty()) << "the sound table names the fanfare";
    ASSERT_TRUE(confetti.IsPlaying());
    EXPECT_EQ(confetti.ShownPieces(), 0) << "nothing flies before the panel lands";

    int frames = 0;
    // The comma expression counts a frame at each poll and then tests for pieces, so the count
    // gives the moment of the pop. It may differ from drop time plus settle time by three frames.
    ASSERT_TRUE(FramesUntil([&] { return ++frames, confetti.ShownPieces() > 0; }, 90));
    const float landed = uiResultView::kDropTime + uiResultView::kSettleTime;
    EXPECT_NEAR(frames * views_testing::kFrameTime, landed, 3 * views_testing::kFrameTime);
    EXPECT_EQ(confetti.ShownPieces(), views::ConfettiBurst::kPieces);
    // Taken on the frame the pieces appear; the length of the flight is measured from here further
    // down.
    const float landedAt = engine::time::Time();
    engine::Node& title = result->Bind()->TileImage->GetNode();
    Frames(6);
    EXPECT_GT(title.LocalScale().x, 1.05f) << "the title swells with the pop";
    SettleLoads();
    Frames(30);
    EXPECT_NEAR(title.LocalScale().x, 1, 1e-3) << "and settles back";
    ASSERT_NE(sounds.Clip(), nullptr);
    EXPECT_EQ(sounds.Clip()->Name(), fanfare);
    EXPECT_TRUE(sounds.IsPlaying());

    ASSERT_TRUE(FramesUntil([&] { return !confetti.IsPlaying(); }, 400));
    EXPECT_NEAR(engine::time::Time() - landedAt, views::ConfettiBurst::kFlightTime, 0.1f);
    EXPECT_EQ(confetti.ShownPieces(), 0) << "every piece is put away";
    // Two more seconds after the burst has ended, long enough for a repeat to show itself.
    Frames(120);
    EXPECT_FALSE(confetti.IsPlaying()) << "one burst, no loop";
    EXPECT_EQ(confetti.ShownPieces(), 0);

    // The next run only equals the record: no celebration.
    Tap(result->Bind()->AgainBtn);
    ASSERT_TRUE(FramesUntil([&] { return !result->IsActive(); }, 60));
    // Silenced by hand, so that a source found playing at the end can only have been started by
    // the second show.
    sounds.Stop();
    // The first show reset the score, so this makes it exactly 41, equal to the best that show
    // stored.
    controller_->UserMgr->Addgrade(41);
    uiResultView::Show(false);
    ASSERT_EQ(result->Bind()->TileImage->GetSprite(), Icon("GameOver"));
    EXPECT_FALSE(confetti.IsPlaying());
    // 90 frames reach well past the landing, the moment at which a celebration would have begun.
    Frames(90);
    SettleLoads();
    EXPECT_EQ(confetti.ShownPieces(), 0);
    EXPECT_FALSE(sounds.IsPlaying());
}

TEST_F(ResultViewTest, ThePanelDropsInAndThePreviewShowsTheCurrentRole) {
    uiResultView* result = Result(5, 0);
    ASSERT_NE(result, nullptr);
    EXPECT_GT(result->OriginalPosY(), 640) << "laid out above the screen";
    // Checked before any further frame runs, so the panel is still at its starting height.
    EXPECT_FLOAT_EQ(PanelY(*result), result->OriginalPosY());
    // The drop has two stages: 30 frames take the panel to kDropY, and 12 more bring it to rest at
    // 0.
    Frames(30);
    EXPECT_NEAR(PanelY(*result), uiResultView::kDropY, 0.5);
    Frames(12);
    EXPECT_NEAR(PanelY(*result), 0, 0.5);
    EXPECT_EQ(result->Bind()->Role->GetTexture(), controller_->renderTexture);
    // Two null textures would pass the comparison above; this rules that out.
    ASSERT_NE(controller_->renderTexture, nullptr);
}

TEST_F(ResultViewTest, TheChangeButtonPulsesTheAdPictureWobblesAndBothRoleButtonsOpenTheShop) {
    uiResultView* result = Result(5, 0);
    ASSERT_NE(result, nullptr);
    engine::Node& chang = result->Bind()->ChangBtn->GetNode();
    engine::Node& ad = result->Bind()->AdImage->GetNode();
    Frames(30);  // 0.5 s
    EXPECT_NEAR(chang.LocalScale().x, uiResultView::kChangPulseScale, 0.01);
    EXPECT_NEAR(ad.LocalRotation(), 10, 0.5);
    Frames(30);  // 1 s: the pulse is back, the picture turns the other way
    EXPECT_NEAR(chang.LocalScale().x, 1, 0.01);
    Frames(30);  // 1.5 s
    EXPECT_NEAR(ad.LocalRotation(), -10, 0.5);
    // At 2.5 s the pulse is half way through its third period (2.5 - 2 = 0.5), the same point as
    // in the first check. The picture is 0.75 s into its second period and is expected at 10
    // degrees again.
    Frames(60);  // 2.5 s: both loop (periods of 1 s and 1.75 s)
    EXPECT_NEAR(chang.LocalScale().x, uiResultView::kChangPulseScale, 0.01);
    EXPECT_NEAR(ad.LocalRotation(), 10, 0.5);

    Tap(result->Bind()->AdBtn);
    EXPECT_FALSE(UIMgr::IsLoading(UIMgr::FormatUiPath("UIshopView.prefab"))) << "no action";
    Tap(result->Bind()->ChangBtn);
    EXPECT_TRUE(UIMgr::IsLoading(UIMgr::FormatUiPath("UIshopView.prefab")));
    // The capture starts only after the first request, so the logged error must come from the role
    // button. That error is the proof that this button asks for the shop too.
    engine::LogCapture log;
    Tap(result->Bind()->RoleBtn);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "单例uiShopView正在加载中."))
        << "the second request meets the first one still loading";
    EXPECT_TRUE(result->IsActive()) << "the shop opens above the result screen";
}

TEST_F(ResultViewTest, AgainStartsANormalRunAndTheInRunScreenShowsZeroOnceClosed) {
    uiResultView* result = Result(25, 0);
    ASSERT_NE(result, nullptr);
    uiGameView* run = uiGameView::instance();
    ASSERT_NE(run, nullptr);
    // The score was added directly to the manager and not by steps, so the number on the in-run
    // screen is set by hand. It has to differ from 0 for the later reset to be visible.
    run->UpdateNum(25);
    controller_->MapsMgr->IsResurgence = true;  // the run had been revived
    Frames(42);
    Tap(result->Bind()->AgainBtn);
    Tap(result->Bind()->AgainBtn);  // while the panel slides up: not a second new run
    // These checks run right after the taps, with no frame between: the new run is set up at once
    // while the result screen is still sliding away.
    EXPECT_FALSE(controller_->MapsMgr->IsResurgence);
    EXPECT_TRUE(controller_->Maps->ActiveSelf());
    EXPECT_TRUE(controller_->Player->ActiveSelf());
    EXPECT_EQ(controller_->MapsMgr->CellNums, 0);
    EXPECT_EQ(RunStats::Current().runs, 2) << "the endless run, then this one";
    EXPECT_EQ(run->Bind()->NumText->GetText(), "25") << "until the result screen has closed";

    ASSERT_TRUE(FramesUntil([&] { return !result->IsActive(); }, 60));
    EXPECT_NEAR(PanelY(*result), result->OriginalPosY(), 0.5);
    // The number changes only when the result screen has closed, so the player does not see it
    // jump behind the panel.
    EXPECT_EQ(run->Bind()->NumText->GetText(), "0");
    EXPECT_TRUE(run->IsActive());
}

TEST_F(ResultViewTest, AfterARecordAnEqualScoreShowsGameOverOnTheSameScreen) {
    uiResultView* result = Result(41, 40);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->Bind()->TileImage->GetSprite(), Icon("RecordBreak"));
    Frames(42);
    Tap(result->Bind()->AgainBtn);
    ASSERT_TRUE(FramesUntil([&] { return !result->IsActive(); }, 60));

    // Added to a score that the first show reset: 41 now meets the stored 41 and is no longer a
    // record.
    controller_->UserMgr->Addgrade(41);
    uiResultView::Show(false);
    ASSERT_EQ(UIMgr::TryGetInstance<uiResultView>(), result) << "shown again, not loaded again";
    EXPECT_TRUE(result->IsActive());
    EXPECT_TRUE(result->GetCanvasGroup()->Interactable());
    EXPECT_EQ(result->Bind()->TileImage->GetSprite(), Icon("GameOver"));
    EXPECT_EQ(result->Bind()->HighestGrade->GetText(), "最佳：41");
    EXPECT_EQ(engine::Store::Current().GetInt(UserMgr::GradeHighesKey), 41);
    EXPECT_FLOAT_EQ(PanelY(*result), result->OriginalPosY()) << "dropped in afresh";
}

TEST_F(ResultViewTest, HomeGoesBackToTheMenuWithTheRunHidden) {
    uiResultView* result = Result(8, 0);
    ASSERT_NE(result, nullptr);
    uiMainView* menu = UIMgr::TryGetInstance<uiMainView>();
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->IsActive());
    // Set so that its clearing by the home button can be seen.
    controller_->MapsMgr->IsResurgence = true;
    Frames(42);
    Tap(result->Bind()->HomeBtn);
    // The menu is there directly after the tap; the wait further down then checks that the end of
    // the result screen's closing does not take it away again.
    EXPECT_TRUE(menu->IsActive());
    EXPECT_TRUE(menu->GetCanvasGroup()->Interactable());
    EXPECT_FALSE(uiGameView::instance()->IsActive());
    EXPECT_FALSE(controller_->MapsMgr->IsResurgence);
    EXPECT_FALSE(controller_->Maps->ActiveSelf()) << "the path stays hidden";
    EXPECT_TRUE(controller_->Bg->ActiveSelf()) << "the menu's background is back";
    EXPECT_FALSE(menu->Bind()->BoxBtn->GetNode().ActiveSelf());
    ASSERT_TRUE(FramesUntil([&] { return !result->IsActive(); }, 60));
    EXPECT_TRUE(menu->IsActive());
}

TEST_F(ResultViewTest, ABuyInTheShopOpenedHereRefreshesTheRunsCoinCount) {
    engine::Store::Current().SetInt(UserMgr::CoinKey, 200);  // role 2's price
    uiResultView* result = Result(5, 0);
    ASSERT_NE(result, nullptr);
    uiGameView* run = uiGameView::instance();
    ASSERT_NE(run, nullptr);
    run->UpdateCoin();
    // Pins the count at 200 first, so that the "0" at the end shows a refresh caused by the buy.
    ASSERT_EQ(run->Bind()->SilverNum->GetText(), "200");

    Tap(result->Bind()->ChangBtn);
    uiShopView* shop = WaitForView<uiShopView>();
    ASSERT_NE(shop, nullptr);
    Frames(2);
    Tap(shop->Item(2)->Bind()->Btn);
    uiBuyView* buy = WaitForView<uiBuyView>();
    ASSERT_NE(buy, nullptr);
    Frames(40);  // the panel has zoomed in
    Tap(buy->Bind()->BuyBtn);
    EXPECT_TRUE(controller_->RoleMgr->IsOwnRole(2));
    EXPECT_EQ(run->Bind()->SilverNum->GetText(), "0") << "the opener's coins follow";
}

}  // namespace
