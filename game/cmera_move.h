// CmeraMove: makes the game camera follow the character. The character never moves sideways
// (the path slides instead), so the camera settles with the character kCharacterOffset units left
// of the screen centre and only eases there after a jump of the camera or the character. Its
// height is the one authored, except while the character falls: then the camera looks down
// just far enough to keep the character's feet above the bottom band of the screen where the
// in-run controls sit, so the whole tumble shows until the revive dialog hides the character.
// It keeps both backgrounds (the menu's and the run's) centred on the camera.
//
// It sits on the world camera's node; on its first frame it takes the character and the
// backgrounds from the game controller, and the camera's height as its resting one. It works
// after every frame's updates (LateUpdate), so it sees where the step tweens and the physics
// left the character.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/object.h"

class CmeraMove final : public engine::Cloneable<CmeraMove> {
public:
    // How far right of the character the camera centre settles: the character stands near the
    // left edge, with the next three cells of the path in view to its right.
    static constexpr float kCharacterOffset = 6.84f;
    // Share of the remaining distance covered per second (times the frame time, at most all).
    static constexpr float kFollowRate = 10.0f;
    // The lowest the character's feet may show, in design pixels above the screen's bottom
    // edge: the in-run controls take the band below.
    static constexpr float kLowestFeet = 350.0f;

    engine::Ref<engine::Node> _player;
    engine::Ref<engine::Node> Bg;
    engine::Ref<engine::Node> GameBg;

    // Where a camera at `camera` moves this frame toward the character at `characterX`.
    static engine::Vec3 FollowStep(engine::Vec3 camera, float characterX, float frameTime);
    // The camera height that shows feet at `feetY` no lower than kLowestFeet, for a camera
    // resting at `restY` with the orthographic size `size`: the resting height unless the
    // feet are below that line.
    static float LookDown(float restY, float feetY, float size);

    void Start() override;
    void LateUpdate() override;

private:
    float _restY = 0;
};
