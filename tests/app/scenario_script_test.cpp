// Whole sessions of the game played by input scripts through the real controls (taps on bind
// fields and keys, through the raycast and the input queue), headless, each boot from a fresh
// data folder: the start screen to the menu, endless mode, the tutorial, steps and the score on
// screen, a fall and the revive dialog with too few and with enough coins, the result screen
// and its title against the best score, another run, and the way home.
//
// Each walk is cut into short scripts whose frames count from the moment they start, so a
// script begins once the screen it taps is up rather than at a guessed frame number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/store.h"
#include "engine/ui_controls.h"
#include "game/collection/novice_guide_mgr.h"
#include "game/game_controller.h"
#include "game/maps_mgr.h"
#include "game/run_stats.h"
#include "game/user_mgr.h"
#include "support/app_fixture.h"
#include "ui/tips_mgr.h"
#include "ui/ui_mgr.h"
#include "ui/views/ui_game_view.h"
#include "ui/views/ui_load_view.h"
#include "ui/views/ui_main_view.h"
#include "ui/views/ui_novice_guide_view.h"
#include "ui/views/ui_result_view.h"
#include "ui/views/ui_resurgence_view.h"

namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;

constexpr float kFrame = 1.0f / 60.0f;

template <class View>
bool Visible() {
    View* view = UIMgr::TryGetInstance<View>();
    return view && view->IsActive();
}

// The texts of the tips on screen, oldest first.
std::vector<std::string> TipTexts() {
    std::vector<std::string> texts;
    engine::Node* base = TipsMgr::Instance() ? TipsMgr::Instance()->TipsBase() : nullptr;
    for (int i = 0; base && i < base->ChildCount(); ++i) {
        if (auto* text = base->GetChild(i)->GetComponentInChildren<engine::Text>()) {
            texts.push_back(text->GetText());
        }
    }
    return texts;
}

// The in-run screen's score text.
std::string ScoreOnScreen() {
    uiGameView* view = uiGameView::instance();
    return view && view->Bind() && view->Bind()->NumText ? view->Bind()->NumText->GetText() : "";
}

int Errors(const LogCapture& log) {
    return static_cast<int>(std::count_if(log.Entries().begin(), log.Entries().end(),
                                          [](auto& e) { return e.level == LogLevel::Error; }));
}

// The picture's name without its folder and extension ("GameOver").
std::string SpriteStem(const engine::UiImage& image) {
    return fs::path(image.SpriteName()).stem().string();
}

// What a walk saw at the fall.
struct Fall {
    int score = 0;
    int coins = 0;
    int cell = 0;  // the last brick the character had landed on
    double fellAt = 0;
    double dialogAt = 0;
};

class ScenarioScriptTest : public testing_support::AppFixture {
protected:
    ScenarioScriptTest() : AppFixture("brickhop-scenario") {}

    // Boots the game headless on the data folder `name`; `coins` and `best` are put in its
    // store first (none when negative).
    void Boot(const std::string& name, int coins = -1, int best = -1) {
        BootApp(name, [coins, best](app::Options& options) {
            if (coins < 0 && best < 0) {
                return;
            }
            std::unique_ptr<engine::Store> store = engine::Store::Open(options.dataDir);
            if (coins >= 0) {
                store->SetInt(UserMgr::CoinKey, coins);
            }
            if (best >= 0) {
                store->SetInt(UserMgr::GradeHighesKey, best);
            }
        });
    }

    double Now() { return game_->GetEngine().GetClock().now; }
    GameController& Controller() { return *GameController::Instance(); }
    UserMgr& User() { return *Controller().UserMgr; }

    // The start screen, its button, the menu.
    void ToMenu() {
        ASSERT_TRUE(RunUntil(Visible<uiLoadView>, 600)) << "the start screen did not come up";
        EXPECT_FALSE(Visible<uiMainView>());
        Play("at 1 tap uiLoadView.StartBtn\n", 0);
        EXPECT_FALSE(Visible<uiLoadView>()) << "hidden by the press at once";
        ASSERT_TRUE(RunUntil(Visible<uiMainView>, 300)) << "the menu did not come up";
        Play("", 40);  // the slide-in
    }

