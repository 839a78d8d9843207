// Shared set-up of the run's scene tests: a headless engine with input and physics, a fresh save
// store, the platform folders pointed at this build's packed content (brickhop.zip and
// streamingassets/ beside the test binaries), every game component registered, and the main
// scene loaded from the package as the game loads it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "game/analytics.h"
#include "game/game_components.h"
#include "game/game_controller.h"
#include "game/run_stats.h"
#include "resources/asset_bundle_mgr.h"
#include "resources/path_utility.h"
#include "resources/resources_database.h"
#include "support/temp_dir.h"

namespace run_testing {

namespace fs = std::filesystem;

inline constexpr float kFrameTime = 1.0f / 60.0f;

// The build folder: the test binary lives in <build>/tests/.
inline fs::path BuildDir() {
    return fs::canonical("/proc/self/exe").parent_path().parent_path();
}

// The main scene's resource path.
inline constexpr std::string_view kMainScene = "scenes/Main.prefab";

class RunFixture : public ::testing::Test {
protected:
    RunFixture() {
        engine_.AddSystem(&input_);
        engine_.AddSystem(&physics_);
        engine::Store::OpenCurrent(dir_.File("data"));
        PathUtility::Configure((BuildDir() / "brickhop.zip").string(),
                               (BuildDir() / "streamingassets").string(), dir_.File("data"));
        ResourcesDatabase::ResetQueues();
        AssetBundleMgr::Reset();
        RegisterGameComponents(engine::ComponentRegistry::Global());
        Analytics::Reset();
        RunStats::Reset();
    }

    ~RunFixture() override {
        // While the engine still runs: cached templates and routines go with it.
        ResourcesDatabase::ResetQueues();
        AssetBundleMgr::Reset();
        Analytics::Reset();
        engine::Store::CloseCurrent();
        PathUtility::Configure("", "", "");
    }

    // Loads the packed main scene as the game does (the resource database's scene load, which
    // puts a copy of the scene's template in); the controller wakes as the copy arrives, and its
    // first frame is the next one.
    GameController* LoadMainScene() {
        // The scene itself comes from a bundle, so the launcher opens the bundle list first (the
        // controller's own call is then a no-op).
        AssetBundleMgr::Initialize();
        ResourcesDatabase::InitInstance();
        ResourcesDatabase::Instance()->StartRoutine(
            ResourcesDatabase::LoadScene(std::string(kMainScene), nullptr));
        EXPECT_TRUE(FramesUntil([] { return GameController::Instance() != nullptr; }, 30))
            << "the main scene did not load";
        return GameController::Instance();
    }

    void Frames(int count) { engine_.RunFrames(count, kFrameTime); }
    // Runs the first frame's start-up, then frames until every resource it asked for has come
    // (or failed), so that load callbacks attach nothing behind a test's back later.
    void StartUp() {
        Frames(1);
        FramesUntil(
            [] {
                return ResourcesDatabase::ToLoadCount() == 0 &&
                       ResourcesDatabase::LoadingCount() == 0 &&
                       ResourcesDatabase::InstantiateCount() == 0;
            },
            600);
    }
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

    engine::Input& Keys() { return input_.GetInput(); }
    // A key down in the next frame and up in the one after.
    void Press(engine::Key key) {
        Keys().InjectKey(key, true);
        Frames(1);
        Keys().InjectKey(key, false);
    }

    testing_support::TempDir dir_{"brickhop-run"};
    engine::Engine engine_;
    engine::InputSystem input_;
    engine::PhysicsWorld physics_;
};

}  // namespace run_testing
