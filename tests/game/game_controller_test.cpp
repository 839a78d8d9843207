// The game controller in the main scene: what it does at creation and on its first frame (the
// managers in their fixed order, then the music and the analytics), the save on focus loss, and
// the two switches of the path and the backgrounds with the background loops.
#include "game/game_controller.h"
#include "game/analytics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ease.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/time.h"
#include "game/collection/role_mgr.h"
#include "game/maps_mgr.h"
#include "game/user_mgr.h"
#include "run_fixture.h"
#include "ui/ui_mgr.h"

namespace {

using run_testing::RunFixture;

// The start-up steps in the order the log records them.
std::vector<std::string> StartupSteps(const engine::LogCapture& log) {
    const std::string prefix = "StartGame: ";
    std::vector<std::string> steps;
    for (const engine::LogEntry& entry : log.Entries()) {
        if (entry.level == engine::LogLevel::Info && entry.message.rfind(prefix, 0) == 0) {
            steps.push_back(entry.message.substr(prefix.size()));
        }
    }
    return steps;
}

// Index of the first entry whose message starts with `start`, or -1.
int IndexOf(const engine::LogCapture& log, const std::string& start) {
    const auto& entries = log.Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].message.rfind(start, 0) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

class GameControllerTest : public RunFixture {};

TEST_F(GameControllerTest, CreationSetsTheFrameRateAndTheScreenScale) {
    engine::LogCapture log;
    GameController* controller = LoadMainScene();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(engine::time::TargetFrameRate(), 60);
    // The headless screen is the 720x1280 design screen at 96 dpi.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "@@@@@currentResolution: 720x1280 dpi:96"));
    EXPECT_NEAR(controller->ScaleRate(), 0.4f, 1e-6f);
    EXPECT_NE(ResourcesDatabase::Instance(), nullptr);
    EXPECT_TRUE(AssetBundleMgr::IsInitialized());
    // The preview camera draws into the preview texture the role views show.
    ASSERT_TRUE(controller->renderTexture);
    ASSERT_TRUE(controller->PlayerShowCamer);
    EXPECT_EQ(controller->PlayerShowCamer->TargetTexture(), controller->renderTexture);
    // Nothing of the first frame has happened yet.
    EXPECT_FALSE(controller->BInited);
    EXPECT_EQ(controller->UserMgr, nullptr);
}

TEST_F(GameControllerTest, FirstFrameCreatesTheManagersInOrderThenMusicAndAnalytics) {
    GameController* controller = LoadMainScene();
    ASSERT_NE(controller, nullptr);
    engine::LogCapture log;
    Frames(1);

    const std::vector<std::string> expected = {
        "UIMgr.Init",        "UserMgr.Init", "uiLoadView.Show",   "TipsMgr.Init",
        "MapsMgr.Init",      "SetMgr.Init",  "PassMgr.Init",      "CoinMgr.Init",
        "ShopMgr.Init",      "RoleMgr.Init", "BoxRewardMgr.Init", "NoviceGuideMgr.Init",
        "AudiosMgr.PlayBGM", "Analytics",
    };
    EXPECT_EQ(StartupSteps(log), expected);
    EXPECT_TRUE(controller->BInited);
    EXPECT_NE(controller->UserMgr, nullptr);
    EXPECT_NE(controller->MapsMgr, nullptr);
    EXPECT_NE(controller->SetMgr, nullptr);
    EXPECT_NE(controller->PassMgr, nullptr);
    EXPECT_NE(controller->CoinMgr, nullptr);
    EXPECT_NE(controller->ShopMgr, nullptr);
    EXPECT_NE(controller->RoleMgr, nullptr);
    EXPECT_NE(controller->BoxRewardMgr, nullptr);
    EXPECT_NE(controller->NoviceGuideMgr, nullptr);
    EXPECT_EQ(controller->UiMgrBind.Get(), UIMgr::GetUiBind());

    // The loading screen is asked for right after the user manager, through the UI manager.
    EXPECT_TRUE(UIMgr::IsLoading(UIMgr::FormatUiPath("UILoadView.prefab")));
    // The analytics service starts after the managers, then signs the profile in.
    const int lastManager = IndexOf(log, "StartGame: NoviceGuideMgr.Init");
    const int start = IndexOf(log, "Analytics: start appKey=");
    const int signIn = IndexOf(log, "Analytics: sign in user=your name");
    EXPECT_LT(lastManager, start);
    EXPECT_LT(start, signIn);
    EXPECT_TRUE(log.Contains(
        engine::LogLevel::Info,
        "Analytics: start appKey=" + std::string(Analytics::DefaultAppKey()) + " channel=TapTap"));

    // The path and the character are hidden until a run starts.
    EXPECT_FALSE(controller->Maps->ActiveSelf());
    EXPECT_FALSE(controller->Player->ActiveSelf());
    // The first start owns role 1 and stored it as the current role.
    ASSERT_TRUE(controller->RoleMgr->CurRoleConfig());
    EXPECT_EQ(controller->RoleMgr->CurRoleConfig()->Id, 1);
}

TEST_F(GameControllerTest, FocusLossSavesOnlyOnceStartedAndOnlyWhenLost) {
    GameController* controller = LoadMainScene();
    ASSERT_NE(controller, nullptr);
    engine::Store& store = engine::Store::Current();
    {
        // Before the first frame's start-up nothing is saved.
        engine::LogCapture log;
        engine_.SetFocus(false);
        EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "保存数据"));
    }
    Frames(1);
    ASSERT_TRUE(controller->BInited);
    // The first start stores its role at once; the gift bags wait for the save.
    EXPECT_FALSE(store.HasKey("ROleGiftsKeys"));
    {
        engine::LogCapture log;
        engine_.SetFocus(true);
        EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "保存数据"));
        EXPECT_FALSE(store.HasKey("ROleGiftsKeys"));
    }
    engine::LogCapture log;
    engine_.SetFocus(false);
    EXPECT_EQ(log.CountOf(engine::LogLevel::Info), 1u) << "one line: the save";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "保存数据"));
    // Roles, then the shop's advertisement counters, then the reward box.
    EXPECT_TRUE(store.HasKey("RoleKeys"));
    EXPECT_TRUE(store.HasKey("ROleGiftsKeys"));
    EXPECT_TRUE(store.HasKey("_curRoleKey"));
    EXPECT_TRUE(store.HasKey("AdRoleKey"));
}

