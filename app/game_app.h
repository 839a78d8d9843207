// GameApp: the whole game in one object, as the game binary runs it and as tests run it in
// process. Booting sets up, in this order: the log file, the platform folders (package,
// packed files, data folder), the save store in the data folder, the random seed, the engine
// with the windowed or headless driver, audio (the silent mixer when headless), physics and UI
// pointer dispatch, the game's components, and then the one scene: "scenes/Main.prefab" loaded
// through the resource database, whose root carries the GameController that starts everything
// else on its first frame.
//
// The frame loop feeds the input script and the autoplay bot before each frame, then lets the
// driver run it. At the end, Finish writes what the command line asked for: the screenshot of
// the last frame, the scene dump and the run report.
//
// Failing safe: a missing package or folder of packed files, a driver that cannot start, a log
// file that cannot be opened or a data folder that another copy of the game is using
// (app/data_folder_lock.h) fail the boot (Ok() false, logged); a main scene that does not load
// ends the loop with SceneFailed(). Either way the exit code says so (1). An input script is
// read and checked first of all: one that cannot run fails the boot before the store is opened,
// and one whose line finds nothing to act on when its frame comes ends the loop before that
// frame; both are one logged line and exit code 2, as a bad command line is.
//
// Every session is recorded (app/session_record.h): the seed, each frame's time and every input
// as the input queue took it, into the data folder's records and --record's file. --replay
// plays a record through the script runner instead of a script and the bot, headless, with the
// record's seed and frame times, and compares the state digest the record noted every 300
// frames; the first difference is one error line and the exit code 3.
//
// The app makes and owns the one home of the game's shared state (engine::Services: the UI
// manager's state, the resource queues, the audio channels, cached singletons, the links to the
// screens), current for the app's life, so a second GameApp after the first starts afresh.
//
// Limits: one GameApp at a time (the engine, the drivers and the store are process-wide); main
// thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/data_folder_lock.h"
#include "app/input_script.h"
#include "app/run_report.h"
#include "ui/save_failure_tip.h"

namespace engine {
class Engine;
class Driver;
class Input;
class LogCapture;
class Node;
class PhysicsWorld;
class Services;
class UISystem;
}  // namespace engine

namespace app {

class Autoplay;
class RecordedClockSource;
class ScriptRunner;
class SessionRecorder;

class GameApp {
public:
    // The scene resource the game boots.
    static constexpr const char* kMainScene = "scenes/Main.prefab";

    explicit GameApp(const Options& options);
    ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    // The boot went through (a driver runs, the package is there, the script was read).
    bool Ok() const { return ok_; }
    // The main scene's load ended without a game controller.
    bool SceneFailed() const;
    // One turn of the loop: the script's and the bot's input, then a frame (none while the
    // window is minimised). False once the loop is over: frame limit, quit, failed boot.
    bool Step();
    // Steps until the loop is over.
    void Run();
    // Writes --screenshot, --dump-scene and --report; false when one of them failed (logged).
    bool Finish();
    // The exit code of the run: 0; 2 when the input script (or record) was refused or failed;
    // 3 when a replay left the recorded session; else 1 when the boot, the scene or an output
    // failed.
    int ExitCode(bool finished) const;

    RunReport Report() const;
    // The digest a record's checks compare: the progress, the run's counters, the game time
    // and the scene dump.
    std::string StateDigest() const;
    // A replay's state left the record's (logged once).
    bool Diverged() const { return diverged_; }
    int Frames() const { return frames_; }
    engine::Engine& GetEngine() { return *engine_; }
    engine::Driver& GetDriver() { return *driver_; }
    engine::Input& GetInput();
    const Autoplay* Bot() const { return bot_.get(); }

    // The lookups the input script and the bot see the UI through: the node of a loaded view
    // by class name, and the roots of the UI layers; and the script's way to show a view by
    // class name (false when the game has no such view class).
    static engine::Node* ViewNode(const std::string& viewClass);
    static bool ShowView(const std::string& viewClass);
    static std::vector<engine::Node*> LayerRoots();

    // How the main scene's load ended (shared with the routine that waits for it).
    struct BootState;

private:
    bool Boot();
    bool ConfigureFolders();
    bool StartEngine();
    bool ReadScript();
    bool StartRecord(unsigned seed);
    bool StartFromRecordedStore();
    void HookRecord();
    void Check(const ScriptEvent& event);
    void SaidByInput();
    void StartScene();
    // False (after reporting it) when the main menu's template, checked once the loading screen
    // is up, is missing or broken.
    bool CheckMainMenu();

    Options options_;
    bool ok_ = false;
    bool logFileSet_ = false;
    int frames_ = 0;
    bool quitAfterFrame_ = false;
    bool scriptFault_ = false;
    std::uint64_t errorsAtBoot_ = 0;
    std::uint64_t warningsAtBoot_ = 0;
    std::shared_ptr<BootState> boot_;
    // Held from before the store opens until after it closes.
    DataFolderLock dataLock_;
    SaveFailureTip saveTip_;
    // The one home of the game's shared state for this app's life (engine/services.h).
    std::unique_ptr<engine::Services> services_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::Driver> driver_;
    std::unique_ptr<engine::PhysicsWorld> physics_;
    std::unique_ptr<engine::UISystem> ui_;
    std::unique_ptr<ScriptRunner> script_;
    std::unique_ptr<Autoplay> bot_;
    int suspendListener_ = 0;
    // Recording and replaying.
    std::unique_ptr<SessionRecorder> recorder_;
    std::shared_ptr<RecordedClockSource> clock_;
    std::unique_ptr<engine::LogCapture> inputLog_;  // what the input sources say, per frame
    std::optional<float> scriptFrameTime_;
    std::string build_, recordBuild_;
    std::vector<StoredRow> recordStore_;
    bool diverged_ = false;
};

// The game binary after its command line: boots, runs, writes the outputs; the exit code.
int RunGame(const Options& options);

}  // namespace app
