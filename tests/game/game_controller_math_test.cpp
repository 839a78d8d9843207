// The controller's device arithmetic: the screen scale, the tablet test on the model name, and
// the camera's follow step.
#include <gtest/gtest.h>

#include "engine/math.h"
#include "game/cmera_move.h"
#include "game/game_controller.h"

namespace {

TEST(GameControllerScaleRate, FollowsTheScreenAspectAndNeverExceedsOne) {
    struct Case {
        int width, height;
        float rate;
    };
    const Case cases[] = {
        {720, 1280, 0.4f},   {1080, 2340, 0.5f}, {1440, 3200, 0.5f},  {1536, 2048, 0.2f},
        {1920, 1080, -0.7f}, {1000, 1000, 0.0f}, {100, 100000, 0.9f}, {1, 1000000, 0.9f},
    };
    for (const Case& c : cases) {
        const float rate = GameController::ComputeScaleRate(c.width, c.height);
        EXPECT_NEAR(rate, c.rate, 1e-6f) << c.width << "x" << c.height;
        EXPECT_LE(rate, 1.0f);
    }
}

TEST(GameControllerIsPad, LooksAtTheFirstThreeLetters) {
    struct Case {
        const char* model;
        bool pad;
    };
    const Case cases[] = {
        {"iPad8,1", true}, {"  IPAD Pro ", true}, {"iPhone12,3", false},
        {"ip", false},     {"", false},           {"Pixel 7", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameController::IsPad(c.model), c.pad) << "'" << c.model << "'";
    }
}

TEST(CmeraMoveFollow, EasesTowardTheCharacterAndSettlesBesideIt) {
    const engine::Vec3 start{0, 8, -10};
    // A tenth of the way per 1/100 s, keeping y and z.
    const engine::Vec3 step = CmeraMove::FollowStep(start, 0, 0.01f);
    EXPECT_NEAR(step.x, 0.1f * CmeraMove::kCharacterOffset, 1e-5f);
    EXPECT_EQ(step.y, 8);
    EXPECT_EQ(step.z, -10);
    // A long frame does not overshoot: the factor is clamped to 1.
    EXPECT_NEAR(CmeraMove::FollowStep(start, 2, 0.5f).x, 2 + CmeraMove::kCharacterOffset, 1e-5f);
    // Frame after frame it settles beside the character.
    engine::Vec3 camera = start;
    for (int i = 0; i < 300; ++i) {
        camera = CmeraMove::FollowStep(camera, 0, 1.0f / 60.0f);
    }
    EXPECT_NEAR(camera.x, CmeraMove::kCharacterOffset, 1e-3f);
}

TEST(CmeraMoveFollow, LooksDownOnlyAsFarAsKeepsFallingFeetAboveTheControls) {
    // A camera resting at y -2 with half a view of 15 units: 1280 / 30 design pixels a unit.
    constexpr float kRest = -2;
    constexpr float kSize = 15;
    const float pixelsPerUnit = 1280.0f / (2 * kSize);
    auto feetOnScreen = [&](float feetY, float cameraY) {
        return 640 + (feetY - cameraY) * pixelsPerUnit;  // design pixels above the bottom
    };
    struct Case {
        const char* name;
        float feetY;
        bool looksDown;
    };
    const Case cases[] = {
        {"standing on the path", -1.6f, false},
        {"high up, dropping in", 11, false},
        {"just above the line", kRest - 6.7f, false},
        {"below the line", kRest - 7, true},
        {"far below", -60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float y = CmeraMove::LookDown(kRest, c.feetY, kSize);
        if (c.looksDown) {
            EXPECT_LT(y, kRest);
            EXPECT_NEAR(feetOnScreen(c.feetY, y), CmeraMove::kLowestFeet, 1e-2f);
        } else {
            EXPECT_EQ(y, kRest);
            EXPECT_GE(feetOnScreen(c.feetY, y), CmeraMove::kLowestFeet);
        }
    }
}

}  // namespace
