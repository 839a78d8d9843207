// The whole game booted in process, headless, from this build's packed content with a fresh
// data folder: boot failures, the loading screen, a script that starts a run, the autoplay bot
// over thousands of frames, the last frame's screenshot and the store the run leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/command_line.h"
#include "app/game_app.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/ui_controls.h"
#include "engine/ui_rect.h"
#include "game/collection/role_mgr.h"
#include "game/game_controller.h"
#include "game/maps_mgr.h"
#include "game/run_stats.h"
#include "game/user_mgr.h"
#include "support/temp_dir.h"
#include "ui/ui_layer.h"
#include "ui/ui_mgr.h"
#include "ui/ui_mgr_bind.h"

namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;

// The build folder: the test binary lives in <build>/tests/.
fs::path BuildDir() {
    return fs::canonical("/proc/self/exe").parent_path().parent_path();
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

class GameAppTest : public ::testing::Test {
protected:
    app::Options Headless(int frames) {
        app::Options options;
        options.headless = true;
        options.frames = frames;
        options.seed = 1;
        options.dataDir = dir_.File("data");
        options.packagePath = (BuildDir() / "brickhop.zip").string();
        options.bundleDir = (BuildDir() / "streamingassets").string();
        return options;
    }

    std::string Script(const std::string& text) {
        const std::string file = dir_.File("script.txt");
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    nlohmann::json ReadReport(const std::string& file) {
        return nlohmann::json::parse(ReadFile(file), nullptr, false);
    }

    testing_support::TempDir dir_{"brickhop-app"};
};

TEST_F(GameAppTest, ABootThatCannotStartSaysWhyAndFails) {
    struct Case {
        const char* name;
        void (*spoil)(app::Options&, const std::string& dir);
        const char* error;
    };
    const Case cases[] = {
        {"no package", [](app::Options& o, const std::string& d) { o.packagePath = d + "/no.zip"; },
         "is missing: build the game first, or give --package"},
        {"no bundles", [](app::Options& o, const std::string& d) { o.bundleDir = d + "/none"; },
         "is missing: build the game first, or give --bundles"},
        {"no log file",
         [](app::Options& o, const std::string& d) { o.log = d + "/missing/dir/log.txt"; },
         "Cannot open the log file "},
    };
    for (const Case& c : cases) {
        LogCapture log;
        app::Options options = Headless(10);
        options.report = dir_.File("report.json");
        c.spoil(options, dir_.Str());
        app::GameApp game(options);
        EXPECT_FALSE(game.Ok()) << c.name;
        EXPECT_FALSE(game.Step()) << c.name;
        // The report is still written, and the run is not reported as a success.
        EXPECT_TRUE(game.Finish()) << c.name;
        EXPECT_EQ(game.ExitCode(true), 1) << c.name;
        const bool said = std::any_of(log.Entries().begin(), log.Entries().end(), [&](auto& e) {
            return e.level == LogLevel::Error && e.message.find(c.error) != std::string::npos;
        });
        EXPECT_TRUE(said) << c.name;
        EXPECT_EQ(ReadReport(options.report)["frames"], 0) << c.name;
    }
}

TEST_F(GameAppTest, AMainSceneThatCannotLoadStopsTheBootAsAFailure) {
    // A folder of packed files without the scene's bundle (nor any other): the start-up check
    // of the content says so before a frame runs (tests/app/startup_content_test.cpp has the
    // cases).
    fs::create_directories(dir_.File("bundles"));
    app::Options options = Headless(300);
    options.bundleDir = dir_.File("bundles");
    LogCapture log;
    app::GameApp game(options);
    EXPECT_FALSE(game.Ok());
    game.Run();
    EXPECT_EQ(game.Frames(), 0);
    EXPECT_EQ(game.ExitCode(game.Finish()), 1);
    ASSERT_FALSE(log.Entries().empty());
    EXPECT_NE(log.Entries().back().message.find("The game cannot start: "), std::string::npos);
}

TEST_F(GameAppTest, TheLoadingScreenIsShownAfterStartUp) {
    app::Options options = Headless(120);
    options.report = dir_.File("report.json");
    app::GameApp game(options);
    ASSERT_TRUE(game.Ok());
    game.Run();
    EXPECT_FALSE(game.SceneFailed());
    EXPECT_EQ(game.Frames(), 120);
    ASSERT_TRUE(game.Finish());
    EXPECT_EQ(game.ExitCode(true), 0);
    const nlohmann::json report = ReadReport(options.report);
    EXPECT_EQ(report["frames"], 120);
    EXPECT_EQ(report["views_visible"], nlohmann::json::array({"uiLoadView"})) << report.dump();
    EXPECT_EQ(report["log_errors"], 0) << report.dump();
    // The data folder was made, with the store in it.
    EXPECT_TRUE(fs::exists(fs::path(options.dataDir) / "store.db"));
}

TEST_F(GameAppTest, AScriptTappingStartAndEndlessModeReachesTheRun) {
    app::Options options = Headless(700);
    options.script = Script(
        "# start screen, then the main menu's endless mode\n"
        "at 200 tap uiLoadView.StartBtn\n"
        "at 450 tap uiMainView.EndlessModelBtn\n");
    options.dumpScene = dir_.File("scene.txt");
    app::GameApp game(options);
    ASSERT_TRUE(game.Ok());
    game.Run();
    ASSERT_TRUE(game.Finish());
    const app::RunReport report = game.Report();
    EXPECT_TRUE(Contains(report.viewsVisible, "uiGameView"));
    EXPECT_FALSE(Contains(report.viewsVisible, "uiLoadView"));
    // The endless run's menu has slid out and hidden itself.
    EXPECT_FALSE(Contains(report.viewsVisible, "uiMainView"));
    EXPECT_EQ(report.logErrors, 0);
    GameController* controller = GameController::Instance();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->MapsMgr, nullptr);
    EXPECT_FALSE(controller->MapsMgr->Cells.empty()) << "the run laid out its path";
    EXPECT_NE(ReadFile(options.dumpScene).find("GameController"), std::string::npos);
}

TEST_F(GameAppTest, TheExitScreenshotIsTheLastFrame) {
    app::Options options = Headless(90);
    options.script = Script("at 90 screenshot " + dir_.File("during.png") + "\n");
    options.screenshot = dir_.File("exit.png");
    app::GameApp game(options);
    ASSERT_TRUE(game.Ok());
    game.Run();
    ASSERT_TRUE(game.Finish());
    const std::string during = ReadFile(dir_.File("during.png"));
    ASSERT_FALSE(during.empty());
    EXPECT_EQ(ReadFile(options.screenshot), during);
}

TEST_F(GameAppTest, AScriptQuitEndsTheRunAfterItsFrame) {
    app::Options options = Headless(0);  // no frame limit: only the quit ends it
    options.script = Script("at 40 quit\n");
    app::GameApp game(options);
    ASSERT_TRUE(game.Ok());
    game.Run();
    EXPECT_EQ(game.Frames(), 40);
    EXPECT_EQ(game.ExitCode(game.Finish()), 0);
}

TEST_F(GameAppTest, TheSettingsExitButtonEndsTheGameWithItsProgressSaved) {
    // The box dialog, which no button on screen opens, shown by the script; its role is saved
    // only when the game ends, as at a loss of focus.
    app::Options options = Headless(3000);
    options.script = Script(
        "at 200 tap uiLoadView.StartBtn\n"
        "at 400 show uiBoxRewarView\n"
        "at 440 tap uiBoxRewarView.RewardBtn\n"
        "at 500 tap uiGetNewRoleView.ConfrimBtn\n"
        "at 560 tap uiMainView.SetBtn\n"
        "at 600 tap uiSetview.ExitBtn\n");
    int current = 0;
    {
        LogCapture log;
        app::GameApp game(options);
        ASSERT_TRUE(game.Ok());
        game.Run();
        EXPECT_EQ(game.Frames(), 600) << "the exit ended the loop after its frame";
        current = GameController::Instance()->RoleMgr->CurRoleConfig()->Id;
        EXPECT_EQ(game.ExitCode(game.Finish()), 0);
        EXPECT_EQ(log.CountOf(LogLevel::Error), 0u);
    }
    EXPECT_NE(current, 1) << "the box granted a role";
    std::unique_ptr<engine::Store> store = engine::Store::Open(options.dataDir);
    EXPECT_EQ(
        store->GetText(RoleMgr::_curRoleKey).rfind("{\"Id\":" + std::to_string(current) + ",", 0),
        0u);
    EXPECT_TRUE(store->HasKey(RoleMgr::_roleGiftskeys)) << "written only when the game ends";
}

TEST_F(GameAppTest, TheRunLogSaysABrickDroppedUnderACharacterThatStoodStill) {
    // Four steps onto brick 5, the first that drops, and then no more input: the brick holds
    // the table's time for score 4 and lets the character through.
    app::Options options = Headless(1100);
    options.script = Script(
        "at 200 tap uiLoadView.StartBtn\n"
        "at 450 tap uiMainView.EndlessModelBtn\n"
        "at 650 key 1\nat 690 key 1\nat 730 key 1\nat 770 key 1\n");
    options.report = dir_.File("report.json");
    app::GameApp game(options);
    ASSERT_TRUE(game.Ok());
    game.Run();
    ASSERT_TRUE(game.Finish());
    const nlohmann::json report = ReadReport(options.report);
    SCOPED_TRACE(report.dump());
    ASSERT_EQ(report["steps"], 4);
    const nlohmann::json expected = {{{"falls", {{{"score", 4}, {"cause", "brick"}}}},
                                      {"coins", report["coins"]},
                                      {"revives", 0}}};
    EXPECT_EQ(report["run_log"], expected);
}

// The bot's runs: its report, the taps it logged, and the store it leaves behind.
struct BotRun {
    nlohmann::json report;
    int misses = 0;
    int keys = 0;
    int storedBest = -1;
    bool guidePending = true;
    std::map<std::string, int> taps;  // "uiResultView.AgainBtn" -> count
};

class AutoplayTest : public GameAppTest {
protected:
    // `coins`: what the player holds before the game starts (none: a new player).
    BotRun Play(int frames, float miss, unsigned seed, const std::string& name, int coins = -1) {
        BotRun run;
        app::Options options = Headless(frames);
        options.seed = seed;
        options.autoplay = true;
        options.autoplayMiss = miss;
        // Thirty frames a second: the same game time for half the (software) drawing.
        options.dt = 1.0f / 30.0f;
        options.dataDir = dir_.File(name);
        options.report = dir_.File(name + ".json");
        if (coins >= 0) {
            engine::Store::Open(options.dataDir)->SetInt(UserMgr::CoinKey, coins);
        }
        {
            LogCapture log;
            app::GameApp game(options);
            EXPECT_TRUE(game.Ok());
            game.Run();
            EXPECT_TRUE(game.Finish());
            run.misses = game.Bot()->Misses();
            run.keys = game.Bot()->KeyPresses();
            const std::string tap = "Autoplay: tap ";
            for (const engine::LogEntry& entry : log.Entries()) {
                if (entry.message.rfind(tap, 0) == 0) {
                    ++run.taps[entry.message.substr(tap.size())];
                }
            }
        }
        run.report = ReadReport(options.report);
        // What a later start of the game reads back.
        std::unique_ptr<engine::Store> store = engine::Store::Open(options.dataDir);
        if (store->HasKey(UserMgr::GradeHighesKey)) {
            run.storedBest = store->GetInt(UserMgr::GradeHighesKey);
        }
        run.guidePending = store->GetBool("NoviceGuidKey", true);
        return run;
    }
};

TEST_F(AutoplayTest, ANewPlayerStepsFallsDeclinesAndPlaysAgainWithoutErrors) {
    BotRun run = Play(1200, 0.25f, 3, "bot");
    const nlohmann::json& report = run.report;
    SCOPED_TRACE(report.dump());
    EXPECT_EQ(report["frames"], 1200);
    EXPECT_GT(report["steps"].get<int>(), 30);
    EXPECT_GE(report["falls"].get<int>(), 2);
    EXPECT_GT(run.misses, 0);
    EXPECT_EQ(run.taps["uiLoadView.StartBtn"], 1);
    EXPECT_EQ(run.taps["uiMainView.EndlessModelBtn"], 1);
    // The tutorial's shading lets the thumb through to the step buttons, and its two-cell
    // step ended it for good.
    EXPECT_EQ(run.keys, 0);
    EXPECT_FALSE(run.guidePending);
    // Too poor to revive: every fall is declined, and each result screen leads to a new run.
    EXPECT_EQ(run.taps["uiResurgenceView.YesBtn"], 0);
    EXPECT_GE(run.taps["uiResurgenceView.NoBtn"], 2);
    EXPECT_GE(run.taps["uiResultView.AgainBtn"], run.taps["uiResurgenceView.NoBtn"] - 1);
    EXPECT_EQ(report["runs"].get<int>(), 1 + run.taps["uiResultView.AgainBtn"]);
    EXPECT_EQ(report["revives"], 0);
    EXPECT_EQ(report["log_errors"], 0);
    // A run ended and its score became the best, stored at once.
    EXPECT_GT(report["best"].get<int>(), 0);
    EXPECT_EQ(run.storedBest, report["best"].get<int>());
}

TEST_F(AutoplayTest, ARichPlayerRevivesAndTheSameSeedPlaysTheSameGame) {
    BotRun first = Play(700, 0.3f, 11, "first", 100);
    BotRun second = Play(700, 0.3f, 11, "second", 100);
    SCOPED_TRACE(first.report.dump());
    const int revives = first.taps["uiResurgenceView.YesBtn"];
    EXPECT_GE(revives, 1);
    EXPECT_EQ(first.report["revives"], revives);
    // Each revive cost 30 coins; coins picked up on the way only add.
    EXPECT_GE(first.report["coins"].get<int>(), 100 - 30 * revives);
    EXPECT_EQ(first.report["log_errors"], 0);
    EXPECT_EQ(first.report, second.report);
    EXPECT_EQ(first.taps, second.taps);
    EXPECT_EQ(first.misses, second.misses);
}

TEST_F(AutoplayTest, TheRunLogAccountsForEveryRunFallCoinAndRevive) {
    // A player with coins enough for a few revives and a bot that misses often: runs with
    // falls into gaps, revives, declines and new runs.
    const int start = 100;
    BotRun run = Play(2400, 0.3f, 11, "log", start);
    const nlohmann::json& report = run.report;
    SCOPED_TRACE(report.dump());
    const nlohmann::json& log = report["run_log"];
    ASSERT_EQ(log.size(), report["runs"].get<std::size_t>());
    ASSERT_GE(log.size(), 2u);
    int falls = 0, revives = 0, coins = 0, gaps = 0;
    for (std::size_t i = 0; i < log.size(); ++i) {
        const nlohmann::json& entry = log[i];
        // A run ends only by a fall whose revive was declined: one fall more than revives.
        if (i + 1 < log.size()) {
            EXPECT_EQ(entry["falls"].size(), entry["revives"].get<std::size_t>() + 1) << i;
        }
        int score = 0;
        for (const nlohmann::json& fall : entry["falls"]) {
            EXPECT_GE(fall["score"].get<int>(), score) << "a revive keeps the score";
            score = fall["score"].get<int>();
            EXPECT_TRUE(fall["cause"] == "gap" || fall["cause"] == "brick") << fall.dump();
            gaps += fall["cause"] == "gap";
            ++falls;
        }
        revives += entry["revives"].get<int>();
        coins += entry["coins"].get<int>();
    }
    EXPECT_EQ(falls, report["falls"].get<int>());
    EXPECT_EQ(revives, report["revives"].get<int>());
    EXPECT_GE(revives, 1);
    EXPECT_EQ(start + coins - app::Autoplay::kRevivePrice * revives, report["coins"].get<int>());
    EXPECT_GT(gaps, 0) << "a wrong step over a gap lands in it";
}

TEST_F(AutoplayTest, ACoveredStepButtonIsNotTappedAndTheKeysStepInstead) {
    app::Options options = Headless(0);
    options.autoplay = true;
    options.dt = 1.0f / 30.0f;
    app::GameApp game(options);
    ASSERT_TRUE(game.Ok());
    while (RunStats::Current().steps == 0 && game.Frames() < 1500 && game.Step()) {
    }
    ASSERT_GT(RunStats::Current().steps, 0) << "the bot never took a step";
    // Something in front of every control: the raycast finds it, not the buttons.
    engine::Node* effect = UIMgr::GetUiBind()->GetLayerRoot(UILayer::Effect);
    ASSERT_NE(effect, nullptr);
    engine::Node* cover = engine::Node::Create("Cover", effect);
    cover->AddComponent<engine::RectTransform>()->SetSizeDelta({2000, 3000});
    cover->AddComponent<engine::UiImage>();
    const int taps = game.Bot()->Taps();
    const int steps = RunStats::Current().steps;
    for (int i = 0; i < 150 && game.Step(); ++i) {
    }
    EXPECT_EQ(game.Bot()->Taps(), taps);
    EXPECT_GT(game.Bot()->KeyPresses(), 0);
    EXPECT_GT(RunStats::Current().steps, steps);
}

// Headless runs draw only the frames a screenshot asks for. Drawing every frame must not change
// the run: the same report and scene dump, and the same pictures of a frame during the run and
// of the last one.
TEST_F(GameAppTest, DrawingEveryFrameOrOnlyTheScreenshotsPlaysTheSameRun) {
    const std::vector<std::string> outputs = {"report.json", "scene.txt", "during.png", "exit.png"};
    std::map<bool, std::vector<std::string>> written;
    for (const bool everyFrame : {false, true}) {
        const std::string side = everyFrame ? "every-" : "asked-";
        app::Options options = Headless(600);
        options.drawEveryFrame = everyFrame;
        // Two runs with falls and a result screen between them.
        options.autoplay = true;
        options.autoplayMiss = 0.3f;
        options.dataDir = dir_.File(side + "data");
        options.script = Script("at 400 screenshot " + dir_.File(side + "during.png") + "\n");
        options.report = dir_.File(side + "report.json");
        options.dumpScene = dir_.File(side + "scene.txt");
        options.screenshot = dir_.File(side + "exit.png");
        {
            app::GameApp game(options);
            game.Run();
            ASSERT_TRUE(game.Finish()) << side;
        }
        for (const std::string& output : outputs) {
            ASSERT_TRUE(fs::exists(dir_.File(side + output))) << side + output;
            written[everyFrame].push_back(ReadFile(dir_.File(side + output)));
        }
    }
    EXPECT_GT(ReadReport(dir_.File("asked-report.json"))["falls"].get<int>(), 0);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        EXPECT_TRUE(written[false][i] == written[true][i]) << outputs[i] << " differs";
    }
}

}  // namespace
