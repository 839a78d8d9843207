// The gtest fixture of the tests that boot the game: tests/support/game_boot.h (a headless
// engine with input and physics, or the headless driver with `draws`; a service home; a fresh
// save store; this build's packed content; the game prepared as the app prepares it), with its
// results turned into test failures.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/game_boot.h"

namespace testing_support {

class GameFixture : public ::testing::Test, public GameBoot {
protected:
    explicit GameFixture(const std::string& tempPrefix, bool draws = false)
        : GameBoot(tempPrefix, draws) {
        EXPECT_EQ(BootError(), "");
    }

    // The main scene as the launcher loads it; its controller's first frame is the next one.
    GameController* LoadMainScene() {
        GameController* controller = GameBoot::LoadMainScene();
        EXPECT_NE(controller, nullptr) << "the main scene did not load";
        return controller;
    }
};

}  // namespace testing_support
