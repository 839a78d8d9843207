// The game booted headless in-process, as the tests and the benchmarks boot it: an engine with
// input and physics (or, with `draws`, the headless driver, whose frames are drawn and can be
// saved as screenshots), a service home of its own, a fresh save store in a temporary folder,
// the platform folders pointed at this build's packed content (brickhop.zip and
// streamingassets/ beside the binaries' folder), the game prepared as the app prepares it, and
// the main scene loaded from its bundle as the launcher loads it.
//
// No test framework here: what a test would expect comes back as a result (BootError(), a null
// controller, false), so benchmarks boot through the same steps; tests/support/game_fixture.h
// turns the results into test failures.
//
// Limits: one at a time (the store, the platform folders and the engine's registry are
// process-wide); main thread only.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "app/game_setup.h"
#include "engine/driver.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/services.h"
#include "engine/store.h"
#include "game/game_controller.h"
#include "resources/asset_bundle_mgr.h"
#include "resources/path_utility.h"
#include "resources/resources_database.h"
#include "support/temp_dir.h"

namespace testing_support {

inline constexpr float kFrameTime = 1.0f / 60.0f;

// The build folder: test and benchmark binaries live one folder below it (<build>/tests/,
// <build>/bench/).
inline std::filesystem::path BuildDir() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path();
}

// The main scene's resource path.
inline constexpr std::string_view kMainScene = "scenes/Main.prefab";

class GameBoot {
public:
    explicit GameBoot(const std::string& tempPrefix, bool draws = false) : dir_(tempPrefix) {
        if (draws) {
            driver_ = std::make_unique<engine::HeadlessDriver>(engine_);
            if (!driver_->Ok()) {
                bootError_ = "the headless driver did not start";
            }
        } else {
            engine_.AddSystem(&input_);
        }
        engine_.AddSystem(&physics_);
        engine::Store::OpenCurrent(dir_.File("data"));
        const std::filesystem::path build = BuildDir();
        PathUtility::Configure((build / PathUtility::PackageFileName).string(),
                               (build / PathUtility::BundleFolderName).string(), dir_.File("data"));
        if (bootError_.empty() && !std::filesystem::exists(PathUtility::AssetsPath())) {
            bootError_ =
                "no packed content in " + build.string() + ": build brickhop_content first";
        }
        // The home is this boot's own: the links to the screens go into it.
        app::PrepareGame();
    }

    ~GameBoot() {
        // While the engine still runs: queued loads, cached templates and routines go with it.
        // What the scene's teardown looks up again is made afresh and ends with the home.
        services_.Reset();
        engine::Store::CloseCurrent();
        PathUtility::Configure("", "", "");
        engine_.RemoveSystem(&physics_);
        if (!driver_) {
            engine_.RemoveSystem(&input_);
        }
    }

    GameBoot(const GameBoot&) = delete;
    GameBoot& operator=(const GameBoot&) = delete;

    // Why the boot cannot run the game (no driver, no packed content);
    // empty when it can.
    const std::string& BootError() const { return bootError_; }

    // Loads the packed main scene as the launcher does (the bundle list first, then the
    // resource database's scene load, which puts a copy of the scene's template in); the
    // controller wakes as the copy arrives, and its first frame is the next one. Null when the
    // scene did not come within 30 frames.
    GameController* LoadMainScene() {
        AssetBundleMgr::Initialize();
        ResourcesDatabase::InitInstance();
        ResourcesDatabase::Instance()->StartRoutine(
            ResourcesDatabase::LoadScene(std::string(kMainScene), nullptr));
        if (!FramesUntil([] { return GameController::Instance() != nullptr; }, 30)) {
            return nullptr;
        }
        return GameController::Instance();
    }

    // Frames until no load or copy is queued (at most 600), so that load callbacks attach
    // nothing behind the caller's back later. False when they did not settle.
    bool SettleLoads() {
        return FramesUntil(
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
    // The game's shared state for this boot (made before the engine, ended after it).
    engine::Services services_;
    engine::Engine engine_;
    std::unique_ptr<engine::HeadlessDriver> driver_;
    engine::InputSystem input_;
    engine::PhysicsWorld physics_;

private:
    std::string bootError_;
};

}  // namespace testing_support
