// Frame cost of a run in progress: the packed main scene and content, a fresh data folder, the
// game booted as the launcher boots it, the start screen and the main menu's endless mode tapped
// through the real raycast, and then a player who steps from brick to brick (one cell, or two
// over a gap) shortly after each landing. During the measurement bricks drop away behind the
// character, coins are collected and the path extends itself; the counters say how many.
//
//   BM_Run_Frame/update  the frame without any drawing system (input, physics, UI dispatch,
//                        the game's updates, tweens, delayed calls)
//   BM_Run_Frame/draw    the same frame under the headless driver: the software renderer
//                        draws the world camera, the preview camera and the UI canvases
//
// The draw variant's set-up also writes a screenshot of the run to <build>/run_in_progress.png
// (once per process). The packed content must exist: build the brickhop_content target (any
// test binary depends on it) before running this.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "engine/audio.h"
#include "engine/driver.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/ui_canvas.h"
#include "engine/ui_events.h"
#include "engine/ui_rect.h"
#include "game/cell_base.h"
#include "game/game_controller.h"
#include "game/handle.h"
#include "game/maps_mgr.h"
#include "game/maptype.h"
#include "game/run_stats.h"
#include "game/user_mgr.h"
#include "support/game_boot.h"
#include "ui/ui_mgr.h"
#include "ui/views/ui_game_view.h"
#include "ui/views/ui_load_view.h"
#include "ui/views/ui_main_view.h"
#include "ui/views/ui_shop_view.h"

namespace {

namespace fs = std::filesystem;

// A player's thumb comes down this long after the character may step again.
constexpr double kStepReaction = 0.1;
// Landings before the measurement starts: past brick 5, so the bricks behind have begun to
// drop, and a coin or two collected.
constexpr int kWarmUpLandings = 10;
constexpr const char* kScreenshotName = "run_in_progress.png";

// One booted game with a run in progress, and the player who keeps it going. The game boots
// through the tests' own boot (tests/support/game_boot.h), with the UI pointer dispatch and the
// silent mixer the game binary adds when headless.
class RunSession {
public:
    explicit RunSession(bool draws) {
        engine::log::SetEcho(false);
        log_ = std::make_unique<engine::LogCapture>();
        boot_ = std::make_unique<testing_support::GameBoot>("brickhop-run-bench", draws);
        if (!boot_->BootError().empty()) {
            error_ = boot_->BootError();
            return;
        }
        // Headless, as the game runs headless: the silent mixer keeps every sound's state.
        engine::AudioOptions audio;
        audio.silent = true;
        engine::Audio::Open(audio);
        audioOpen_ = true;
        boot_->engine_.AddSystem(&ui_);
        engine::random::Seed(1);
    }

    ~RunSession() {
        boot_->engine_.RemoveSystem(&ui_);
        boot_.reset();
        if (audioOpen_) {
            engine::Audio::Close();
        }
        ReportNewErrors();
        log_.reset();
        engine::log::SetEcho(true);
    }

    const std::string& Error() const { return error_; }

    // Boots the game, taps through the start screen and endless mode, and steps until the
    // warm-up landings are done. False (with Error()) when the run did not get going.
    bool StartRun() {
        uiMainView* menu = ReachMenu();
        if (!menu) {
            return false;
        }
        if (!TapWhenReachable(menu->Bind()->EndlessModelBtn)) {
            return Fail("the endless mode button could not be tapped");
        }
        if (!WaitForView<uiGameView>()) {
            return Fail("no in-run screen");
        }
        for (int i = 0; i < 60 * 30 && Landings() < kWarmUpLandings; ++i) {
            Frame();
        }
        if (Landings() < kWarmUpLandings) {
            return Fail("the character did not get going along the path");
        }
        return true;
    }

