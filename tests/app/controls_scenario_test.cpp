// The game's controls played whole, headless, through the real controls (taps through the
// raycast, keys and focus through the input queue): every button of every screen is heard
// (checked through the run report's sounds), Escape closes each dialog by its close button's own
// path, and a paused run (Escape, a loss of focus) holds still and goes on where it stood.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/run_report.h"
#include "engine/driver.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/store.h"
#include "game/cell_base.h"
#include "game/game_controller.h"
#include "game/handle.h"
#include "game/maps_mgr.h"
#include "game/run_pause.h"
#include "game/run_stats.h"
#include "support/app_fixture.h"
#include "ui/ui_mgr.h"
#include "ui/views/ui_box_rewar_view.h"
#include "ui/views/ui_buy_view.h"
#include "ui/views/ui_game_view.h"
#include "ui/views/ui_get_new_role_view.h"
#include "ui/views/ui_load_view.h"
#include "ui/views/ui_main_view.h"
#include "ui/views/ui_pause_view.h"
#include "ui/views/ui_result_view.h"
#include "ui/views/ui_resurgence_view.h"
#include "ui/views/ui_set_view.h"
#include "ui/views/ui_shop_view.h"

namespace controls_test {

using Sounds = std::map<std::string, int>;

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kClick = "sounds/ui/click.ogg";
constexpr const char* kClose = "sounds/ui/close.ogg";
constexpr const char* kStart = "sounds/role/start.ogg";
constexpr const char* kOneStep = "sounds/role/one_step.ogg";

bool ShownByName(const std::string& viewClass) {
    UIInstance* view = UIMgr::TryGetInstance(viewClass);
    return view && view->IsActive();
}

// What a brick shows of its state: enough to tell that nothing of it moved.
struct BrickState {
    int id = 0;
    float timer = 0;
    bool dropping = false;
    engine::Vec3 position;
    bool operator==(const BrickState&) const = default;
};

class ControlsScenarioTest : public testing_support::AppFixture {
protected:
    ControlsScenarioTest() : AppFixture("brickhop-controls") {}

    void Boot(const std::string& name, bool autoplay = false) {
        BootApp(name, [autoplay](app::Options& options) { options.autoplay = autoplay; });
    }

    void ToMenu() {
        ASSERT_TRUE(RunUntil([] { return ShownByName("uiLoadView"); }, 600));
        Play("at 1 tap uiLoadView.StartBtn\n", 0);
        ASSERT_TRUE(RunUntil([] { return ShownByName("uiMainView"); }, 300));
        Play("", 40);  // the slide-in
    }

    // The run from the menu, walked to brick 6 (the first bricks never drop), where the brick
    // under the character runs its drop timer.
    void StartAndWalk() {
        Play("at 1 tap uiMainView.EndlessModelBtn\n", 0);
        ASSERT_TRUE(RunUntil([] { return ShownByName("uiGameView"); }, 300));
        Play("at 40 tap uiGameView.OneBtn\nat 80 tap uiGameView.TwoBtn\nat 120 key 2\n", 30);
        ASSERT_EQ(RunStats::Current().falls, 0);
    }

    // Until the run's fall (counted above `fallsBefore`), then the revive dialog.
    void FallIntoTheDialog(int fallsBefore = 0) {
        ASSERT_TRUE(RunUntil([=] { return RunStats::Current().falls > fallsBefore; }, 1500));
        ASSERT_TRUE(RunUntil([] { return ShownByName("uiResurgenceView"); }, 120));
        Play("", 40);  // the panel's scale-in
    }

    // The sounds of the report played between two readings, by clip name; the sounds of the
    // run itself (music, coins picked up, the fall, a new best's fanfare) are left out.
    Sounds HeardSince(const Sounds& before) const {
        Sounds heard;
        for (const auto& [name, count] : game_->Report().sounds) {
            const auto it = before.find(name);
            const int added = count - (it == before.end() ? 0 : it->second);
            if (added != 0 && name.find("bgm") == std::string::npos &&
                name.find("pickup") == std::string::npos &&
                name.find("dead") == std::string::npos &&
                name.find("record") == std::string::npos) {
                heard[name] = added;
            }
        }
        return heard;
    }

