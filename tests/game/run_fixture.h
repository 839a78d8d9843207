// The run's scene tests: the game booted headless without drawing (tests/support/game_fixture.h),
// with keys pressed through the input system.
#pragma once

#include "engine/input.h"
#include "support/game_fixture.h"

namespace run_testing {

using testing_support::BuildDir;
using testing_support::kFrameTime;
using testing_support::kMainScene;

class RunFixture : public testing_support::GameFixture {
protected:
    RunFixture() : GameFixture("brickhop-run") {}

    // Runs the first frame's start-up, then frames until every resource it asked for has come
    // (or failed).
    void StartUp() {
        Frames(1);
        SettleLoads();
    }

    engine::Input& Keys() { return input_.GetInput(); }
    // A key down in the next frame and up in the one after.
    void Press(engine::Key key) {
        Keys().InjectKey(key, true);
        Frames(1);
        Keys().InjectKey(key, false);
    }
};

}  // namespace run_testing
