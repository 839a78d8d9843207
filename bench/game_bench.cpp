// The whole game as the game binary runs it, booted in process and headless (the software
// renderer draws every frame) with a fresh data folder each time:
//
//   BM_Startup_ToLoadingScreen  from constructing the game to the first frame on which the
//                               loading screen's start button can be tapped (its view is on
//                               screen and the UI raycast at the button's centre finds it);
//                               the time per boot, and the frames it took as "frames"
//   BM_Game_AutoplayFrame       one frame of the autoplay bot's long session (start screen,
//                               menu, runs, falls, result screens, new runs); per frame
//
// The packed content must exist: build the brickhop_content target (any test binary depends on
// it) before running this. Links brickhop_app (the in-process game).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/game_app.h"
#include "app/script_runner.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui_canvas.h"
#include "engine/ui_controls.h"
#include "engine/ui_events.h"
#include "engine/ui_rect.h"
#include "game/run_stats.h"
#include "ui/ui_mgr.h"

namespace {

namespace fs = std::filesystem;

// A boot that has not shown a tappable start button by then has failed.
constexpr int kStartupFrameLimit = 2000;
// Frames of autoplay before the measurement: through the start screen and the menu into play.
constexpr int kAutoplayWarmUp = 600;

fs::path BuildDir() {
    return fs::canonical("/proc/self/exe").parent_path().parent_path();
}

// A fresh folder under /tmp, removed with everything in it at the end.
class DataFolder {
public:
    DataFolder() {
        char pattern[] = "/tmp/brickhop-game-bench-XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            path_ = pattern;
        }
    }
    ~DataFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    bool Ok() const { return !path_.empty(); }
    std::string Data() const { return (path_ / "data").string(); }

private:
    fs::path path_;
};

app::Options Headless(const DataFolder& folder) {
    app::Options options;
    options.headless = true;
    options.seed = 1;
    options.dataDir = folder.Data();
    options.packagePath = (BuildDir() / "brickhop.zip").string();
    options.bundleDir = (BuildDir() / "streamingassets").string();
    return options;
}

// The start button is on screen and a tap at its centre reaches it.
bool StartButtonTappable() {
    UIInstance* view = UIMgr::TryGetInstance("uiLoadView");
    if (!view || !view->IsActive() || !view->GetNode().ActiveInHierarchy()) {
        return false;
    }
    std::string why;
    engine::Node* node = app::BindFieldNode(view->GetNode(), "uiLoadView", "StartBtn", why);
    auto* button = node ? node->GetComponent<engine::Button>() : nullptr;
    auto* rect = node ? node->GetComponent<engine::RectTransform>() : nullptr;
    engine::Vec2 centre;
    return button && rect && button->IsLive() && button->IsInteractableInHierarchy() &&
           engine::ui::DesignCentreOf(*rect, centre) && engine::ui::PressTargetAt(centre) == button;
}

void BM_Startup_ToLoadingScreen(benchmark::State& state) {
    engine::log::SetEcho(false);
    engine::LogCapture log;
    long long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<DataFolder>();
        if (!folder->Ok()) {
            state.SkipWithError("no temporary data folder");
            return;
        }
        state.ResumeTiming();
        bool tappable = false;
        {
            app::GameApp game(Headless(*folder));
            if (!game.Ok()) {
                state.SkipWithError("the game did not boot (see the log)");
                return;
            }
            while (game.Frames() < kStartupFrameLimit && game.Step()) {
                if (StartButtonTappable()) {
                    tappable = true;
                    break;
                }
            }
            frames += game.Frames();
            state.PauseTiming();
        }
        folder.reset();
        state.ResumeTiming();
        if (!tappable) {
            state.SkipWithError("the start button never became tappable");
            return;
        }
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Startup_ToLoadingScreen)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Game_AutoplayFrame(benchmark::State& state) {
    engine::log::SetEcho(false);
    engine::LogCapture log;
    DataFolder folder;
    if (!folder.Ok()) {
        state.SkipWithError("no temporary data folder");
        return;
    }
    app::Options options = Headless(folder);
    options.autoplay = true;
    options.autoplayMiss = 0.05f;
    options.dt = 1.0f / 30.0f;
    app::GameApp game(options);
    if (!game.Ok()) {
        state.SkipWithError("the game did not boot (see the log)");
        return;
    }
    for (int i = 0; i < kAutoplayWarmUp; ++i) {
        game.Step();
    }
    const RunStats before = RunStats::Current();
    for (auto _ : state) {
        if (!game.Step()) {
            state.SkipWithError("the game loop ended");
            return;
        }
    }
    const RunStats& after = RunStats::Current();
    state.SetItemsProcessed(state.iterations());
    state.counters["runs"] = after.runs - before.runs;
    state.counters["steps"] = after.steps - before.steps;
    state.counters["falls"] = after.falls - before.falls;
    if (RunStats::Current().steps == 0) {
        state.SkipWithError("the bot never stepped");
    }
}
BENCHMARK(BM_Game_AutoplayFrame)->Unit(benchmark::kMicrosecond)->Iterations(6000);

}  // namespace
