// PlayerFall: how a fall looks. Once the character has dropped clearly below the top of the
// path (a brick gave way under it, or a step ended over a gap) it falls slower than it hops,
// at a capped speed, and tumbles: the role model turns about the middle of its body. So the
// whole tumble plays on screen in the half second before the revive dialog opens, and the
// camera (CmeraMove) only has to look down a little, if at all.
//
// It sits on the character node, beside its 2D physics body. What decides a fall (the height
// at which step control fails the run) is not touched: only the gravity and the speed of a
// character already below the path, and the turn of the model, which carries no collider.
// Everything is put back when the character is above the path again (a revive or a new run
// places it high up) or when it is hidden.
//
// Limits: main thread only; the model is the character's child 0 (when the role has been put
// on); without a physics body nothing but the tumble changes.
#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/tween.h"

class PlayerFall final : public engine::Cloneable<PlayerFall> {
public:
    // Below this world y the character has left the path: the bricks' tops are at y -1.6, and
    // a landing never sinks this far into one.
    static constexpr float kFallFromY = -2.0f;
    // The gravity scale of the body while it falls, and the speeds it falls at: at most
    // kStartSpeed when the fall is noticed, never faster than kMaxSpeed.
    static constexpr float kFallGravityScale = 3.0f;
    static constexpr float kStartSpeed = 8.0f;
    static constexpr float kMaxSpeed = 12.0f;
    // The tumble: this many degrees (clockwise: forward, the way the character was going)
    // over this time, about the body's middle, this high above the feet in the character's
    // own units (the middle of its box).
    static constexpr float kTumbleDegrees = -420.0f;
    static constexpr float kTumbleTime = 0.8f;
    static constexpr float kBodyMiddle = 0.31f;

    PlayerFall() = default;
    PlayerFall(const PlayerFall& other);  // the settings; a copy is not falling

    bool IsFalling() const { return _falling; }
    // The model's turn, in degrees (0 when upright).
    float Tumble() const { return _tumble; }

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void BeginFall();
    void EndFall();
    // Turns the model by `degrees` about the body's middle.
    void SetTumble(float degrees);

    bool _falling = false;
    float _gravityScale = 1.0f;  // the body's own, put back after a fall
    float _tumble = 0;
    engine::Ref<engine::Sequence> _tumbleMove;
};
