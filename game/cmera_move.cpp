/*
 * Eases the camera along x toward a point a fixed distance right of the character, then lays the
 * menu background on the same x and y. Start fetches both nodes once; LateUpdate does nothing
 * while the character is missing or inactive.
 */
#include "game/cmera_move.h"

#include <algorithm>

#include "engine/time.h"
#include "game/game_access.h"

engine::Vec3 CmeraMove::FollowStep(engine::Vec3 camera, float characterX, float frameTime) {
    const engine::Vec3 target{characterX + kCharacterOffset, camera.y, camera.z};
    // A 0.02 s frame covers 0.2 of the gap; from 0.1 s up the clamp lands exactly on the target
    // instead of overshooting it.
    const float t = std::clamp(frameTime * kFollowRate, 0.0f, 1.0f);
    return engine::Lerp(camera, target, t);
}

void CmeraMove::Start() {
    GameController* controller = game_access::Need("CmeraMove.Start");
    if (!controller) {
        return;  // the camera stays put
    }
    _player = controller->Player;
    Bg = controller->Bg;
}

void CmeraMove::LateUpdate() {
    engine::Node* player = _player.Get();
    if (!player || !player->ActiveSelf()) {
        return;
    }
    engine::Node& camera = GetNode();
    const engine::Vec3 placed =
        FollowStep(camera.Position(), player->Position().x, engine::time::Delta());
    camera.SetPosition(placed);
    if (engine::Node* bg = Bg.Get()) {
        bg->SetPosition(engine::Vec3{placed.x, placed.y, 0});
    }
}