    std::vector<BrickState> Bricks() {
        std::vector<CellBase*> cells;
        GameController::Instance()->Maps->GetComponentsInChildren<CellBase>(cells);
        std::vector<BrickState> states;
        for (const CellBase* cell : cells) {
            states.push_back(
                {cell->Id, cell->CurTime(), cell->IsDropping(), cell->GetNode().Position()});
        }
        std::sort(states.begin(), states.end(),
                  [](const BrickState& a, const BrickState& b) { return a.id < b.id; });
        return states;
    }
};

// Every button of every screen, pressed in one session: each is heard once, by its own sound
// where it has one (a button sound it plays itself, a role's start or step sound) and by the
// common click otherwise; none twice. The exit button of the settings is left out: it ends the
// game.
TEST_F(ControlsScenarioTest, EveryButtonOfEveryScreenIsHeardOnce) {
    struct Press {
        const char* script;  // the press (and what opens the screen it needs, before it)
        Sounds heard;
    };
    const Press menu[] = {
        {"at 1 tap uiLoadView.StartBtn\n", {{kClick, 1}}},
        {"at 60 tap uiMainView.SetBtn\n", {{kClick, 1}}},  // plays its own click: once
        {"at 40 tap uiSetview.MusicBtn\n", {{kClick, 1}}},
        {"at 1 tap uiSetview.MusicBtn\n", {{kClick, 1}}},
        {"at 1 tap uiSetview.SoundBtn\n", {{kClick, 1}}},  // heard at volume 0, still played
        {"at 1 tap uiSetview.SoundBtn\n", {{kClick, 1}}},
        {"at 1 tap uiSetview.ShakeBtn\n", {{kClick, 1}}},
        {"at 1 tap uiSetview.ShakeBtn\n", {{kClick, 1}}},
        {"at 1 tap uiSetview.CloseBtn\n", {{kClose, 1}}},
        {"at 1 tap uiMainView.SetBtn\nat 40 tap uiSetview.CloseBtn_Two\n",
         {{kClick, 1}, {kClose, 1}}},
        {"at 1 tap uiMainView.RankBtn\n", {{kClick, 1}}},
        {"at 1 tap uiMainView.FleeModelBtn\n", {{kClick, 1}}},
        {"at 40 tap uiMainView.EndlessModelBtn\n", {{kStart, 1}}},
        {"at 100 tap uiGameView.OneBtn\n", {{kOneStep, 1}}},  // the step is heard, no click
        {"at 1 key Escape\nat 20 tap uiPauseView.ContinueBtn\n", {{kClick, 1}}},
    };
    ASSERT_NO_FATAL_FAILURE(Boot("sounds"));
    ASSERT_TRUE(RunUntil([] { return ShownByName("uiLoadView"); }, 600));
    const auto pressAll = [this](const auto& presses) {
        for (const Press& press : presses) {
            const Sounds before = game_->Report().sounds;
            ASSERT_NO_FATAL_FAILURE(Play(press.script, 60));
            EXPECT_EQ(HeardSince(before), press.heard) << press.script;
        }
    };
    ASSERT_NO_FATAL_FAILURE(pressAll(menu));

    // Walked on to a fall: the revive dialog's and the result screen's buttons, home again.
    Play("at 1 tap uiGameView.TwoBtn\nat 40 key 2\n", 30);
    ASSERT_NO_FATAL_FAILURE(FallIntoTheDialog());
    const Press afterFall[] = {
        {"at 1 tap uiResurgenceView.YesBtn\n", {{kClick, 1}}},  // too few coins: a tip
        {"at 1 tap uiResurgenceView.NoBtn\n", {{kClick, 1}}},
        {"at 60 tap uiResultView.AdBtn\n", {{kClick, 1}}},
        {"at 1 tap uiResultView.RoleBtn\n", {{kClick, 1}}},  // plays its own click: once
        {"at 60 tap uiShopView.CloseBtn\n", {{kClose, 1}}},
        {"at 40 tap uiResultView.ChangBtn\nat 100 tap uiShopView.CloseBtn\n",
         {{kClick, 1}, {kClose, 1}}},
        {"at 40 tap uiResultView.AgainBtn\n", {{kStart, 1}}},
    };
    ASSERT_NO_FATAL_FAILURE(pressAll(afterFall));
    const int falls = RunStats::Current().falls;
    Play("at 1 key 1\nat 40 key 2\nat 80 key 2\n", 30);
    ASSERT_NO_FATAL_FAILURE(FallIntoTheDialog(falls));
    Play("at 1 tap uiResurgenceView.NoBtn\n", 60);
    const Press home[] = {
        {"at 1 tap uiResultView.HomeBtn\n", {{kClick, 1}}},
        {"at 60 tap uiMainView.MyRoleBtn\n", {{kClick, 1}}},  // plays its own click: once
        {"at 60 tap uiShopView.OwnBtn\n", {{kClick, 1}}},
        {"at 1 tap uiShopView.OwnBtn\n", {{kClick, 1}}},
        {"at 1 tap uiShopView.Content/RoleItem1\n", {{kStart, 1}}},  // chosen: its start sound
        {"at 1 tap uiShopView.Content/RoleItem2\n", {{kClick, 1}}},  // opens the buy dialog
        {"at 40 tap uiBuyView.BuyBtn\n", {{kClick, 1}}},             // too few coins: a tip
        {"at 1 tap uiBuyView.CloseBtn\n", {{kClick, 1}}},
        {"at 40 tap uiShopView.CloseBtn\n", {{kClose, 1}}},
        {"at 40 show uiBoxRewarView\nat 90 tap uiBoxRewarView.CloseBtn\n", {{kClick, 1}}},
        {"at 40 show uiBoxRewarView\nat 90 tap uiBoxRewarView.RewardBtn\n", {{kClick, 1}}},
        {"at 60 tap uiGetNewRoleView.ConfrimBtn\n", {{kClick, 1}}},
    };
    ASSERT_NO_FATAL_FAILURE(pressAll(home));
    EXPECT_TRUE(ShownByName("uiMainView"));

    // The report file carries the same list.
    const app::RunReport report = game_->Report();
    const nlohmann::json json = nlohmann::json::parse(app::ReportJson(report));
    ASSERT_TRUE(json.contains("sounds"));
    EXPECT_EQ(json["sounds"].get<Sounds>(), report.sounds);
    EXPECT_GE(report.sounds.at(kClick), 20);
}

// Escape on each dialog does what its close button does: the dialog goes by its own close path
// (its own sound with it) and leaves what its button leads to. The topmost goes first: the buy
// dialog before the shop under it.
TEST_F(ControlsScenarioTest, EscapeClosesTheTopmostDialogAsItsCloseButtonWould) {
    struct Dialog {
        const char* open;  // script that brings the dialog up
        const char* view;
        const char* closeSound;
        const char* shownAfter;  // what is on screen once it went
    };
    const Dialog menuDialogs[] = {
        {"at 1 tap uiMainView.SetBtn\n", "uiSetview", kClose, "uiMainView"},
        {"at 1 tap uiMainView.MyRoleBtn\nat 60 tap uiShopView.Content/RoleItem2\n", "uiBuyView",
         kClick, "uiShopView"},
        {"", "uiShopView", kClose, "uiMainView"},
        {"at 1 show uiBoxRewarView\n", "uiBoxRewarView", kClick, "uiMainView"},
        {"at 1 show uiBoxRewarView\nat 50 tap uiBoxRewarView.RewardBtn\n", "uiGetNewRoleView",
         kClick, "uiMainView"},
    };
    ASSERT_NO_FATAL_FAILURE(Boot("escape"));
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    for (const Dialog& dialog : menuDialogs) {
        ASSERT_NO_FATAL_FAILURE(Play(dialog.open, 60));
        ASSERT_TRUE(ShownByName(dialog.view)) << dialog.view;
        const Sounds before = game_->Report().sounds;
        Play("at 1 key Escape\n", 60);
        EXPECT_FALSE(ShownByName(dialog.view)) << dialog.view;
        EXPECT_TRUE(ShownByName(dialog.shownAfter)) << dialog.view;
        EXPECT_EQ(HeardSince(before), (Sounds{{dialog.closeSound, 1}})) << dialog.view;
    }

    // In a run: the revive dialog declines into the result screen, which goes home.
    ASSERT_NO_FATAL_FAILURE(StartAndWalk());
    ASSERT_NO_FATAL_FAILURE(FallIntoTheDialog());
    Play("at 1 key Escape\n", 60);
    EXPECT_FALSE(ShownByName("uiResurgenceView"));
    EXPECT_TRUE(ShownByName("uiResultView")) << "Escape declines the revive";
    EXPECT_EQ(RunStats::Current().revives, 0);
    Play("at 1 key Escape\n", 60);
    EXPECT_FALSE(ShownByName("uiResultView"));
    EXPECT_TRUE(ShownByName("uiMainView")) << "Escape on the result screen goes home";
    EXPECT_FALSE(ShownByName("uiGameView"));
    EXPECT_FALSE(RunPause::IsPaused()) << "no run to pause on the menu";
    Play("at 1 key Escape\n", 10);
    EXPECT_FALSE(RunPause::IsPaused());
    EXPECT_TRUE(ShownByName("uiMainView"));
}

// A run paused by Escape (here mid-step, with the path sliding) holds for five seconds: no brick
// drops, no timer runs, nothing moves, the character stands where it was and keys take no step;
// the overlay shows. A tap goes on from exactly there: the slide goes on and lands, and each
// drop timer runs on from the time it had, frame by frame.
TEST_F(ControlsScenarioTest, APausedRunHoldsStillAndGoesOnWhereItStood) {
    ASSERT_NO_FATAL_FAILURE(Boot("pause"));
    ASSERT_NO_FATAL_FAILURE(ToMenu());
    ASSERT_NO_FATAL_FAILURE(StartAndWalk());
    GameController& game = *GameController::Instance();
    Play("", 20);
    const int stoodOn = game.MapsMgr->CurCellId();
    const engine::Vec3 pathBefore = game.Maps->Position();
    const int stepsBefore = RunStats::Current().steps;

    Play("at 1 key 1\nat 4 key Escape\n", 0);  // three frames into the hop
    ASSERT_TRUE(RunPause::IsPaused());
    const std::vector<BrickState> paused = Bricks();
    const engine::Vec3 path = game.Maps->Position();
    const engine::Vec3 character = game.Player->Position();
    EXPECT_NE(path, pathBefore) << "paused mid-slide";
    Play("at 60 key 1\nat 120 key 2\n", 300 - 120);
    EXPECT_TRUE(ShownByName("uiPauseView"));
    EXPECT_EQ(Bricks(), paused) << "no brick timer ran, none dropped, none moved";
    EXPECT_EQ(game.Maps->Position(), path) << "the slide held";
    EXPECT_EQ(game.Player->Position(), character);
    EXPECT_EQ(RunStats::Current().steps, stepsBefore + 1) << "keys take no step while paused";
    EXPECT_EQ(RunStats::Current().falls, 0);

    // Going on: the timers run on from where they stood, one frame time a frame.
    Play("at 1 tap uiPauseView.ContinueBtn\n", 0);
    EXPECT_FALSE(RunPause::IsPaused());
    constexpr int kAfter = 5;
    Play("", kAfter);
    EXPECT_NE(game.Maps->Position(), path) << "the slide goes on";
    const auto left = std::find_if(paused.begin(), paused.end(),
                                   [stoodOn](const BrickState& b) { return b.id == stoodOn; });
    ASSERT_NE(left, paused.end());
    ASSERT_GT(left->timer, 0) << "the brick left behind had its timer running";
    for (const BrickState& brick : Bricks()) {
        if (brick.id == stoodOn) {
            // The tap's frame began paused; the kAfter frames after it ran.
            EXPECT_NEAR(brick.timer, left->timer + kAfter * kFrame, 1e-4);
        }
    }
    Play("", 30);
    EXPECT_FALSE(ShownByName("uiPauseView"));
    EXPECT_EQ(game.MapsMgr->CurCellId(), stoodOn + 1) << "the step landed";
    ASSERT_TRUE(RunUntil([] { return RunStats::Current().falls > 0; }, 1500));
}

// Losing focus or going to the background (a minimised window) pauses a run, and coming back
// does not go on by itself; on the menu they pause nothing.
TEST_F(ControlsScenarioTest, ALossOfFocusOrAMinimisedWindowPausesARun) {
    const auto pushEvent = [](Uint32 type) {
        SDL_Event event{};
        event.type = type;
        SDL_PushEvent(&event);
    };
    struct Way {
        const char* name;
        std::function<void()> away;
        std::function<void()> back;
    };
    const Way ways[] = {
        {"focus", [this] { Play("at 1 focus lost\n", 0); },
         [this] { Play("at 1 focus gained\n", 0); }},
        {"minimised",
         [&] {
             pushEvent(SDL_APP_DIDENTERBACKGROUND);
             ASSERT_TRUE(game_->Step());
             ASSERT_TRUE(game_->GetDriver().Suspended());
         },
         [&] {
             pushEvent(SDL_APP_DIDENTERFOREGROUND);
             ASSERT_TRUE(game_->Step());
             ASSERT_FALSE(game_->GetDriver().Suspended());
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_NO_FATAL_FAILURE(Boot(std::string("away-") + way.name));
        ASSERT_NO_FATAL_FAILURE(ToMenu());
        way.away();
        way.back();
        Play("", 10);
        EXPECT_FALSE(RunPause::IsPaused()) << "no run to pause on the menu";
        ASSERT_NO_FATAL_FAILURE(StartAndWalk());
        const std::vector<BrickState> before = Bricks();
        way.away();
        EXPECT_TRUE(RunPause::IsPaused());
        way.back();
        Play("", 240);
        EXPECT_TRUE(RunPause::IsPaused()) << "coming back does not go on by itself";
        EXPECT_TRUE(ShownByName("uiPauseView"));
        EXPECT_EQ(Bricks(), before);
        Play("at 1 key Escape\n", 10);
        EXPECT_FALSE(RunPause::IsPaused()) << "Escape on the overlay goes on";
        EXPECT_FALSE(ShownByName("uiPauseView"));
        ASSERT_TRUE(RunUntil([] { return RunStats::Current().falls > 0; }, 1500));
    }
}

// The autoplay bot, like a player, taps a pause away and plays on.
TEST_F(ControlsScenarioTest, TheBotGoesOnAfterAPause) {
    ASSERT_NO_FATAL_FAILURE(Boot("bot", true));
    ASSERT_TRUE(RunUntil([] { return RunStats::Current().steps >= 5; }, 1500));
    Play("at 1 focus lost\n", 0);
    ASSERT_TRUE(RunPause::IsPaused());
    const int steps = RunStats::Current().steps;
    ASSERT_TRUE(RunUntil([] { return !RunPause::IsPaused(); }, 600));
    EXPECT_TRUE(RunUntil([steps] { return RunStats::Current().steps > steps + 3; }, 600));
}

}  // namespace controls_test
