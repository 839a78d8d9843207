// Utility: button tinting, child removal and coordinate helpers.
#include <vector>

#include "engine/camera.h"
#include "engine/node.h"
#include "engine/ui.h"
#include "util/utility.h"

namespace {

// How far in front of the camera a screen point lands in the world.
constexpr float kScreenPointDepth = 10;

}  // namespace

void Utility::SetBtnInteractable(engine::Button& button, bool enabled) {
    button.SetInteractable(enabled);
    // Images and texts (the game's own text controls included); raw images show pictures of
    // the scene and keep their colours.
    std::vector<engine::Graphic*> graphics;
    button.GetNode().GetComponentsInChildren(graphics);
    for (engine::Graphic* graphic : graphics) {
        if (!dynamic_cast<engine::RawImage*>(graphic)) {
            graphic->SetColor(enabled ? enabledColor : forbiddenColor);
        }
    }
}

void Utility::RemoveAllChild(engine::Node* node) {
    if (!node) {
        return;
    }
    std::vector<engine::Node*> children;
    for (int i = 0; i < node->ChildCount(); ++i) {
        children.push_back(node->GetChild(i));
    }
    for (engine::Node* child : children) {
        child->Destroy();
        child->SetParent(nullptr);
    }
}

bool Utility::CheckPointIntRect(const engine::UiRect& rect, engine::Vec2 point) {
    return rect.Contains(point);
}

engine::Vec2 Utility::WorldToCanvasPos(const engine::Canvas& canvas, engine::Vec3 world) {
    engine::Vec2 local;
    const auto* rect = canvas.GetNode().GetComponent<engine::RectTransform>();
    if (!rect || !engine::ui::DesignPointToLocal(*rect, {world.x, world.y}, local)) {
        return {0, 0};
    }
    return local;
}

engine::Vec3 Utility::ScreenToWorldPoint(engine::Vec3 pos) {
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) {
        return pos;
    }
    // Screen points count y up from the bottom of the design screen; camera pixels count down.
    const engine::Vec2 pixel{
        pos.x * camera->TargetWidth() / engine::kDesignWidth,
        (engine::kDesignHeight - pos.y) * camera->TargetHeight() / engine::kDesignHeight};
    engine::Vec3 world = camera->PixelToWorld(pixel);
    world.z = camera->GetNode().Position().z + kScreenPointDepth;
    return world;
}
