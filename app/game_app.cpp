#include "app/game_app.h"

#include <filesystem>
#include <random>

#include "app/autoplay.h"
#include "app/game_setup.h"
#include "app/scene_dump.h"
#include "app/script_runner.h"
#include "app/startup_content_check.h"
#include "engine/audio.h"
#include "engine/component_registry.h"
#include "engine/driver.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/memory.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/render.h"
#include "engine/routine.h"
#include "engine/services.h"
#include "engine/store.h"
#include "engine/ui_events.h"
#include "game/collection/audios_mgr.h"
#include "game/game_controller.h"
#include "game/run_pause.h"
#include "game/run_stats.h"
#include "game/user_mgr.h"
#include "resources/asset_bundle_mgr.h"
#include "resources/path_utility.h"
#include "resources/resources_database.h"
#include "ui/ui_instance.h"
#include "ui/ui_layer.h"
#include "ui/ui_mgr.h"
#include "ui/ui_mgr_bind.h"
#include "ui/ui_view_registry.h"
#include "ui/views/all_components.h"
#include "ui/views/ui_load_view.h"

namespace app {

struct GameApp::BootState {
    bool failed = false;
    // The main menu's template has been checked (app/startup_content_check.h).
    bool mainMenuChecked = false;
};

namespace {

namespace fs = std::filesystem;

// A path from the command line, made absolute so that later changes of the working directory
// cannot move it; empty stays empty (the default).
std::string Absolute(const std::string& path) {
    if (path.empty()) {
        return path;
    }
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

// Loads the main scene and notes how it went. The scene's GameController wakes as its copy
// enters the scene; a load that ended without one left the game with nothing to run.
engine::Routine LoadMainScene(std::shared_ptr<GameApp::BootState> state) {
    engine::Routine load = ResourcesDatabase::LoadScene(GameApp::kMainScene, nullptr);
    co_await load;
    if (!GameController::Instance()) {
        state->failed = true;
        engine::log::Error(engine::Format(
            "The main scene {0} did not load (see the errors above); the game cannot start",
            GameApp::kMainScene));
        if (engine::Driver* driver = engine::Driver::Active()) {
            driver->RequestQuit();
        }
    }
}

}  // namespace

GameApp::GameApp(const Options& options)
    : options_(options),
      boot_(std::make_shared<BootState>()),
      services_(std::make_unique<engine::Services>()) {
    errorsAtBoot_ = engine::log::Count(engine::LogLevel::Error);
    warningsAtBoot_ = engine::log::Count(engine::LogLevel::Warning);
    ok_ = Boot();
}

bool GameApp::Boot() {
    if (!options_.log.empty()) {
        if (!engine::log::SetFile(options_.log)) {
            engine::log::Error("Cannot open the log file " + options_.log);
            return false;
        }
        logFileSet_ = true;
    }
    // The script before anything else: a script that cannot run ends the boot with the store
    // untouched.
    if (!ReadScript()) {
        return false;
    }
    RunStats::Reset();
    if (!ConfigureFolders()) {
        return false;
    }
    if (!dataLock_.Acquire(PathUtility::SerializablePath())) {
        return false;
    }
    engine::Store::OpenCurrent(PathUtility::SerializablePath());
    const unsigned seed = options_.seed ? *options_.seed : std::random_device{}();
    engine::random::Seed(seed);
    engine::log::Info(engine::Format("Random seed {0}", seed));
    engine::log::Info("Allocator " + engine::memory::AllocatorName());
    if (!StartEngine()) {
        return false;
    }
    if (const std::string fault = CheckStartupContent(); !fault.empty()) {
        ReportStartupFailure(fault, !options_.headless);
        return false;
    }
    saveTip_.Install();
    if (options_.autoplay) {
        bot_ = std::make_unique<Autoplay>(options_.autoplayMiss);
    }
    StartScene();
    return true;
}

bool GameApp::ConfigureFolders() {
    PathUtility::Configure(Absolute(options_.packagePath), Absolute(options_.bundleDir),
                           Absolute(options_.dataDir));
    std::error_code ec;
    if (!fs::is_regular_file(PathUtility::AssetsPath(), ec)) {
        ReportStartupFailure(
            engine::Format(
                "The application package {0} is missing: build the game first, or give --package",
                PathUtility::AssetsPath()),
            !options_.headless);
        return false;
    }
    if (!fs::is_directory(PathUtility::AssetBundlePath(), ec)) {
        ReportStartupFailure(engine::Format("The folder of packed files {0} is missing: build the "
                                            "game first, or give --bundles",
                                            PathUtility::AssetBundlePath()),
                             !options_.headless);
        return false;
    }
    return true;
}

bool GameApp::StartEngine() {
    engine_ = std::make_unique<engine::Engine>();
    if (options_.headless) {
        engine::HeadlessDriver::Options headless;
        headless.frameTime = options_.dt;
        driver_ = std::make_unique<engine::HeadlessDriver>(*engine_, headless);
    } else {
        driver_ = std::make_unique<engine::WindowedDriver>(*engine_);
    }
    if (!driver_->Ok()) {
        engine::log::Error("The game cannot start: no window and renderer (see above)");
        return false;
    }
    if (options_.headless && !options_.drawEveryFrame) {
        // Nobody sees a headless frame unless a screenshot is taken of it, and drawing is most
        // of a headless frame's time; the run is the same either way (engine/render.h).
        driver_->GetRender().SetPolicy(engine::DrawPolicy::WhenAsked);
    }
    engine::AudioOptions audio;
    audio.silent = options_.headless;
    engine::Audio::Open(audio);
    // A minimised window holds every sound, as a phone does for an app in the background, and
    // pauses a run: it waits under its pause overlay when the window comes back.
    suspendListener_ = driver_->AddSuspendListener([](bool suspended) {
        if (suspended) {
            RunPause::Pause();
            engine::Audio::PauseAll();
        } else {
            engine::Audio::ResumeAll();
        }
    });
    physics_ = std::make_unique<engine::PhysicsWorld>();
    engine_->AddSystem(physics_.get());
    ui_ = std::make_unique<engine::UISystem>();
    engine_->AddSystem(ui_.get());
    PrepareGame();
    return true;
}

bool GameApp::ReadScript() {
    if (options_.script.empty()) {
        return true;
    }
    // Its names are checked against the game's views and binds, so those are registered now.
    RegisterAllComponents(engine::ComponentRegistry::Global());
    std::vector<ScriptEvent> events;
    if (std::string fault = LoadInputScript(options_.script, options_.frames, events);
        !fault.empty()) {
        engine::log::Error(fault);
        scriptFault_ = true;
        return false;
    }
    ScriptHooks hooks;
    hooks.viewNode = &GameApp::ViewNode;
    hooks.layerRoots = &GameApp::LayerRoots;
    hooks.showView = &GameApp::ShowView;
    hooks.focus = [this](bool focused) { engine_->SetFocus(focused); };
    hooks.screenshot = [this](const std::string& file) {
        driver_->GetRender().RequestScreenshot(file);
    };
    // The quit line's frame still runs; the loop ends after it.
    hooks.quit = [this] { quitAfterFrame_ = true; };
    script_ = std::make_unique<ScriptRunner>(std::move(events), std::move(hooks), options_.script);
    return true;
}

void GameApp::StartScene() {
    AssetBundleMgr::Initialize();
    ResourcesDatabase::InitInstance();
    ResourcesDatabase::Instance()->StartRoutine(LoadMainScene(boot_));
}

GameApp::~GameApp() {
    if (engine_) {
        // While the engine still runs: queued loads, cached templates and routines go with it.
        // What the scene's teardown below looks up again is made afresh and dies with the home.
        services_->Reset();
    }
    script_.reset();
    bot_.reset();
    if (ui_) {
        engine_->RemoveSystem(ui_.get());
        ui_.reset();
    }
    physics_.reset();
    if (driver_ && suspendListener_) {
        driver_->RemoveSuspendListener(suspendListener_);
    }
    driver_.reset();
    const bool audioOpen = engine_ && engine::Audio::Mode() != engine::AudioMode::Closed;
    engine_.reset();
    if (audioOpen) {
        engine::Audio::Close();
    }
    services_.reset();
    engine::Store::CloseCurrent();
    if (logFileSet_) {
        engine::log::SetFile("");
    }
}

bool GameApp::SceneFailed() const {
    return boot_->failed;
}

engine::Input& GameApp::GetInput() {
    return driver_->GetInput();
}

bool GameApp::Step() {
    if (!ok_ || driver_->QuitRequested()) {
        return false;
    }
    if (options_.frames > 0 && frames_ >= options_.frames) {
        return false;
    }
    if (!CheckMainMenu()) {
        return false;
    }
    if (!driver_->Suspended()) {
        const int next = frames_ + 1;
        if (script_) {
            script_->BeforeFrame(next, GetInput());
            if (script_->Failed()) {
                scriptFault_ = true;
                return false;
            }
        }
        if (bot_) {
            // The bot's thumb waits in real time, also over a paused run (the same as game time
            // while nothing pauses).
            bot_->BeforeFrame(next, engine_->GetClock().unscaledNow, GetInput());
        }
    }
    if (driver_->Step()) {
        ++frames_;
        if (quitAfterFrame_) {
            driver_->RequestQuit();
        }
    }
    return true;
}

bool GameApp::CheckMainMenu() {
    // Only the loading screen's button opens the main menu: its template is checked once that
    // screen is up, before the first frame that can take the tap, so the first screen comes
    // without waiting for it.
    if (boot_->mainMenuChecked || !UIMgr::TryGetInstance(uiLoadView::kEntry.className)) {
        return true;
    }
    boot_->mainMenuChecked = true;
    if (const std::string fault = CheckMainMenuContent(); !fault.empty()) {
        ReportStartupFailure(fault, !options_.headless);
        boot_->failed = true;
        return false;
    }
    return true;
}

void GameApp::Run() {
    while (Step()) {
    }
}

bool GameApp::Finish() {
    bool ok = true;
    if (ok_ && frames_ > 0) {
        if (!options_.screenshot.empty()) {
            // Nothing has moved since the last frame: drawing again gives that frame's picture.
            driver_->GetRender().RequestDraw();
            driver_->GetRender().Draw();
            ok = driver_->GetRender().SaveScreenshot(options_.screenshot) && ok;
        }
        if (!options_.dumpScene.empty()) {
            ok = DumpSceneToFile(engine_->GetScene(), options_.dumpScene) && ok;
        }
        // The game hears the application go away as a phone would tell it, so the lists it
        // saves on losing focus are kept however the run ended; a run is not paused for it.
        RunPause::AppClosing();
        engine_->SetFocus(false);
    } else if (!options_.screenshot.empty() || !options_.dumpScene.empty()) {
        engine::log::Error("No frame ran: no screenshot and no scene dump are written");
        ok = false;
    }
    if (!options_.report.empty()) {
        ok = WriteReport(Report(), options_.report) && ok;
    }
    return ok;
}

int GameApp::ExitCode(bool finished) const {
    if (scriptFault_) {
        return 2;
    }
    return ok_ && !SceneFailed() && finished ? 0 : 1;
}

RunReport GameApp::Report() const {
    RunReport report;
    report.frames = frames_;
    GameController* game = ok_ ? GameController::Instance() : nullptr;
    if (game && game->UserMgr) {
        const UserMgr& user = *game->UserMgr;
        report.score = user.Grade();
        report.best = user.HistoryMaxgrade();
        report.coins = user.Coin();
        report.gold = user.Gold();
    } else if (ok_) {
        // No progress manager came up: what the player holds is what the store holds.
        const engine::Store& store = engine::Store::Current();
        report.best = store.GetInt(UserMgr::GradeHighesKey);
        report.coins = store.GetInt(UserMgr::CoinKey);
        report.gold = store.GetInt(UserMgr::GoldKey);
    }
    const RunStats& stats = RunStats::Current();
    report.runs = stats.runs;
    report.steps = stats.steps;
    report.falls = stats.falls;
    report.revives = stats.revives;
    report.runLog = stats.runLog;
    if (game) {
        report.viewsVisible = UIMgr::VisibleViews();
    }
    if (ok_) {
        report.sounds = AudiosMgr::PlayedSounds();
    }
    report.logErrors =
        static_cast<long long>(engine::log::Count(engine::LogLevel::Error) - errorsAtBoot_);
    report.logWarnings =
        static_cast<long long>(engine::log::Count(engine::LogLevel::Warning) - warningsAtBoot_);
    return report;
}

bool GameApp::ShowView(const std::string& viewClass) {
    if (!UIViewRegistry::Contains(viewClass)) {
        return false;
    }
    UIMgr::Show(viewClass, nullptr);
    return true;
}

engine::Node* GameApp::ViewNode(const std::string& viewClass) {
    UIInstance* view = UIMgr::TryGetInstance(viewClass);
    return view ? &view->GetNode() : nullptr;
}

std::vector<engine::Node*> GameApp::LayerRoots() {
    std::vector<engine::Node*> roots;
    UIMgrBind* bind = UIMgr::GetUiBind();
    if (!bind) {
        return roots;
    }
    for (UILayer layer :
         {UILayer::Main, UILayer::Dialog, UILayer::Effect, UILayer::Tips, UILayer::Loading}) {
        if (engine::Node* root = bind->GetLayerRoot(layer)) {
            roots.push_back(root);
        }
    }
    return roots;
}

int RunGame(const Options& options) {
    GameApp game(options);
    game.Run();
    const bool finished = game.Finish();
    return game.ExitCode(finished);
}

}  // namespace app
