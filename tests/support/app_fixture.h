// The gtest fixture of the tests that play whole sessions of the game app: the app booted
// headless in-process (no frame limit, seed 1, frames of 1/60 s, this build's packed content,
// a data folder of its own under a temporary folder), input scripts played into it through the
// game's own script runner (taps through the raycast, keys and focus through the input queue),
// and frames run until something comes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/command_line.h"
#include "app/game_app.h"
#include "app/input_script.h"
#include "app/script_runner.h"
#include "engine/engine.h"
#include "support/game_boot.h"
#include "support/temp_dir.h"

namespace testing_support {

class AppFixture : public ::testing::Test {
protected:
    explicit AppFixture(const std::string& tempPrefix) : dir_(tempPrefix) {}
    ~AppFixture() override { game_.reset(); }

    // Boots the game on the data folder `name` (the same name, the same folder: a later start
    // on the same save). `prepare` runs once the last game is gone and before the new one
    // starts: to change its options, or to put values in the folder's store.
    void BootApp(const std::string& name,
                 const std::function<void(app::Options&)>& prepare = nullptr) {
        game_.reset();
        app::Options options;
        options.headless = true;
        options.frames = 0;
        options.seed = 1;
        options.dt = kFrameTime;
        options.dataDir = dir_.File(name);
        options.packagePath = (BuildDir() / "brickhop.zip").string();
        options.bundleDir = (BuildDir() / "streamingassets").string();
        if (prepare) {
            prepare(options);
        }
        game_ = std::make_unique<app::GameApp>(options);
        ASSERT_TRUE(game_->Ok());
    }

    // Plays `text` (frame 1 = the next frame) through the game's script runner, then runs
    // `after` more frames. A line whose target is not there at its frame fails the test.
    void Play(const std::string& text, int after = 30) {
        app::ParsedScript parsed = app::ParseInputScript(text);
        ASSERT_TRUE(parsed.errors.empty()) << parsed.errors.front();
        int last = 0;
        for (const app::ScriptEvent& event : parsed.events) {
            last = std::max(last, event.frame);
        }
        app::ScriptHooks hooks;
        hooks.viewNode = &app::GameApp::ViewNode;
        hooks.layerRoots = &app::GameApp::LayerRoots;
        hooks.showView = &app::GameApp::ShowView;
        hooks.focus = [this](bool focused) { game_->GetEngine().SetFocus(focused); };
        hooks.screenshot = [](const std::string&) {};
        hooks.quit = [] {};
        app::ScriptRunner runner(std::move(parsed.events), std::move(hooks));
        for (int frame = 1; frame <= last + after; ++frame) {
            runner.BeforeFrame(frame, game_->GetInput());
            ASSERT_FALSE(runner.Failed()) << "a line's target was not there at its frame: " << text;
            ASSERT_TRUE(game_->Step());
        }
    }

    // Frames until `done` (at most `limit`); whether it came.
    bool RunUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) {
                return true;
            }
            if (!game_->Step()) {
                return false;
            }
        }
        return done();
    }

    TempDir dir_;
    std::unique_ptr<app::GameApp> game_;
};

}  // namespace testing_support
