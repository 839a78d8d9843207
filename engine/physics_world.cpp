// PhysicsWorld: the fixed-step clock of the physics stage around the Box2D world.
#include <algorithm>
#include <cmath>

#include "engine/assert.h"
#include "engine/internal/physics_world.h"
#include "engine/log.h"
#include "engine/physics.h"

namespace engine {
namespace {

PhysicsWorld* gCurrent = nullptr;

// A frame a hair shorter than a step (a driver's rounded 1/60 s) still runs one.
constexpr double kStepTolerance = 1e-6;

}  // namespace

PhysicsWorld::PhysicsWorld() {
    BH_ASSERT(!gCurrent, "only one physics world exists at a time");
    gCurrent = this;
    world_ = std::make_unique<physics_internal::World>(b2Vec2(0.0f, -9.81f));
    world_->AddLiveComponents();
}

PhysicsWorld::~PhysicsWorld() {
    world_->DetachAll();
    world_.reset();
    gCurrent = nullptr;
    if (Engine::HasCurrent()) {
        Engine::Current().RemoveSystem(this);
    }
}

PhysicsWorld* PhysicsWorld::Current() {
    return gCurrent;
}

void PhysicsWorld::Physics(float frameTime) {
    if (!std::isfinite(frameTime) || frameTime < 0) {
        log::Warning(
            Format("PhysicsWorld: frame time {0} is not a duration; no step runs", frameTime));
        return;
    }
    accumulator_ += std::fmin(frameTime, kMaxFrameTime);
    const double step = kFixedStep;
    const int due = static_cast<int>((accumulator_ + kStepTolerance) / step);
    accumulator_ -= due * step;
    // Beyond the cap the time is dropped: the world slows down instead of falling behind.
    const int steps = std::min(due, maxStepsPerFrame_);
    for (int i = 0; i < steps; ++i) {
        world_->Step(kFixedStep, steps - i, teleportDistance_);
        stepCount_++;
    }
}

Vec2 PhysicsWorld::Gravity() const {
    const b2Vec2 g = world_->Box2D().GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld::SetGravity(Vec2 gravity) {
    world_->Box2D().SetGravity(b2Vec2(gravity.x, gravity.y));
}

void PhysicsWorld::SetMaxStepsPerFrame(int steps) {
    if (steps < 1) {
        log::Warning(Format("PhysicsWorld: {0} steps per frame is too few; 1 is used", steps));
        steps = 1;
    }
    maxStepsPerFrame_ = steps;
}

void PhysicsWorld::SetTeleportDistance(float metresPerStep) {
    if (!(metresPerStep > 0)) {
        log::Warning(Format("PhysicsWorld: teleport distance {0} is not positive; kept at {1}",
                            metresPerStep, teleportDistance_));
        return;
    }
    teleportDistance_ = metresPerStep;
}

int PhysicsWorld::BodyCount() const {
    return world_->Box2D().GetBodyCount();
}

}  // namespace engine
