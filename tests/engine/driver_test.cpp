// Drivers and device queries, headless: fixed frame time, suspension (no frames, no game time),
// focus, quitting, the screen queries and the vibration fallback.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/device.h"
#include "engine/driver.h"
#include "engine/log.h"
#include "engine/node.h"
#include "support/recorder.h"

namespace {

using engine::HeadlessDriver;
using engine::Vec3;

// The event only joins SDL's queue here; the driver acts on it at its next Step or Run. A failed
// ASSERT returns from this helper alone, so the calling test would carry on without its event.
void PushWindowEvent(Uint8 kind) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// The count belongs to the test, so no frame may run once that variable has gone out of scope.
class CountUpdates : public engine::Component {
public:
    explicit CountUpdates(int* count) : count_(count) {}
    void Update() override { ++*count_; }

private:
    int* count_;
};

class DriverTest : public ::testing::Test {
protected:
    std::vector<std::string> journal;  // outlives the engine: components write to it to the end
    engine::Engine engine;
};

TEST_F(DriverTest, HeadlessRunsFixedFramesAndIsTheActiveDriver) {
    HeadlessDriver driver(engine, {0.02f});
    ASSERT_TRUE(driver.Ok());
    EXPECT_EQ(engine::Driver::Active(), &driver);
    EXPECT_EQ(driver.Run(10), 10);
    EXPECT_EQ(engine.GetClock().frame, 10);
    // 0.02f widened to double is not exactly 0.02, so the expected sum is built from the same
    // float the driver was given.
    EXPECT_DOUBLE_EQ(engine.GetClock().now, 10 * static_cast<double>(0.02f));
    EXPECT_FLOAT_EQ(engine.GetClock().delta, 0.02f);
}

TEST_F(DriverTest, BadFrameTimeFallsBackToSixtyPerSecond) {
    engine::LogCapture log;
    HeadlessDriver driver(engine, {0});
    EXPECT_FLOAT_EQ(driver.FrameTime(), 1.0f / 60.0f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Headless: frame time 0 replaced by 1/60 s"));
}

TEST_F(DriverTest, MinimisedWindowRunsNoFramesAndPassesNoGameTime) {
    HeadlessDriver driver(engine);
    int updates = 0;
    engine::Node::Create("Counter")->AddComponent<CountUpdates>(&updates);
    std::vector<bool> heard;
    // The id is kept because removal further down needs it.
    const int listener =
        driver.AddSuspendListener([&](bool suspended) { heard.push_back(suspended); });
    ASSERT_EQ(driver.Run(2), 2);
    const double timeBefore = engine.GetClock().now;

    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    // Each Step returns false because no frame ran, yet it must still be called: it is what reads
    // the queued window event.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(driver.Step());
    }
    EXPECT_TRUE(driver.Suspended());
    EXPECT_EQ(engine.GetClock().frame, 2);
    // Exact equality holds because nothing at all is added to the clock while suspended.
    EXPECT_EQ(engine.GetClock().now, timeBefore);
    EXPECT_EQ(updates, 2);
    // Three suspended steps give one call, since listeners hear changes of state and not each
    // step.
    EXPECT_EQ(heard, std::vector<bool>{true});

    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_TRUE(driver.Step());
    EXPECT_FALSE(driver.Suspended());
    EXPECT_EQ(engine.GetClock().frame, 3);
    // Only one frame's time is added on return; the three suspended steps are not made up for.
    EXPECT_DOUBLE_EQ(engine.GetClock().now, timeBefore + 1.0f / 60.0f);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));

    // A second minimise after the listener left is not heard; a repeated one changes nothing.
    driver.RemoveSuspendListener(listener);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_FALSE(driver.Step());
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(DriverTest, FocusReachesComponentsAndLetsGoOfHeldKeys) {
    HeadlessDriver driver(engine);
    engine::Node::Create("Listener")->AddComponent<testing_support::Recorder>(&journal, "r");
    driver.GetInput().InjectKey(engine::Key::Num1, true);
    ASSERT_TRUE(driver.Step());
    // The first step applies the key press and runs the start-up hooks, whose entries are dropped
    // here.
    journal.clear();

    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(driver.Step());
    // No release was injected: losing focus itself lets go of the key, and that shows as an
    // ordinary up edge.
    EXPECT_TRUE(driver.GetInput().KeyUp(engine::Key::Num1));
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(driver.Step());
    std::vector<std::string> focus;
    for (const std::string& entry : journal) {
        // Leaving off the first letter matches both "Focus" and "Unfocus" despite their different
        // case, and filters out the update hooks.
        if (entry.find("ocus") != std::string::npos) {
            focus.push_back(entry);
        }
    }
    EXPECT_EQ(focus, (std::vector<std::string>{"r:Unfocus", "r:Focus"}));
}