    // Endless mode from the menu: the run starts with the tap's frame.
    void StartEndless() {
        const int runs = RunStats::Current().runs;
        Play("at 1 tap uiMainView.EndlessModelBtn\n", 0);
        EXPECT_EQ(RunStats::Current().runs, runs + 1);
        EXPECT_TRUE(Controller().Maps->ActiveSelf()) << "the path is shown";
        EXPECT_FALSE(Controller().MapsMgr->Cells.empty()) << "the path is laid out";
        EXPECT_TRUE(Visible<uiMainView>()) << "the menu slides out first";
    }

    // Standing still on a late brick until it drops away, then the revive dialog.
    Fall FallIntoTheDialog() {
        Fall fall;
        const bool fell = RunUntil([] { return RunStats::Current().falls > 0; }, 1200);
        EXPECT_TRUE(fell) << "standing on a late brick ends in a fall";
        if (!fell) {
            return fall;
        }
        fall.fellAt = Now();
        fall.score = User().Grade();
        fall.coins = User().Coin();
        fall.cell = Controller().MapsMgr->CurResurgenceId;
        EXPECT_TRUE(RunUntil(Visible<uiResurgenceView>, 120)) << "no revive dialog";
        fall.dialogAt = Now();
        Play("", 35);  // the panel's scale-in
        return fall;
    }

    // The same walk wherever a test needs the same score (the seed is fixed): the tutorial's
    // one- and two-step buttons, the key 2, then the fall.
    Fall WalkToFall() {
        EXPECT_TRUE(RunUntil(Visible<uiGameView>, 300));
        Play("at 1 tap uiGameView.OneBtn\nat 40 tap uiGameView.TwoBtn\nat 80 key 2\n", 40);
        return FallIntoTheDialog();
    }
};

