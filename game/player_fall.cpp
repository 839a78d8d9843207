/*
 * Watches the character's height on each update and switches between two states, falling or not.
 * Starting a fall changes the body's gravity scale and speed and starts a tween that drives the
 * model's turn through SetTumble; ending it, from Update or on disable, puts gravity and turn
 * back. The gravity scale restored is the one read in Awake, so Awake must run before the first
 * fall.
 */
#include "game/player_fall.h"

#include <algorithm>
#include <cmath>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/physics.h"

namespace {

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

}  // namespace

PlayerFall::PlayerFall(const PlayerFall& other) : Cloneable(other) {}

void PlayerFall::Awake() {
    if (auto* body = GetComponent<engine::RigidBody2D>()) {
        _gravityScale = body->GravityScale();
    }
}

void PlayerFall::Update() {
    engine::Node& player = GetNode();
    auto* body = GetComponent<engine::RigidBody2D>();
    const float y = player.Position().y;
    if (!_falling) {
        // A body still rising below the line does not start a fall; with no body, height alone
        // decides.
        const bool goingDown = !body || body->Velocity().y < 0;
        if (y < kFallFromY && goingDown) {
            BeginFall();
        }
        return;
    }
    if (y >= kFallFromY) {
        EndFall();  // placed above the path again: a revive or a new run
        return;
    }
    if (body && body->Velocity().y < -kMaxSpeed) {
        body->SetVelocity({body->Velocity().x, -kMaxSpeed});
    }
}

void PlayerFall::BeginFall() {
    _falling = true;
    if (auto* body = GetComponent<engine::RigidBody2D>()) {
        body->SetGravityScale(kFallGravityScale);
        const engine::Vec2 v = body->Velocity();
        // Limits only the downward speed: -11 becomes -8, while -5 stays -5.
        body->SetVelocity({v.x, std::max(v.y, -kStartSpeed)});
    }
    if (engine::Sequence* running = _tumbleMove.Get(); running && running->IsActive()) {
        running->Kill();
    }
    // The tween's callbacks test this Ref before touching the component, so a tween that outlives
    // it does nothing.
    engine::Ref<PlayerFall> self(this);
    _tumbleMove = &engine::tween::Play(engine::tween::CustomFloat(
                                           *this, [self] { return self ? self->_tumble : 0.0f; },
                                           [self](float degrees) {
                                               if (self) {
                                                   self->SetTumble(degrees);
                                               }
                                           },
                                           kTumbleDegrees, kTumbleTime)
                                           .SetEase(engine::Ease::InSine));
}

void PlayerFall::EndFall() {
    _falling = false;
    // The tween has to stop before SetTumble(0) below, or its next step would tilt the model
    // again.
    if (engine::Sequence* running = _tumbleMove.Get(); running && running->IsActive()) {
        running->Kill();
    }
    _tumbleMove.Reset();
    if (auto* body = GetComponent<engine::RigidBody2D>()) {
        body->SetGravityScale(_gravityScale);
    }
    SetTumble(0);
}

void PlayerFall::OnDisable() {
    if (_falling || _tumble != 0) {
        EndFall();
    }
}

void PlayerFall::SetTumble(float degrees) {
    _tumble = degrees;
    engine::Node& player = GetNode();
    if (player.ChildCount() == 0) {
        return;
    }
    // The model turns about the body's middle, not about the feet where its origin is: the
    // middle stays put when the origin moves by (c sin a, c - c cos a).
    engine::Node& model = *player.GetChild(0);
    const float a = degrees * kDegreesToRadians;
    const float c = kBodyMiddle;
    model.SetLocalRotation(degrees);
    const engine::Vec3 at = model.LocalPosition();
    // At -90 degrees the origin moves to (-0.31, 0.31), and the middle, now 0.31 to its right, is
    // still at (0, 0.31).
    model.SetLocalPosition({c * std::sin(a), c - c * std::cos(a), at.z});
}
