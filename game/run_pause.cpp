/*
 * Keeps a paused and a closing flag in the current service home and sets the engine's time scale
 * to match the first: 0 on Pause, 1 on Resume. A new pause is refused while closing, with no run
 * going or with no engine.
 */
#include "game/run_pause.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/time.h"
#include "game/handle.h"
#include "game/screen_links.h"

namespace {

struct PauseState {
    bool paused = false;
    bool closing = false;
};

PauseState& State() {
    return engine::Services::Current().Get<PauseState>();
}

}  // namespace

bool RunPause::RunGoing() {
    const Handle* handle = Handle::instance();
    return handle && handle->IsLive() && handle->IsInit() && !handle->IsFail;
}

bool RunPause::Pause() {
    PauseState& state = State();
    // Tested first, so a repeated call neither logs nor tells the screens again.
    if (state.paused) {
        return true;
    }
    if (state.closing || !RunGoing() || !engine::Engine::HasCurrent()) {
        return false;
    }
    state.paused = true;
    engine::time::SetTimeScale(0);
    engine::log::Info("Run paused");
    // Comes last, so a screen that asks IsPaused already gets true.
    Tell(ScreenLinks::Current().RunPaused);
    return true;
}

void RunPause::Resume() {
    PauseState& state = State();
    if (!state.paused) {
        return;
    }
    state.paused = false;
    if (engine::Engine::HasCurrent()) {
        engine::time::SetTimeScale(1);
    }
    engine::log::Info("Run goes on");
}

bool RunPause::IsPaused() {
    return State().paused;
}

void RunPause::AppClosing() {
    State().closing = true;
}
