// Shared set-up of the screen tests: the whole game booted headless from this build's packed
// content, as the game boots it: a fresh save store, the main scene read through the bundles,
// its controller's first-frame start-up, every load it asked for arrived. Taps go through the
// real raycast (engine::ui::Tap), as a finger's would.
//
// The view templates are packed into the UI bundle from content/ui/prefabs/, or, for a
// template not there yet, from this folder's prefabs/ (the packer learns the views' bind
// components only once the game's registration includes them): the fixture then writes its
// own copy of the bundles with the templates added.
//
// With `draws` the game runs under the headless driver, so frames are drawn and can be saved
// as screenshots; otherwise it runs with input only, which is quicker.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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
#include "engine/template.h"
#include "engine/ui.h"
#include "game/analytics.h"
#include "game/game_components.h"
#include "game/game_controller.h"
#include "game/handle.h"
#include "game/path_components.h"
#include "game/run_components.h"
#include "game/run_stats.h"
#include "resources/asset_bundle_mgr.h"
#include "resources/bundle_resolver.h"
#include "resources/path_utility.h"
#include "resources/resources_database.h"
#include "resources/zip_fixture.h"
#include "support/temp_dir.h"
#include "ui/ui_mgr.h"
#include "ui/views/novice_guide_mgr.h"
#include "ui/views/view_components.h"

namespace views_testing {

namespace fs = std::filesystem;

inline constexpr float kFrameTime = 1.0f / 60.0f;

inline fs::path BuildDir() {
    return fs::canonical("/proc/self/exe").parent_path().parent_path();
}
inline fs::path SourceDir() {
    return fs::path(BRICKHOP_FIXTURES_DIR) / ".." / "..";
}
inline std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    EXPECT_TRUE(in) << "cannot open " << file;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Where the main scene's template is read from (the run tests' copy until it is packed).
inline fs::path MainSceneTemplate() {
    const fs::path packed = SourceDir() / "content" / "scenes" / "Main.prefab";
    return fs::exists(packed) ? packed : SourceDir() / "tests" / "game" / "scenes" / "Main.prefab";
}

// The view templates this folder keeps until content/ui/prefabs/ holds them.
inline std::vector<fs::path> StagedTemplates() {
    std::vector<fs::path> staged;
    const fs::path folder = SourceDir() / "tests" / "views" / "prefabs";
    if (!fs::exists(folder)) {
        return staged;
    }
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".prefab" &&
            !fs::exists(SourceDir() / "content" / "ui" / "prefabs" / entry.path().filename())) {
            staged.push_back(entry.path());
        }
    }
    return staged;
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
        PathUtility::Configure((BuildDir() / "brickhop.zip").string(), BundleFolder(),
                               dir_.File("data"));
        ResourcesDatabase::ResetQueues();
        AssetBundleMgr::Reset();
        engine::ComponentRegistry& registry = engine::ComponentRegistry::Global();
        RegisterGameComponents(registry);
        // Registering again changes nothing, so this holds whether or not the game's list has
        // taken these modules in yet.
        RegisterPathComponents(registry);
        RegisterRunComponents(registry);
        RegisterViewComponents(registry);
        Analytics::Reset();
        RunStats::Reset();
    }

    ~ViewsFixture() override {
        // The tutorial's manager this fixture gave the controller goes while both still exist.
        if (GameController* game = controller_.Get(); ownGuide_ && game) {
            delete game->NoviceGuideMgr.release();
        }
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

    // The packed bundles, or this fixture's copy of them with the staged templates added.
    std::string BundleFolder() {
        const fs::path packed = BuildDir() / "streamingassets";
        const std::vector<fs::path> staged = StagedTemplates();
        if (staged.empty()) {
            return packed.string();
        }
        const fs::path copy = dir_.Path() / "streamingassets";
        fs::create_directories(copy);
        for (const auto& entry : fs::directory_iterator(packed)) {
            fs::copy_file(entry.path(), copy / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        }
        std::vector<testing_support::ZipEntry> entries;
        std::string manifest = "{\"assets\": [";
        auto add = [&](const fs::path& file) {
            const std::string path = "ui/prefabs/" + file.filename().string();
            const std::string name = PathUtility::GetAssetName(path);
            entries.push_back({name, ReadText(file)});
            manifest += std::string(manifest.back() == '[' ? "" : ", ") + "{\"name\": \"" +
                        name + "\", \"path\": \"" + path + "\", \"kind\": \"template\"}";
        };
        for (const auto& entry : fs::directory_iterator(SourceDir() / "content/ui/prefabs")) {
            if (entry.path().extension() == ".prefab") {
                add(entry.path());
            }
        }
        for (const fs::path& file : staged) {
            add(file);
        }
        entries.push_back({"manifest.json", manifest + "]}"});
        testing_support::WriteZip((copy / "ui_prefabs_.assetbundle").string(), entries);
        return copy.string();
    }

    // Reads the main scene and runs the controller's start-up until every load it asked for
    // has arrived; the start screen is then up.
    GameController* Boot() {
        AssetBundleMgr::Initialize();
        BundleResolver resolver;
        std::unique_ptr<engine::Node> tree =
            engine::ReadTemplate(ReadText(MainSceneTemplate()), "scenes/Main.prefab", resolver);
        EXPECT_TRUE(tree) << "the main scene's template does not read";
        if (!tree) {
            return nullptr;
        }
        engine::Scene::Current().Adopt(std::move(tree));
        controller_ = GameController::Instance();
        Frames(1);
        SettleLoads();
        GameController* game = controller_.Get();
        if (game && game->Player && !game->Player->GetComponent<Handle>()) {
            // The brick template's arrival brings step control; without a packed one, the
            // character gets it here as that callback would give it.
            game->Player->AddComponent<Handle>();
        }
        if (game && !game->NoviceGuideMgr) {
            // Until the controller makes the tutorial's manager itself.
            game->NoviceGuideMgr.reset(new NoviceGuideMgr());
            ownGuide_ = true;
        }
        return game;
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
            "ui/prefabs/", "uiLoadView", "uiMainView",  "uiGameView", "uiNoviceGuideView",
            "uiResurgenceView", "uiResultView", "UI未注册", "单例", "ShowUiView", "ShowUIView"};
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
    bool ownGuide_ = false;
};

}  // namespace views_testing
