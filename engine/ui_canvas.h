// UI canvases: the roots that lay out, draw and hit-test a tree of UI nodes, the canvas group
// that fades and gates a subtree, the rect mask that clips one, and Graphic, the base of
// everything a canvas draws (images, raw images, texts).
//
// A Canvas is an Overlay (engine/render.h): after the world, canvases are drawn by sort order,
// and canvases of equal order in scene order. Within a canvas the tree is drawn depth first in
// sibling order, so later siblings are in front. A canvas lays its tree out against the
// 720x1280 reference rect, which the renderer's logical size scales to fit the window:
//
//   Overlay mode  the canvas node sits at the centre of the design screen with unit scale:
//                 world units under it are design pixels.
//   Camera mode   the canvas covers the view of a camera (SetCamera): its node sits at the
//                 camera's view centre, scaled so 1280 canvas units span the view's height,
//                 so UI nodes have world positions in the camera's space and world points
//                 convert to canvas points through that camera.
//
// A canvas below another canvas is part of the outer one's tree (drawn in place, in sibling
// order); only root canvases draw and take pointer hits on their own.
//
// Canvas groups multiply their alpha down the tree; interactable and blocks-raycasts must hold
// for every group above a control; a group that ignores parent groups starts afresh.
//
// Limits: clipping is by axis-aligned rectangles (rect masks under rotation clip their
// bounding box); canvases of equal sort order are ordered by scene order.
#pragma once

#include <string>

#include "engine/camera.h"
#include "engine/graphics.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/ui_rect.h"

namespace engine {

class Canvas;

// What a graphic is handed when its canvas draws it.
struct UiDrawArgs {
    OverlayContext& context;
    Affine localToDesign;  // the graphic's node space to design pixels
    UiRect rect;           // the node's rect, laid out this frame
    float groupAlpha = 1;  // product of the canvas groups above
};

// A drawn UI element: a colour (with alpha) and whether pointer raycasts may hit it.
class Graphic : public Component {
public:
    Color GetColor() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    float Alpha() const { return color_.a; }
    void SetAlpha(float alpha) { color_.a = alpha; }
    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool target) { raycastTarget_ = target; }

    // Multiplies the colour while a control shows a state (a pressed or disabled button).
    Color StateTint() const { return stateTint_; }
    void SetStateTint(Color tint) { stateTint_ = tint; }

    // The node's rect (added with the graphic when missing).
    RectTransform& Rect() const;

    // Whether a point of the node's local space lies on the graphic: its rect, edges included.
    virtual bool HitsLocalPoint(Vec2 local) const;
    // Draws the graphic; `args.groupAlpha` and the state tint are already known to the caller
    // but applied here, so that fully transparent graphics can skip their work.
    virtual void DrawUi(const UiDrawArgs& args) = 0;
    // The texture DrawUi would draw from under `groupAlpha`, or null when it would draw none.
    virtual const Texture* ShownTexture(float groupAlpha) const { return nullptr; }
    // Whether DrawUi under `groupAlpha` paints every pixel of its rect opaquely (false when not
    // sure); a canvas with such a graphic over the whole screen hides what is drawn before it.
    virtual bool PaintsRectOpaque(float groupAlpha) const { return false; }

    void Awake() override;

protected:
    // The colour to draw with: own colour, state tint and group alpha.
    Color DrawColor(float groupAlpha) const;

private:
    Color color_ = Color::White();
    Color stateTint_ = Color::White();
    bool raycastTarget_ = true;
};

class CanvasGroup final : public Cloneable<CanvasGroup> {
public:
    float Alpha() const { return alpha_; }
    void SetAlpha(float alpha);  // clamped to 0..1
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool interactable) { interactable_ = interactable; }
    bool BlocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool blocks) { blocksRaycasts_ = blocks; }
    bool IgnoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool ignore) { ignoreParentGroups_ = ignore; }

    std::string TypeName() const override { return "CanvasGroup"; }

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

// What the groups above a node (the node's own included) allow, combined.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState GroupStateOf(const Node& node);

// Clips the drawing and the pointer hits of everything below its node to its node's rect.
class RectMask final : public Cloneable<RectMask> {
public:
    std::string TypeName() const override { return "RectMask"; }
};

enum class CanvasMode { Overlay, Camera };

class Canvas final : public Cloneable<Canvas, Overlay> {
public:
    static constexpr float kReferenceWidth = static_cast<float>(kDesignWidth);
    static constexpr float kReferenceHeight = static_cast<float>(kDesignHeight);

    int SortOrder() const { return OverlayOrder(); }
    void SetSortOrder(int order) { SetOverlayOrder(order); }

    // Camera mode with `camera`; null goes back to overlay mode.
    void SetCamera(Camera* camera);
    CanvasMode Mode() const { return camera_ ? CanvasMode::Camera : CanvasMode::Overlay; }
    Camera* GetCamera() const { return camera_.Get(); }

    // True when no canvas is above this one (only such canvases draw and take hits).
    bool IsRootCanvas() const;
    // The root canvas a node belongs to (live, on an active node), or null.
    static Canvas* RootOf(const Node& node);

    // World space of this canvas's tree to design pixels and back.
    Affine WorldToDesign() const;
    Affine DesignToWorld() const { return WorldToDesign().Inverse(); }

    // Puts the canvas node over the screen (or the camera's view) and lays out the whole tree.
    void UpdateLayout();
    // Only the first half of that: the canvas node's own placement (root canvases only).
    void PlaceOnScreen();

    void DrawOverlay(OverlayContext& context) override;
    void CollectShownTextures(std::vector<const Texture*>& shown) const override;
    // Lays the tree out, and tells whether a graphic in it paints the whole design screen
    // opaquely (an opaque backdrop of a full-screen view), unclipped and unrotated.
    bool CoversScreen() override;
    void Awake() override;
    void RemapReferences(const CloneMap& map) override;
    std::string TypeName() const override { return "Canvas"; }

private:
    Ref<Camera> camera_;
};

namespace ui {
// The centre of a rect in design pixels, through its root canvas; false when the rect is on no
// live canvas.
bool DesignCentreOf(const RectTransform& rect, Vec2& designPoint);
// A design point as a point of a rect's local space (the local space of its node), through
// the rect's root canvas; false when the rect is on no live canvas.
bool DesignPointToLocal(const RectTransform& rect, Vec2 designPoint, Vec2& local);
// A world point as the camera shows it on the design screen (design pixels, y up).
Vec2 WorldToDesignPoint(const Camera& camera, Vec3 world);
}  // namespace ui

}  // namespace engine
