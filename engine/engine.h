// Engine: owns the scene, the frame clock, the scheduler, the routines and the tweens, and
// runs one frame at a time in a fixed order of stages. That order is written in one place,
// docs/architecture.md ("Frame order"), and tests/engine/lifecycle_test.cpp holds the engine to
// it; RunFrame below is its code.
//
// Systems are the engine modules that own a stage (input, physics, UI, drawing); they are
// registered by whoever builds the engine (the app, or a test) and run in registration order
// within their stage. Drivers (windowed or headless) call RunFrame with the frame's time.
//
// Limits: one engine at a time (Engine::Current); main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine/time.h"
#include "engine/tween.h"

namespace engine {

class System {
public:
    virtual ~System() = default;
    virtual void Input() {}
    virtual void Physics(float frameTime) {}
    virtual void PointerDispatch() {}
    virtual void Draw() {}
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    Scene& GetScene() { return *scene_; }
    Clock& GetClock() { return clock_; }
    Scheduler& GetScheduler() { return scheduler_; }
    Routines& GetRoutines() { return routines_; }
    TweenManager& GetTweens() { return tweens_; }

    // Systems are not owned; each must outlive its registration.
    void AddSystem(System* system);
    void RemoveSystem(System* system);

    // Runs one frame that lasted `frameTime` seconds.
    void RunFrame(float frameTime);
    // Runs `count` frames of `frameTime` each.
    void RunFrames(int count, float frameTime);
    // The application gained or lost focus: every live component hears it.
    void SetFocus(bool focused);

    // Work that moves on frame by frame though the picture may stand still (a load queue
    // taking one request a frame) asks for the next frame to come at once: a driver that
    // sleeps after still frames does not sleep after a frame that asked. Asked anew each frame.
    void WantNextFrameSoon() { nextFrameWanted_ = true; }
    bool NextFrameWanted() const { return nextFrameWanted_; }

private:
    Clock clock_;
    Scheduler scheduler_;
    Routines routines_;
    TweenManager tweens_;
    std::vector<System*> systems_;
    bool nextFrameWanted_ = false;
    std::unique_ptr<Scene> scene_;  // last member: destroyed first, while the rest still works
};

}  // namespace engine
