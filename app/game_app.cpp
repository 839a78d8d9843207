#include "app/game_app.h"

#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>

#include "app/autoplay.h"
#include "app/game_setup.h"
#include "app/scene_dump.h"
#include "app/script_runner.h"
#include "app/session_record.h"
#include "app/startup_content_check.h"
#include "engine/audio.h"
#include "engine/component_registry.h"
#include "engine/digest.h"
#include "engine/driver.h"
#include "engine/engine.h"
#include "engine/input.h"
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
#include "game/collection/box_clock.h"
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
    // The error_code overload does not throw; on failure the path is kept as typed. The
    // normalising is textual: /work/out/../data becomes /work/data.
    fs::path absolute = fs::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

// Loads the main scene and notes how it went. The scene's GameController wakes as its copy
// enters the scene; a load that ended without one left the game with nothing to run.
engine::Routine LoadMainScene(std::shared_ptr<GameApp::BootState> state) {
    // The state parameter is taken by value so that the coroutine keeps its own reference across
    // the wait below.
    engine::Routine load = ResourcesDatabase::LoadScene(GameApp::kMainScene, nullptr);
    co_await load;
    if (!GameController::Instance()) {
        state->failed = true;
        engine::log::Error(engine::Format(
            "The main scene {0} did not load (see the errors above); the game cannot start",
            GameApp::kMainScene));
        // Without this, a run with no frame limit would go on with nothing to play. The quit ends
        // the loop, and the flag set above makes the exit code 1.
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
    // The counts are taken before Boot, so messages logged while booting are part of the report:
    // with 3 errors here and 5 at the end it shows 2.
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
    if (!options_.replay.empty() && options_.dataDir.empty()) {
        // A replay writes a store of its own: never into the player's.
        std::error_code ec;
        std::string folder = (fs::temp_directory_path(ec) / "brickhop-replay-XXXXXX").string();
        if (!::mkdtemp(folder.data())) {
            engine::log::Error("Replay: cannot make a temporary data folder; give --data-dir");
            return false;
        }
        options_.dataDir = folder;
        engine::log::Info("Replay: data folder " + folder);
    }
    if (!ConfigureFolders()) {
        return false;
    }
    if (!dataLock_.Acquire(PathUtility::SerializablePath())) {
        return false;
    }
    engine::Store::OpenCurrent(PathUtility::SerializablePath());
    if (!options_.replay.empty() && !StartFromRecordedStore()) {
        return false;
    }
    const unsigned seed = options_.seed ? *options_.seed : std::random_device{}();
    engine::random::Seed(seed);
    engine::log::Info(engine::Format("Random seed {0}", seed));
    engine::log::Info("Allocator " + engine::memory::AllocatorName());
    StartRecord(seed);
    if (!StartEngine()) {
        return false;
    }
    HookRecord();
    if (const std::string fault = CheckStartupContent(); !fault.empty()) {
        ReportStartupFailure(fault, !options_.headless);
        return false;
    }
    saveTip_.Install();
    if (options_.autoplay) {
        bot_ = std::make_unique<Autoplay>(options_.autoplayMiss, seed);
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
    // What the platform says while a window and the sound start is the machine's, not the
    // game's: a window's record carries it so that its headless replay counts the same log.
    engine::LogCapture platform;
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
    if (recorder_ && !options_.headless) {
        for (const engine::LogEntry& entry : platform.Entries()) {
            recorder_->Log(entry);
        }
    }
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
    const bool replay = !options_.replay.empty();
    const std::string& file = replay ? options_.replay : options_.script;
    if (file.empty()) {
        return true;
    }
    // Its names are checked against the game's views and binds, so those are registered now.
    RegisterAllComponents(engine::ComponentRegistry::Global());
    LoadedScript loaded;
    if (std::string fault = LoadInputScript(file, replay ? 0 : options_.frames, loaded, replay);
        !fault.empty()) {
        engine::log::Error(fault);
        scriptFault_ = true;
        return false;
    }
    std::vector<ScriptEvent> events = std::move(loaded.events);
    if (replay) {
        // The record's last frame: its end line, or the last line a session cut short wrote.
        const int last = events.empty() ? 0 : events.back().frame;
        if (last < 1) {
            engine::log::Error("session record " + file + ": it holds no frame to replay");
            scriptFault_ = true;
            return false;
        }
        const bool ended = events.back().kind == ScriptEvent::Kind::End;
        if (!ended) {
            engine::log::Warning(engine::Format(
                "session record {0} ends without its end line{1} (the session did not end "
                "cleanly): replaying up to frame {2}, its last whole line",
                file, loaded.cutShort ? ", its last line cut off" : "", last));
        }
        options_.frames = options_.frames > 0 ? std::min(options_.frames, last) : last;
        options_.seed = *loaded.seed;
        recordBuild_ = loaded.build;
        recordStore_ = std::move(loaded.store);
    }
    ScriptHooks hooks;
    hooks.viewNode = &GameApp::ViewNode;
    hooks.layerRoots = &GameApp::LayerRoots;
    hooks.focus = [this](bool focused) {
        SaidByInput();
        if (recorder_) {
            recorder_->Focus(focused);
        }
        engine_->SetFocus(focused);
        if (inputLog_) {
            inputLog_->Clear();  // the game's own words: a replay says them again itself
        }
    };
    hooks.showView = [this](const std::string& viewClass) {
        SaidByInput();
        const bool shown = ShowView(viewClass);
        if (shown && recorder_) {
            recorder_->Show(viewClass);
        }
        if (inputLog_) {
            inputLog_->Clear();
        }
        return shown;
    };
    hooks.frameTime = [this](float seconds) { scriptFrameTime_ = seconds; };
    hooks.clock = [this](const ScriptEvent& event) {
        if (clock_) {
            clock_->Answer(event);
        }
    };
    hooks.check = [this](const ScriptEvent& event) { Check(event); };
    hooks.screenshot = [this](const std::string& shot) {
        driver_->GetRender().RequestScreenshot(shot);
    };
    // The quit line's frame still runs; the loop ends after it.
    hooks.quit = [this] { quitAfterFrame_ = true; };
    script_ = std::make_unique<ScriptRunner>(std::move(events), std::move(hooks), file);
    return true;
}

bool GameApp::StartFromRecordedStore() {
    engine::Store& store = engine::Store::Current();
    std::string error;
    if (!store.FilePath().empty() && !ReadStoreRows(store.FilePath(), error).empty()) {
        engine::log::Error("Replay: the data folder " + PathUtility::SerializablePath() +
                           " already holds a save; a replay starts from the save its record "
                           "holds: give it a new --data-dir");
        scriptFault_ = true;
        return false;
    }
    engine::Store::Batch batch(store);
    for (const StoredRow& row : recordStore_) {
        if (row.isText) {
            store.SetText(row.key, row.text);
        } else {
            store.SetInt(row.key, static_cast<int>(row.number));
        }
    }
    return batch.Commit();
}

bool GameApp::StartRecord(unsigned seed) {
    const bool replay = !options_.replay.empty();
    if (replay || !options_.record.empty()) {
        build_ = BuildIdentity(PathUtility::AssetsPath());
    }
    std::vector<std::string> files;
    if (!replay) {
        // A replay keeps no record of its own unless asked: it is a session already kept.
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::system_clock::now().time_since_epoch());
        files.push_back(
            StartRecordFile(RecordsFolder(PathUtility::SerializablePath()), now.count()));
        if (build_.empty()) {
            build_ = BuildIdentity(PathUtility::AssetsPath());
        }
    }
    files.push_back(Absolute(options_.record));
    // The save as this session found it: a replay starts from it.
    std::vector<StoredRow> store;
    if (const std::string& file = engine::Store::Current().FilePath(); !file.empty()) {
        std::string error;
        store = ReadStoreRows(file, error);
        if (!error.empty()) {
            engine::log::Warning("Session record: the save store could not be read (" + error +
                                 "); the record starts from an empty one");
        }
    }
    auto recorder = std::make_unique<SessionRecorder>();
    if (recorder->Open(files, build_, seed, store)) {
        recorder_ = std::move(recorder);
    }
    if (recorder_ || replay) {
        // The reward box's clock is outside input too: noted while recording, answered from
        // the record while replaying.
        clock_ = std::make_shared<RecordedClockSource>(
            [this](ScriptEvent::ClockKind kind, std::int64_t number, const std::string& text) {
                if (recorder_) {
                    recorder_->Clock(frames_ + 1, kind, number, text);
                }
            });
        engine::Services::Current().Get<BoxClockSourceChoice>().source = clock_;
    }
    return recorder_ != nullptr;
}

void GameApp::HookRecord() {
    if (recorder_) {
        GetInput().SetObserver(
            [this](const engine::Input::Event& event) { recorder_->Input(event); });
        driver_->SetFocusListener([this](bool focused) { recorder_->Focus(focused); });
    }
    driver_->SetFrameTimeHook([this](float frameTime) {
        if (scriptFrameTime_) {
            frameTime = *scriptFrameTime_;
        }
        if (recorder_) {
            recorder_->BeginFrame(frames_ + 1, frameTime);
        }
        return frameTime;
    });
}

void GameApp::SaidByInput() {
    if (!inputLog_) {
        return;
    }
    if (recorder_) {
        for (const engine::LogEntry& entry : inputLog_->Entries()) {
            recorder_->Log(entry);
        }
    }
    inputLog_->Clear();
}

void GameApp::Check(const ScriptEvent& event) {
    if (diverged_ || options_.replay.empty()) {
        return;
    }
    if (StateDigest() == event.text) {
        return;
    }
    diverged_ = true;
    const std::string at =
        "replay of " + options_.replay + ": the game's state left the record's at frame " +
        std::to_string(event.frame) + " (line " + std::to_string(event.line) + ")";
    if (!recordBuild_.empty() && recordBuild_ != build_) {
        engine::log::Error(at + ": the record was made by build " + recordBuild_ +
                           ", which plays it differently from this build, " + build_ +
                           "; what follows is not the recorded session");
    } else if (recordBuild_.empty()) {
        engine::log::Error(at +
                           ": the record does not say which build made it; what follows "
                           "is not the recorded session");
    } else {
        engine::log::Error(at +
                           ", on the build that made it: a replay that should have been the "
                           "same was not");
    }
}

std::string GameApp::StateDigest() const {
    std::ostringstream text;
    const RunReport report = Report();
    text << frames_ << ' ' << engine::ToText(engine_->GetClock().now) << ' ' << report.score << ' '
         << report.best << ' ' << report.coins << ' ' << report.gold << ' ' << report.runs << ' '
         << report.steps << ' ' << report.falls << ' ' << report.revives;
    for (const std::string& view : report.viewsVisible) {
        text << ' ' << view;
    }
    text << '\n';
    DumpScene(engine_->GetScene(), text);
    return engine::md5::Hex(engine::md5::OfBytes(text.str()), false);
}

void GameApp::StartScene() {
    AssetBundleMgr::Initialize();
    ResourcesDatabase::InitInstance();
    // This starts the load without waiting for its outcome, so Ok() can be true for a scene that
    // fails later.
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
    if (driver_) {
        driver_->SetFrameTimeHook(nullptr);
        driver_->SetFocusListener(nullptr);
        GetInput().SetObserver(nullptr);
    }
    recorder_.reset();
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
        // What the script and the bot say as they give their input goes into the record.
        if (recorder_ && (script_ || bot_)) {
            inputLog_ = std::make_unique<engine::LogCapture>();
        }
        if (script_) {
            script_->BeforeFrame(next, GetInput());
        }
        if (bot_ && !(script_ && script_->Failed())) {
            // The bot's thumb waits in real time, also over a paused run (the same as game time
            // while nothing pauses).
            bot_->BeforeFrame(next, engine_->GetClock().unscaledNow, GetInput());
        }
        SaidByInput();
        inputLog_.reset();
        if (script_ && script_->Failed()) {
            scriptFault_ = true;
            return false;
        }
    }
    if (driver_->Step()) {
        ++frames_;
        if (script_) {
            script_->AfterFrame(frames_);
        }
        if (recorder_) {
            recorder_->EndFrame(frames_, [this] { return StateDigest(); });
        }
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
    if (recorder_) {
        recorder_->End(frames_);
    }
    if (!options_.replay.empty() && ok_ && !diverged_ && !recordBuild_.empty() &&
        recordBuild_ != build_) {
        engine::log::Info("Replay: the record was made by build " + recordBuild_ +
                          " and plays the same on this build, " + build_);
    }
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
    if (diverged_) {
        return 3;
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
    // The order is fixed from Main to Loading. A layer without a root is skipped, so an index in
    // the result need not match the layer.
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
    // Finish needs the live engine and driver, so it runs here, before game is destroyed at the
    // end of the function.
    const bool finished = game.Finish();
    return game.ExitCode(finished);
}

}  // namespace app
