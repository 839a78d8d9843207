/*
 * Keeps the one current engine in a file-level pointer and carries its parts through each frame.
 * RunFrame moves the clock before any stage runs, then drives systems, scene components, tweens,
 * scheduled calls and routines from it. The time functions at the end read that clock through the
 * current engine and fall back to fixed values when there is none, while the two setters need a
 * live engine.
 */
#include "engine/engine.h"

#include <algorithm>

#include "engine/assert.h"
#include "engine/log.h"

namespace engine {
namespace {
Engine* gEngine = nullptr;
}

Engine::Engine() {
    BH_ASSERT(!gEngine, "only one engine exists at a time");
    gEngine = this;
    scene_ = std::make_unique<Scene>();
}

Engine::~Engine() {
    // The scene goes first: OnDisable and OnDestroy hooks may still use the clock and tweens.
    scene_.reset();
    routines_.Clear();
    tweens_.Clear();
    scheduler_.Clear();
    // Cleared last, so hooks run by the scene's teardown still reach this engine through Current()
    // and the time functions.
    gEngine = nullptr;
}

Engine& Engine::Current() {
    BH_ASSERT(gEngine, "no engine exists");
    return *gEngine;
}

bool Engine::HasCurrent() {
    return gEngine != nullptr;
}

void Engine::AddSystem(System* system) {
    systems_.push_back(system);
}

void Engine::RemoveSystem(System* system) {
    // Removes every entry equal to the pointer; a system that was never added is no error.
    std::erase(systems_, system);
}

void Engine::RunFrame(float frameTime) {
    clock_.frame++;
    // Cleared before the stages, so a request made during this frame is still set when the driver
    // looks afterwards.
    nextFrameWanted_ = false;
    clock_.unscaledDelta = frameTime;
    clock_.unscaledNow += frameTime;
    // At a time scale of 0.5, a frame of 0.02 s adds 0.01 s to game time and 0.02 s to unscaled
    // time.
    const float gameTime = frameTime * clock_.timeScale;
    clock_.delta = gameTime;
    clock_.now += gameTime;

    for (System* s : systems_)
        s->Input();
    for (System* s : systems_)
        s->Physics(gameTime);
    for (System* s : systems_)
        s->PointerDispatch();

    scene_->StartNewComponents();
    scene_->UpdateComponents();

    tweens_.Update(gameTime, frameTime);
    scheduler_.RunDueCalls();
    routines_.StepAll();

    scene_->LateUpdateComponents();

    for (System* s : systems_)
        s->Draw();

    scheduler_.RunAfterFrame();
    scene_->ProcessDestructions();
}

void Engine::RunFrames(int count, float frameTime) {
    for (int i = 0; i < count; ++i) {
        RunFrame(frameTime);
    }
}

void Engine::SetFocus(bool focused) {
    scene_->BroadcastFocus(focused);
}

namespace time {
int Frame() {
    return Engine::HasCurrent() ? Engine::Current().GetClock().frame : 0;
}
float Time() {
    return static_cast<float>(Now());
}
double Now() {
    return Engine::HasCurrent() ? Engine::Current().GetClock().now : 0.0;
}
float Delta() {
    return Engine::HasCurrent() ? Engine::Current().GetClock().delta : 0.0f;
}
double UnscaledNow() {
    return Engine::HasCurrent() ? Engine::Current().GetClock().unscaledNow : 0.0;
}
float UnscaledDelta() {
    return Engine::HasCurrent() ? Engine::Current().GetClock().unscaledDelta : 0.0f;
}
float TimeScale() {
    return Engine::HasCurrent() ? Engine::Current().GetClock().timeScale : 1.0f;
}
void SetTimeScale(float scale) {
    // The negated comparison also catches NaN, which fails every ordered comparison; 0 passes and
    // pauses game time.
    if (!(scale >= 0)) {
        log::Error(Format("time scale {0} is not a scale; game time stands still", scale));
        scale = 0;
    }
    Engine::Current().GetClock().timeScale = scale;
}
void SetTargetFrameRate(int framesPerSecond) {
    Engine::Current().GetClock().targetFrameRate = framesPerSecond;
}
int TargetFrameRate() {
    return Engine::HasCurrent() ? Engine::Current().GetClock().targetFrameRate : 60;
}
}  // namespace time

}  // namespace engine
