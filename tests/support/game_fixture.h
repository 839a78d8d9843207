// Shared set-up of the tests that boot the game: a headless engine with input and physics (or,
// with `draws`, the headless driver, whose frames are drawn and can be saved as screenshots), a
// fresh save store, the platform folders pointed at this build's packed content (brickhop.zip
// and streamingassets/ beside the test binaries), every game component registered, and the
// main scene loaded from its bundle as the launcher loads it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/game_setup.h"
#include "engine/component_registry.h"
#include "engine/driver.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/store.h"
#include "game/analytics.h"
#include "game/game_controller.h"
#include "game/run_stats.h"
#include "resources/asset_bundle_mgr.h"
#include "resources/path_utility.h"
#include "resources/resources_database.h"
#include "support/temp_dir.h"

namespace testing_support {

inline constexpr float kFrameTime = 1.0f / 60.0f;

// The build folder: the test binary lives in <build>/tests/.
inline std::filesystem::path BuildDir() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path();
}

// The main scene's resource path.
inline constexpr std::string_view kMainScene = "scenes/Main.prefab";

class GameFixture : public ::testing::Test {
protected:
    explicit GameFixture(const std::string& tempPrefix, bool draws = false) : dir_(tempPrefix) {
        if (draws) {
            driver_ = std::make_unique<engine::HeadlessDriver>(engine_);
        } else {
            engine_.AddSystem(&input_);
        }
        engine_.AddSystem(&physics_);
        engine::Store::OpenCurrent(dir_.File("data"));
        PathUtility::Configure((BuildDir() / "brickhop.zip").string(),
                               (BuildDir() / "streamingassets").string(), dir_.File("data"));
        ResourcesDatabase::ResetQueues();
        AssetBundleMgr::Reset();
        app::PrepareGame();
        Analytics::Reset();
        RunStats::Reset();
    }

    ~GameFixture() override {
        // While the engine still runs: cached templates and routines go with it.
        ResourcesDatabase::ResetQueues();
        AssetBundleMgr::Reset();
        Analytics::Reset();
        engine::Store::CloseCurrent();
        PathUtility::Configure("", "", "");
        engine_.RemoveSystem(&physics_);
        if (!driver_) {
            engine_.RemoveSystem(&input_);
        }
        driver_.reset();
    }

    // Loads the packed main scene as the launcher does (the bundle list first, then the
    // resource database's scene load, which puts a copy of the scene's template in); the
    // controller wakes as the copy arrives, and its first frame is the next one.
    GameController* LoadMainScene() {
        AssetBundleMgr::Initialize();
        ResourcesDatabase::InitInstance();
        ResourcesDatabase::Instance()->StartRoutine(
            ResourcesDatabase::LoadScene(std::string(kMainScene), nullptr));
        EXPECT_TRUE(FramesUntil([] { return GameController::Instance() != nullptr; }, 30))
            << "the main scene did not load";
        return GameController::Instance();
    }

    // Frames until no load or copy is queued (at most 600), so that load callbacks attach
    // nothing behind a test's back later.
    void SettleLoads() {
        FramesUntil(
            [] {
                return ResourcesDatabase::ToLoadCount() == 0 &&
                       ResourcesDatabase::LoadingCount() == 0 &&
                       ResourcesDatabase::InstantiateCount() == 0;
            },
            600);
    }

    void Frames(int count) { engine_.RunFrames(count, kFrameTime); }
    // Runs frames until `done` holds (true) or `limit` frames have passed (false).
    bool FramesUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            engine_.RunFrame(kFrameTime);
            if (done()) {
                return true;
            }
        }
        return false;
    }
    double Now() { return engine_.GetClock().now; }
    int Frame() { return engine_.GetClock().frame; }

    engine::Input& GetInput() { return driver_ ? driver_->GetInput() : input_.GetInput(); }

    TempDir dir_;
    engine::Engine engine_;
    std::unique_ptr<engine::HeadlessDriver> driver_;
    engine::InputSystem input_;
    engine::PhysicsWorld physics_;
};

}  // namespace testing_support
