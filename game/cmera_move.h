// CmeraMove: makes the game camera follow the character. The character never moves sideways
// (the path slides instead), so the camera settles with the character kCharacterOffset units left
// of the screen centre and only eases there after a jump of the camera or the character. It also
// keeps the menu background centred on the camera.
//
// It sits on the world camera's node; on its first frame it takes the character and the menu
// background from the game controller. It works after every frame's updates (LateUpdate), so it
// sees where the step tweens and the physics left the character.
//
// Limits: follows x only; the camera's y and z stay as authored.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/object.h"

class CmeraMove final : public engine::Cloneable<CmeraMove> {
public:
    // How far right of the character the camera centre settles.
    static constexpr float kCharacterOffset = 11.05f;
    // Share of the remaining distance covered per second (times the frame time, at most all).
    static constexpr float kFollowRate = 10.0f;

    engine::Ref<engine::Node> _player;
    engine::Ref<engine::Node> Bg;

    // Where a camera at `camera` moves this frame toward the character at `characterX`.
    static engine::Vec3 FollowStep(engine::Vec3 camera, float characterX, float frameTime);

    void Start() override;
    void LateUpdate() override;
};
