// Camera: an orthographic view of the world, as a component. The node's world position (x, y)
// is the centre of the view; the orthographic size is half the view's height in world units,
// and the width follows the aspect of what it draws into (the 720x1280 screen, or its target
// render texture). Node rotation and scale do not affect the view.
//
// A camera draws the live Renderables on nodes whose layer is in its culling mask (bit n for
// layer n), lower sorting orders first. Cameras with a target texture draw first, then the
// screen cameras, each group by increasing depth (the render module, engine/render.h).
//
// World to screen: world y grows upwards, screen (and texture) pixels count y downwards from
// the top. A world point p lands on pixel
//     x = W / 2 + (p.x - centre.x) * H / (2 * size)
//     y = H / 2 - (p.y - centre.y) * H / (2 * size)
// of a target W x H pixels (the screen counts as 720 x 1280 whatever the window's size).
//
// Shake: a temporary offset of the view centre (used for the vibration fallback); it never
// moves the node, so code that moves the camera (a follow) is not disturbed by it.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics.h"
#include "engine/math.h"
#include "engine/texture.h"

namespace engine {

enum class CameraClear : std::uint8_t {
    SolidColor,  // fill the view with the background colour first
    Nothing,     // draw over what is there
};

class Camera : public Cloneable<Camera> {
public:
    static constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

    float OrthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float halfHeight);  // must be > 0 (logged and ignored otherwise)
    std::uint32_t CullingMask() const { return cullingMask_; }
    void SetCullingMask(std::uint32_t mask) { cullingMask_ = mask; }
    bool DrawsLayer(int layer) const {
        return layer >= 0 && layer < 32 && (cullingMask_ & (1u << layer)) != 0;
    }
    float Depth() const { return depth_; }
    void SetDepth(float depth) { depth_ = depth; }
    CameraClear ClearMode() const { return clearMode_; }
    void SetClearMode(CameraClear mode) { clearMode_ = mode; }
    Color BackgroundColor() const { return background_; }
    void SetBackgroundColor(Color color) { background_ = color; }

    // Null: the camera draws to the screen.
    const std::shared_ptr<RenderTexture>& TargetTexture() const { return target_; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> texture) { target_ = std::move(texture); }

    // The game's main camera carries this tag.
    bool IsMainTagged() const { return mainTag_; }
    void SetMainTagged(bool main) { mainTag_ = main; }
    // The first live camera tagged main, else the first live camera drawing to the screen, in
    // scene order; null when there is none.
    static Camera* Main();

    Vec3 ShakeOffset() const { return shakeOffset_; }
    void SetShakeOffset(Vec3 offset) { shakeOffset_ = offset; }
    // The view centre in the world: the node's position plus the shake offset.
    Vec2 ViewCentre() const;

    // Pixel size of what this camera draws into.
    int TargetWidth() const;
    int TargetHeight() const;
    // World <-> target pixels (y down), by the mapping at the top of this file.
    Vec2 WorldToPixel(Vec3 world) const;
    Vec3 PixelToWorld(Vec2 pixel) const;

private:
    float orthographicSize_ = 5;
    std::uint32_t cullingMask_ = kAllLayers;
    float depth_ = 0;
    CameraClear clearMode_ = CameraClear::SolidColor;
    Color background_{0, 0, 0, 1};
    std::shared_ptr<RenderTexture> target_;
    bool mainTag_ = false;
    Vec3 shakeOffset_;
};

}  // namespace engine
