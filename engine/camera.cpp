/*
 * Converts between world and target pixels for an orthographic view and picks the main camera.
 * Both conversions use the same centre and the same scale, pixels per world unit from the target's
 * height, so in x and y they undo each other. The centre includes the shake offset, so a shake
 * shifts both.
 */
#include "engine/camera.h"

#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace engine {

void Camera::SetOrthographicSize(float halfHeight) {
    // Written as a negation so that NaN is refused too; a size of 0 would divide by zero in the
    // pixel scale.
    if (!(halfHeight > 0)) {
        log::Error(Format("Camera: orthographic size {0} ignored, it must be above 0", halfHeight));
        return;
    }
    orthographicSize_ = halfHeight;
}

Camera* Camera::Main() {
    if (!Scene::HasCurrent()) {
        return nullptr;
    }
    std::vector<Camera*> cameras;
    const Scene& scene = Scene::Current();
    for (int i = 0; i < scene.RootCount(); ++i) {
        scene.GetRoot(i)->GetComponentsInChildren(cameras);
    }
    Camera* firstOnScreen = nullptr;
    for (Camera* camera : cameras) {
        if (!camera->IsLive()) {
            continue;
        }
        // A tagged camera wins even when it comes later in the scene or draws to a texture.
        if (camera->IsMainTagged()) {
            return camera;
        }
        if (!firstOnScreen && !camera->TargetTexture()) {
            firstOnScreen = camera;
        }
    }
    return firstOnScreen;
}

Vec2 Camera::ViewCentre() const {
    const Vec3 p = GetNode().Position() + shakeOffset_;
    return {p.x, p.y};
}

int Camera::TargetWidth() const {
    return target_ ? target_->Width() : kDesignWidth;
}
int Camera::TargetHeight() const {
    return target_ ? target_->Height() : kDesignHeight;
}

Vec2 Camera::WorldToPixel(Vec3 world) const {
    const Vec2 centre = ViewCentre();
    // On the 720 x 1280 screen with size 5 this is 128 pixels per unit: a point one unit right of
    // and above the centre lands on (488, 512).
    const float scale = static_cast<float>(TargetHeight()) / (2 * orthographicSize_);
    return {TargetWidth() * 0.5f + (world.x - centre.x) * scale,
            TargetHeight() * 0.5f - (world.y - centre.y) * scale};
}

Vec3 Camera::PixelToWorld(Vec2 pixel) const {
    const Vec2 centre = ViewCentre();
    const float scale = static_cast<float>(TargetHeight()) / (2 * orthographicSize_);
    return {centre.x + (pixel.x - TargetWidth() * 0.5f) / scale,
            centre.y - (pixel.y - TargetHeight() * 0.5f) / scale, 0};
}

}  // namespace engine