TEST_F(ScenarioScriptTest, AFirstSessionFromTheStartScreenThroughTheTutorialToAnotherRun) {
    LogCapture log;
    ASSERT_NO_FATAL_FAILURE(Boot("first"));
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    const double tapped = Now();
    StartEndless();
    // The menu hides itself when its panel has slid out, 0.6 s after the press.
    ASSERT_TRUE(RunUntil([] { return !Visible<uiMainView>(); }, 120));
    EXPECT_NEAR(Now() - tapped, 0.6, 2.5 * kFrame);

    // The tutorial: the hand over the one-step button, then over the two-step button.
    ASSERT_TRUE(RunUntil(Visible<uiNoviceGuideView>, 300)) << "a new player gets the tutorial";
    uiGameViewBind* run = uiGameView::instance()->Bind();
    uiNoviceGuideViewBind* guide = UIMgr::TryGetInstance<uiNoviceGuideView>()->Bind();
    auto handNearer = [&](const engine::Ref<engine::Button>& button,
                          const engine::Ref<engine::Button>& other) {
        const float x = guide->Hand->Position().x;
        return std::abs(x - button->GetNode().Position().x) <
               std::abs(x - other->GetNode().Position().x);
    };
    Play("", 10);
    EXPECT_TRUE(handNearer(run->OneBtn, run->TwoBtn));
    EXPECT_EQ(ScoreOnScreen(), "0");

    Play("at 1 tap uiGameView.OneBtn\n", 40);
    EXPECT_TRUE(Visible<uiNoviceGuideView>());
    EXPECT_TRUE(handNearer(run->TwoBtn, run->OneBtn));
    EXPECT_TRUE(engine::Store::Current().GetBool(NoviceGuideMgr::NoviceGuidKey, true));
    const int afterOne = User().Grade();
    EXPECT_GT(afterOne, 0);
    EXPECT_EQ(ScoreOnScreen(), std::to_string(afterOne));

    Play("at 1 tap uiGameView.TwoBtn\n", 40);
    EXPECT_FALSE(Visible<uiNoviceGuideView>()) << "the first two-step press ends the tutorial";
    EXPECT_FALSE(engine::Store::Current().GetBool(NoviceGuideMgr::NoviceGuidKey, true));
    EXPECT_GT(User().Grade(), afterOne);
    EXPECT_EQ(ScoreOnScreen(), std::to_string(User().Grade()));

    Play("at 1 key 1\n", 40);
    EXPECT_EQ(ScoreOnScreen(), std::to_string(User().Grade()));

    // A fall: 0.5 s later the revive dialog, with the path and the character hidden.
    const Fall fall = FallIntoTheDialog();
    // Shown 0.5 s after the fall; its template's first load through the queues adds a few
    // frames before it is on screen.
    EXPECT_GE(fall.dialogAt - fall.fellAt, 0.5 - kFrame / 2);
    EXPECT_LT(fall.dialogAt - fall.fellAt, 0.5 + 6 * kFrame);
    EXPECT_FALSE(Controller().Maps->ActiveSelf());
    EXPECT_FALSE(Controller().Player->ActiveSelf());
    EXPECT_GT(fall.score, afterOne);

    // No: the result screen with the score intact; a first score beats the best of 0 and is
    // stored at once.
    Play("at 1 tap uiResurgenceView.NoBtn\n", 60);
    ASSERT_TRUE(Visible<uiResultView>());
    uiResultViewBind* result = UIMgr::TryGetInstance<uiResultView>()->Bind();
    EXPECT_EQ(result->Grade->GetText(), std::to_string(fall.score));
    EXPECT_EQ(SpriteStem(*result->TileImage), uiResultView::kRecordSprite);
    EXPECT_EQ(engine::Store::Current().GetInt(UserMgr::GradeHighesKey, -1), fall.score);

    // Again: a new run in normal mode from the first brick, the score back at 0.
    Play("at 1 tap uiResultView.AgainBtn\n", 60);
    EXPECT_FALSE(Visible<uiResultView>());
    EXPECT_TRUE(Visible<uiGameView>());
    EXPECT_EQ(RunStats::Current().runs, 2);
    EXPECT_FALSE(Controller().MapsMgr->IsResurgence);
    EXPECT_TRUE(Controller().Maps->ActiveSelf());
    EXPECT_EQ(ScoreOnScreen(), "0");
    Play("at 1 key 1\n", 40);
    EXPECT_EQ(ScoreOnScreen(), std::to_string(User().Grade()));
    EXPECT_GT(User().Grade(), 0);
    EXPECT_EQ(Errors(log), 0) << "no errors in the session";

    // The next start of the game on the same data folder: no tutorial.
    ASSERT_NO_FATAL_FAILURE(Boot("first"));
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    StartEndless();
    Play("", 120);
    EXPECT_TRUE(Visible<uiGameView>());
    EXPECT_FALSE(Visible<uiNoviceGuideView>());
    EXPECT_FALSE(engine::Store::Current().GetBool(NoviceGuideMgr::NoviceGuidKey, true));
}