TEST_F(DriverTest, QuitEventsAndQuitRequestsEndTheLoop) {
    {
        HeadlessDriver driver(engine);
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        // The quit event is read before the first frame, so none of the 100 frames runs. The block
        // then ends this driver before the next one is made on the same engine.
        EXPECT_EQ(driver.Run(100), 0);
    }
    {
        HeadlessDriver driver(engine);
        PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
        EXPECT_EQ(driver.Run(100), 0);
    }
    HeadlessDriver driver(engine);
    class QuitAtFrame : public engine::Component {
    public:
        void Update() override {
            // The frame number is already raised when Update runs: from 0, the updates see 1, 2
            // and 3, so the request comes in the third frame.
            if (engine::time::Frame() == 3) {
                engine::device::Quit();
            }
        }
    };
    engine::Node::Create("Quitter")->AddComponent<QuitAtFrame>();
    engine::LogCapture log;
    const int before = engine.GetClock().frame;
    EXPECT_EQ(driver.Run(100), 3 - before) << "the frame that asked still finishes";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Quit requested"));
}

TEST_F(DriverTest, DeviceQueriesFollowTheDriver) {
    // With no driver alive the queries answer with defaults, 720x1280 at 96 dpi.
    EXPECT_EQ(engine::device::ScreenWidth(), 720);
    EXPECT_EQ(engine::device::ScreenHeight(), 1280);
    EXPECT_FLOAT_EQ(engine::device::Dpi(), 96);
    {
        HeadlessDriver driver(engine, {1.0f / 60.0f, 1080, 2340});
        EXPECT_EQ(engine::device::ScreenWidth(), 1080);
        EXPECT_EQ(engine::device::ScreenHeight(), 2340);
        EXPECT_FLOAT_EQ(engine::device::Dpi(), 96);
    }
    // Leaving the block destroyed the driver, which also cleared the active pointer.
    EXPECT_EQ(engine::Driver::Active(), nullptr);
    EXPECT_FALSE(engine::device::Model().empty());
    engine::LogCapture log;
    engine::device::Quit();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Quit requested, but no driver runs"));
}

TEST_F(DriverTest, VibrationWithoutAMotorShakesTheMainCameraBackToItsPlace) {
    HeadlessDriver driver(engine);
    engine::Node* node = engine::Node::Create("Main Camera");
    node->SetPosition({3, 4, -10});
    auto* camera = node->AddComponent<engine::Camera>();
    // The tag makes this the camera that the vibration fallback shakes.
    camera->SetMainTagged(true);

    engine::LogCapture log;
    engine::device::Vibrate();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, engine::device::kShakeMessage));
    float farthest = 0;
    for (int i = 0; i < 6; ++i) {
        driver.Step();
        const engine::Vec2 centre = camera->ViewCentre();
        // The largest offset over six frames is kept, since a shake may pass near its centre on
        // any single frame. The offset is the sum of both axis distances from (3, 4).
        farthest = std::max(farthest, std::abs(centre.x - 3) + std::abs(centre.y - 4));
    }
    EXPECT_GT(farthest, 0.05f) << "the view visibly moved";
    engine::device::Vibrate();  // a second hit while shaking takes over from the first
    // Thirty frames are half a second, by which time the second shake must have ended with an
    // offset of exactly zero and no remainder.
    driver.Run(30);
    EXPECT_EQ(camera->ShakeOffset(), Vec3{});
    EXPECT_EQ(camera->ViewCentre(), (engine::Vec2{3, 4}));
    EXPECT_EQ(node->Position(), (Vec3{3, 4, -10})) << "the node itself never moved";

    node->Destroy();
    // Destruction waits for the end of a frame, so without this step the camera could still be
    // found.
    driver.Step();
    log.Clear();
    engine::device::Vibrate();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, engine::device::kNoCameraMessage));
}

}  // namespace