    // Boots the game and taps through the start screen to the main menu, once it has slid in;
    // null (with Error()) when it did not come.
    uiMainView* ReachMenu() {
        if (!error_.empty()) {
            return nullptr;
        }
        controller_ = boot_->LoadMainScene();
        if (!controller_) {
            Fail("the main scene did not load");
            return nullptr;
        }
        if (!boot_->SettleLoads()) {
            Fail("start-up's loads did not settle");
            return nullptr;
        }
        uiLoadView* load = WaitForView<uiLoadView>();
        if (!load || !load->Bind() || !TapWhenReachable(load->Bind()->StartBtn)) {
            Fail("no start button to tap");
            return nullptr;
        }
        uiMainView* menu = WaitForView<uiMainView>();
        if (!menu || !menu->Bind()) {
            Fail("no main menu");
            return nullptr;
        }
        // The menu slides in for half a second; a thumb waits for it.
        Frames(40);
        return menu;
    }

    // From the main menu, the role shop through its button, settled.
    bool OpenShop(uiMainView& menu) {
        if (!TapWhenReachable(menu.Bind()->MyRoleBtn) || !WaitForView<uiShopView>()) {
            return Fail("the shop did not open");
        }
        Frames(10);
        return true;
    }

    // One frame as the game runs it, with the player's move for it first.
    void Frame() {
        BeforeFrame();
        if (boot_->driver_) {
            boot_->driver_->Step();
        } else {
            boot_->engine_.RunFrame(testing_support::kFrameTime);
        }
    }

    void Screenshot(const fs::path& file) {
        if (boot_->driver_) {
            boot_->driver_->GetRender().RequestScreenshot(file.string());
            Frame();
        }
    }

    // What the run has done so far.
    int Landings() const { return landings_; }
    int Steps() const { return RunStats::Current().steps; }
    int Falls() const { return RunStats::Current().falls; }
    int Coins() const { return Controller() ? Controller()->UserMgr->Coin() : 0; }
    int BricksMade() const { return Controller() ? Controller()->MapsMgr->curCellCount : 0; }
    int BricksLeft() const {
        return Controller() ? static_cast<int>(Controller()->MapsMgr->CellBases().size()) : 0;
    }
    std::size_t LogLines() const { return log_ ? log_->Entries().size() : 0; }
    std::size_t LogErrors() const { return log_ ? log_->CountOf(engine::LogLevel::Error) : 0; }

private:
    GameController* Controller() const { return controller_.Get(); }

    bool Fail(const std::string& why) {
        error_ = why;
        return false;
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            Frame();
        }
    }

    template <class Done>
    bool FramesUntil(Done done, int limit) {
        for (int i = 0; i < limit; ++i) {
            Frame();
            if (done()) {
                return true;
            }
        }
        return false;
    }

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

    // Whether a finger at the control's centre would reach it now.
    static bool Reachable(engine::Button& button) {
        auto* rect = button.GetNode().GetComponent<engine::RectTransform>();
        engine::Vec2 centre;
        return rect && engine::ui::DesignCentreOf(*rect, centre) &&
               engine::ui::PressTargetAt(centre) == &button;
    }

    bool TapWhenReachable(const engine::Ref<engine::Button>& control) {
        if (!FramesUntil([&] { return control && Reachable(*control.Get()); }, 120)) {
            return false;
        }
        const bool tapped =
            engine::ui::Tap(*control->GetNode().GetComponent<engine::RectTransform>());
        Frame();
        return tapped;
    }

    // The player: counts landings, and a moment after the character may step again takes the
    // step the path asks for, with the thumb on the in-run button (the keys 1 and 2 when the
    // button is covered, as by the tutorial's shading).
    void BeforeFrame() {
        if (heldKey_ != engine::Key::Unknown) {
            boot_->GetInput().InjectKey(heldKey_, false);
            heldKey_ = engine::Key::Unknown;
        }
        GameController* game = Controller();
        Handle* handle = Handle::instance();
        uiGameView* view = UIMgr::TryGetInstance<uiGameView>();
        if (!game || !game->MapsMgr || !handle || !view || !view->Bind() || handle->IsFail) {
            return;
        }
        MapsMgr& maps = *game->MapsMgr;
        const bool ready = handle->IsCanStep && !maps.IsInCell() && handle->StepList().empty();
        const double now = boot_->Now();
        if (!ready) {
            readySince_ = -1;
            return;
        }
        if (readySince_ < 0) {
            readySince_ = now;
            if (maps.CurCellId() != lastLanding_) {
                lastLanding_ = maps.CurCellId();
                ++landings_;
            }
        }
        if (now - readySince_ < kStepReaction - 1e-9) {
            return;
        }
        CellBase* here = maps.GetCellBase(maps.CurCellId());
        if (!here) {
            return;
        }
        const auto next = maps.Cells.find(here->Cellkey + 1);
        const bool one = next != maps.Cells.end() && next->second.Maptype == Maptype::One;
        const engine::Ref<engine::Button>& button =
            one ? view->Bind()->OneBtn : view->Bind()->TwoBtn;
        readySince_ = -1;
        if (button && Reachable(*button.Get()) &&
            engine::ui::Tap(*button->GetNode().GetComponent<engine::RectTransform>())) {
            return;
        }
        heldKey_ = one ? engine::Key::Num1 : engine::Key::Num2;
        boot_->GetInput().InjectKey(heldKey_, true);
    }