TEST_F(GameControllerTest, GameSateShowsAndHidesPathAndCharacterTogether) {
    GameController* controller = LoadMainScene();
    ASSERT_NE(controller, nullptr);
    Frames(1);
    controller->GameSate(true);
    EXPECT_TRUE(controller->Maps->ActiveSelf());
    EXPECT_TRUE(controller->Player->ActiveSelf());
    controller->GameSate(false);
    EXPECT_FALSE(controller->Maps->ActiveSelf());
    EXPECT_FALSE(controller->Player->ActiveSelf());
}

TEST_F(GameControllerTest, RunBackgroundLoopsDriftAndRestartEverySixHundredSeconds) {
    GameController* controller = LoadMainScene();
    ASSERT_NE(controller, nullptr);
    Frames(1);
    engine::Node* images = controller->GameBg->GetChild(0);
    engine::Node* a = images->GetChild(0);
    engine::Node* b = images->GetChild(1);
    a->SetLocalPosition({500, 7, 3});

    controller->SetGameBg(false);
    Frames(1);  // the loops start moving in the frame after (the game starts them in a frame)
    EXPECT_FALSE(controller->Bg->ActiveSelf());
    EXPECT_TRUE(controller->GameBg->ActiveSelf());
    // Placed side by side, y kept, z zeroed.
    EXPECT_EQ(a->LocalPosition(), (engine::Vec3{0, 7, 0}));
    EXPECT_EQ(b->LocalPosition().x, 1976);

    // Long frames: the tweens follow game time (the physics clamps its own share).
    auto advance = [&](double seconds) {
        while (seconds > 1e-9) {
            const float dt = static_cast<float>(std::min(seconds, 10.0));
            engine_.RunFrame(dt);
            seconds -= dt;
        }
    };
    // Each move eases with the default ease over its own time.
    auto eased = [](double from, double to, double elapsed, double duration) {
        const float t = static_cast<float>(elapsed / duration);
        return from + (to - from) * engine::Evaluate(engine::Ease::OutQuad, t);
    };
    advance(150);
    EXPECT_NEAR(a->LocalPosition().x, eased(0, -1976, 150, 300), 1.0);
    EXPECT_NEAR(b->LocalPosition().x, eased(1976, 0, 150, 300), 1.0);
    advance(150.05);  // just past 300 s: A jumped to the far side, B has arrived
    EXPECT_NEAR(a->LocalPosition().x, 1976, 0.5);
    EXPECT_NEAR(b->LocalPosition().x, 0, 1.0);
    advance(150);
    EXPECT_NEAR(a->LocalPosition().x, eased(1976, 0, 450.05 - 300.1, 299.9), 1.0);
    EXPECT_NEAR(b->LocalPosition().x, eased(0, -1976, 150.05, 300), 1.0);

    // Back on the menu the in-run background hides, and its loops go on.
    controller->SetGameBg(true);
    EXPECT_TRUE(controller->Bg->ActiveSelf());
    EXPECT_FALSE(controller->GameBg->ActiveSelf());
    advance(180);  // past 600 s both loops have started again from their start placements
    EXPECT_NEAR(a->LocalPosition().x, eased(0, -1976, 30.05, 300), 1.0);
    EXPECT_NEAR(b->LocalPosition().x, eased(1976, 0, 30.05, 300), 1.0);
}

TEST_F(GameControllerTest, ShowingTheRunAgainRestartsTheLoopsInsteadOfStackingThem) {
    GameController* controller = LoadMainScene();
    ASSERT_NE(controller, nullptr);
    Frames(1);
    engine::Node* a = controller->GameBg->GetChild(0)->GetChild(0);
    controller->SetGameBg(false);
    Frames(1);
    engine_.RunFrame(10);
    controller->SetGameBg(false);
    Frames(1);
    engine_.RunFrame(10);
    // One loop, started 10 s ago, drives the image.
    const float eased = engine::Evaluate(engine::Ease::OutQuad, 10.0f / 300.0f);
    EXPECT_NEAR(a->LocalPosition().x, -1976.0f * eased, 0.5f);
}

}  // namespace