TEST_F(ScenarioScriptTest, ARevivePaysThirtyCoinsOrShowsATipAndChangesNothing) {
    // 29 coins: the tip, and the dialog, the hidden path and the coins stay as they were.
    {
        ASSERT_NO_FATAL_FAILURE(Boot("poor", 29));
        ASSERT_NO_FATAL_FAILURE(ToMenu());
        StartEndless();
        const Fall fall = WalkToFall();
        ASSERT_EQ(fall.coins, 29) << "the walk picks no coin up before its fall";
        Play("at 1 tap uiResurgenceView.YesBtn\n", 40);
        EXPECT_EQ(TipTexts(), std::vector<std::string>{"金币不足"});
        EXPECT_TRUE(Visible<uiResurgenceView>());
        EXPECT_FALSE(Visible<uiResultView>());
        EXPECT_FALSE(Controller().Maps->ActiveSelf());
        EXPECT_EQ(User().Coin(), 29);
        EXPECT_EQ(engine::Store::Current().GetInt(UserMgr::CoinKey, -1), 29);
        EXPECT_EQ(RunStats::Current().revives, 0);
    }
    // 30 coins: the run goes on from the brick after the last one landed on, with 0 coins and
    // the score kept, and stepping resumes there.
    LogCapture log;
    ASSERT_NO_FATAL_FAILURE(Boot("rich", 30));
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    StartEndless();
    const Fall fall = WalkToFall();
    ASSERT_EQ(fall.coins, 30);
    Play("at 1 tap uiResurgenceView.YesBtn\n", 0);
    EXPECT_EQ(User().Coin(), 0);
    EXPECT_EQ(engine::Store::Current().GetInt(UserMgr::CoinKey, -1), 0);
    EXPECT_EQ(RunStats::Current().revives, 1);
    EXPECT_TRUE(Controller().Maps->ActiveSelf());
    EXPECT_TRUE(Controller().Player->ActiveSelf());
    Play("", 40);
    EXPECT_TRUE(TipTexts().empty());
    EXPECT_FALSE(Visible<uiResurgenceView>()) << "scaled out and hidden";
    EXPECT_TRUE(Visible<uiGameView>());
    EXPECT_EQ(User().Grade(), fall.score);
    EXPECT_EQ(ScoreOnScreen(), std::to_string(fall.score));
    ASSERT_TRUE(RunUntil([&] { return Controller().MapsMgr->CurCellId() != fall.cell; }, 240))
        << "the character lands again";
    EXPECT_EQ(Controller().MapsMgr->CurCellId(), fall.cell + 1);
    Play("at 1 key 1\n", 40);
    EXPECT_GT(User().Grade(), fall.score);
    EXPECT_EQ(ScoreOnScreen(), std::to_string(User().Grade()));
    EXPECT_EQ(Errors(log), 0);
}

TEST_F(ScenarioScriptTest, TheResultTitleWeighsTheScoreAgainstTheBestAndHomeLeadsToTheMenu) {
    // The walk's score, from a player with no best yet.
    ASSERT_NO_FATAL_FAILURE(Boot("probe"));
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    StartEndless();
    const int score = WalkToFall().score;
    ASSERT_GT(score, 1);

    struct Case {
        const char* name;
        int best;
        const char* title;
    };
    const Case cases[] = {
        {"equal", score, uiResultView::kGameOverSprite},
        {"one more", score - 1, uiResultView::kRecordSprite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Boot(c.name, -1, c.best));
        ASSERT_NO_FATAL_FAILURE(ToMenu());
        StartEndless();
        ASSERT_EQ(WalkToFall().score, score) << "the same walk scores the same";
        Play("at 1 tap uiResurgenceView.NoBtn\n", 60);
        ASSERT_TRUE(Visible<uiResultView>());
        uiResultViewBind* result = UIMgr::TryGetInstance<uiResultView>()->Bind();
        EXPECT_EQ(SpriteStem(*result->TileImage), c.title);
        EXPECT_EQ(result->Grade->GetText(), std::to_string(score));
        EXPECT_EQ(User().HistoryMaxgrade(), score);
        EXPECT_EQ(engine::Store::Current().GetInt(UserMgr::GradeHighesKey, -1), score);
    }

    // Home: the menu again, the result screen and the in-run screen gone.
    Play("at 1 tap uiResultView.HomeBtn\n", 60);
    EXPECT_TRUE(Visible<uiMainView>());
    EXPECT_FALSE(Visible<uiResultView>());
    EXPECT_FALSE(Visible<uiGameView>());
    EXPECT_FALSE(Controller().Maps->ActiveSelf());
}

}  // namespace
