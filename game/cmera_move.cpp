/*
 * Eases the camera sideways toward the character, sets its height, then centres both backgrounds
 * on the result, once per frame. Start supplies the references and resting height; until it has
 * found the controller, LateUpdate does nothing. FollowStep and LookDown depend only on their
 * arguments.
 */
#include "game/cmera_move.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/graphics.h"
#include "engine/time.h"
#include "game/game_access.h"

engine::Vec3 CmeraMove::FollowStep(engine::Vec3 camera, float characterX, float frameTime) {
    const engine::Vec3 target{characterX + kCharacterOffset, camera.y, camera.z};
    // At 60 frames per second this covers a sixth of the gap; a frame of 0.1 s or longer lands on
    // the target without overshooting.
    const float t = std::clamp(frameTime * kFollowRate, 0.0f, 1.0f);
    return engine::Lerp(camera, target, t);
}

float CmeraMove::LookDown(float restY, float feetY, float size) {
    // Feet at world y show at design height H/2 + (feetY - cameraY) * H / (2 size).
    const float halfHeight = static_cast<float>(engine::kDesignHeight) * 0.5f;
    // The formula above solved for cameraY with the feet at kLowestFeet. Were halfHeight 1000 and
    // size 10, feet at 0 would allow at most 6.5.
    const float highest = feetY + (halfHeight - kLowestFeet) * size / halfHeight;
    return std::min(restY, highest);
}

void CmeraMove::Start() {
    _restY = GetNode().Position().y;
    GameController* controller = game_access::Need("CmeraMove.Start");
    if (!controller) {
        return;  // the camera stays put
    }
    _player = controller->Player;
    Bg = controller->Bg;
    GameBg = controller->GameBg;
}

void CmeraMove::LateUpdate() {
    engine::Node* player = _player.Get();
    if (!player || !player->ActiveSelf()) {
        return;
    }
    engine::Node& camera = GetNode();
    engine::Vec3 placed =
        FollowStep(camera.Position(), player->Position().x, engine::time::Delta());
    if (const auto* view = GetComponent<engine::Camera>()) {
        // Starts from _restY, not the current height, so the camera returns to rest once the feet
        // are high enough again.
        placed.y = LookDown(_restY, player->Position().y, view->OrthographicSize());
    }
    camera.SetPosition(placed);
    for (const engine::Ref<engine::Node>& background : {Bg, GameBg}) {
        if (engine::Node* bg = background.Get()) {
            bg->SetPosition(engine::Vec3{placed.x, placed.y, 0});
        }
    }
}