    // Errors of the game are worth seeing once per process, not once per session.
    void ReportNewErrors() {
        static std::set<std::string> reported;
        if (!log_) {
            return;
        }
        for (const engine::LogEntry& entry : log_->Entries()) {
            if (entry.level == engine::LogLevel::Error && reported.insert(entry.message).second) {
                std::fprintf(stderr, "run bench: the game logged an error: %s\n",
                             entry.message.c_str());
            }
        }
    }

    std::string error_;
    bool audioOpen_ = false;
    std::unique_ptr<engine::LogCapture> log_;
    std::unique_ptr<testing_support::GameBoot> boot_;
    engine::UISystem ui_;
    engine::Ref<GameController> controller_;

    int landings_ = 0;
    int lastLanding_ = 0;
    double readySince_ = -1;
    engine::Key heldKey_ = engine::Key::Unknown;
};

void BM_Run_Frame(benchmark::State& state, bool draws) {
    RunSession run(draws);
    if (!run.StartRun()) {
        state.SkipWithError(run.Error().c_str());
        return;
    }
    static bool screenshotWritten = false;
    if (draws && !screenshotWritten) {
        run.Screenshot(testing_support::BuildDir() / kScreenshotName);
        screenshotWritten = true;
    }
    const int steps = run.Steps();
    const int falls = run.Falls();
    const int landings = run.Landings();
    const int coins = run.Coins();
    const int made = run.BricksMade();
    const int dropped = made - run.BricksLeft();
    const std::size_t lines = run.LogLines();
    const std::size_t errors = run.LogErrors();
    for (auto _ : state) {
        run.Frame();
    }
    state.SetItemsProcessed(state.iterations());
    // What happened while measuring (totals over the loop): the run really was in progress.
    state.counters["steps"] = run.Steps() - steps;
    state.counters["landings"] = run.Landings() - landings;
    state.counters["coins"] = run.Coins() - coins;
    state.counters["bricks_made"] = run.BricksMade() - made;
    state.counters["bricks_dropped"] = (run.BricksMade() - run.BricksLeft()) - dropped;
    state.counters["falls"] = run.Falls() - falls;
    state.counters["log_lines"] = static_cast<double>(run.LogLines() - lines);
    state.counters["log_errors"] = static_cast<double>(run.LogErrors() - errors);
}

// A drawn frame on the main menu, and the same with the role shop open over it (its cards, one
// of them showing the live preview the preview camera draws).
void BM_Shop_Frame(benchmark::State& state, bool shopOpen) {
    RunSession session(true);
    uiMainView* menu = session.ReachMenu();
    if (!menu || (shopOpen && !session.OpenShop(*menu))) {
        state.SkipWithError(session.Error().c_str());
        return;
    }
    for (auto _ : state) {
        session.Frame();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(BM_Shop_Frame, menu, false)->Iterations(240)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Shop_Frame, shop, true)->Iterations(240)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(BM_Run_Frame, update, false)->Unit(benchmark::kMicrosecond);
// A drawn frame takes milliseconds: a fixed count, so that several steps, landings and drops
// fall inside the measurement.
BENCHMARK_CAPTURE(BM_Run_Frame, draw, true)->Iterations(240)->Unit(benchmark::kMicrosecond);

}  // namespace
