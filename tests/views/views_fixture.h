// Shared set-up of the screen tests: the whole game booted headless from this build's packed
// content, as the game boots it: a fresh save store, the main scene loaded from its bundle, the
// controller's first-frame start-up, every load it asked for arrived. Taps go through the
// real raycast (engine::ui::Tap), as a finger's would.
//
// With `draws` the game runs under the headless driver, so frames are drawn and can be saved
// as screenshots; otherwise it runs with input only, which is quicker.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component_registry.h"
#include "engine/driver.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "game/analytics.h"
#include "game/game_components.h"
#include "game/game_controller.h"
#include "game/run_stats.h"
#include "resources/asset_bundle_mgr.h"
#include "resources/path_utility.h"
#include "resources/resources_database.h"
#include "support/temp_dir.h"
#include "ui/ui_mgr.h"

namespace views_testing {

namespace fs = std::filesystem;

inline constexpr float kFrameTime = 1.0f / 60.0f;

inline fs::path BuildDir() {
    return fs::canonical("/proc/self/exe").parent_path().parent_path();
}

class ViewsFixture : public ::testing::Test {
protected:
    explicit ViewsFixture(bool draws = false) {
        if (draws) {
            driver_ = std::make_unique<engine::HeadlessDriver>(engine_);
        } else {
            engine_.AddSystem(&input_);
        }
        engine_.AddSystem(&physics_);
        engine_.AddSystem(&ui_);
        engine::Store::OpenCurrent(dir_.File("data"));
        PathUtility::Configure((BuildDir() / "brickhop.zip").string(),
                               (BuildDir() / "streamingassets").string(), dir_.File("data"));
        ResourcesDatabase::ResetQueues();
        AssetBundleMgr::Reset();
        RegisterGameComponents(engine::ComponentRegistry::Global());
        Analytics::Reset();
        RunStats::Reset();
    }

    ~ViewsFixture() override {
        ResourcesDatabase::ResetQueues();
        AssetBundleMgr::Reset();
        Analytics::Reset();
        engine::Store::CloseCurrent();
        PathUtility::Configure("", "", "");
        engine_.RemoveSystem(&ui_);
        engine_.RemoveSystem(&physics_);
        if (!driver_) {
            engine_.RemoveSystem(&input_);
        }
        driver_.reset();
    }

    // Loads the main scene as the launcher does (through its bundle) and runs the controller's
    // start-up until every load it asked for has arrived; the start screen is then up.
    GameController* Boot() {
        AssetBundleMgr::Initialize();
        ResourcesDatabase::InitInstance();
        ResourcesDatabase::Instance()->StartRoutine(
            ResourcesDatabase::LoadScene("scenes/Main.prefab", nullptr));
        EXPECT_TRUE(FramesUntil([] { return GameController::Instance() != nullptr; }, 30))
            << "the main scene did not load";
        controller_ = GameController::Instance();
        Frames(1);
        SettleLoads();
        return controller_.Get();
    }

    // Frames until no load or copy is queued (at most 600).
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

    // The loaded single instance of view T once it is visible (frames until then, at most
    // 300), or null.
    template <class T>
    T* WaitForView() {
        FramesUntil(
            [] {
                T* view = UIMgr::TryGetInstance<T>();
                return view && view->IsActive();
            },
            300);
        return UIMgr::TryGetInstance<T>();
    }

    // A finger's tap on a control, through the raycast; the frame after it has handled it.
    template <class C>
    void Tap(const engine::Ref<C>& control) {
        ASSERT_TRUE(control) << "the control is not set";
        auto* rect = control->GetNode().template GetComponent<engine::RectTransform>();
        ASSERT_NE(rect, nullptr);
        ASSERT_TRUE(engine::ui::Tap(*rect));
        Frames(1);
    }

    // Boots, presses start and waits for the main menu (null when it does not come).
    template <class Menu, class Load>
    Menu* BootToMenu() {
        if (!Boot()) {
            return nullptr;
        }
        Load* load = WaitForView<Load>();
        if (!load || !load->Bind()) {
            ADD_FAILURE() << "no start screen";
            return nullptr;
        }
        Tap(load->Bind()->StartBtn);
        return WaitForView<Menu>();
    }

    // The errors the screens themselves logged; other modules' missing content is theirs.
    static std::vector<std::string> ViewErrors(const engine::LogCapture& log) {
        static const char* const kViewWords[] = {
            "ui/prefabs/",      "uiLoadView",   "uiMainView", "uiGameView", "uiNoviceGuideView",
            "uiResurgenceView", "uiResultView", "UI未注册",   "单例",       "ShowUiView",
            "ShowUIView"};
        std::vector<std::string> errors;
        for (const engine::LogEntry& entry : log.Entries()) {
            if (entry.level != engine::LogLevel::Error) {
                continue;
            }
            for (const char* word : kViewWords) {
                if (entry.message.find(word) != std::string::npos) {
                    errors.push_back(entry.message);
                    break;
                }
            }
        }
        return errors;
    }

    engine::Input& GetInput() { return driver_ ? driver_->GetInput() : input_.GetInput(); }

    testing_support::TempDir dir_{"brickhop-views"};
    engine::Engine engine_;
    std::unique_ptr<engine::HeadlessDriver> driver_;
    engine::InputSystem input_;
    engine::PhysicsWorld physics_;
    engine::UISystem ui_;
    engine::Ref<GameController> controller_;
};

}  // namespace views_testing
