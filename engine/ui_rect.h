// UI rect layout: the RectTransform component that every UI node carries. It places a node's
// rectangle against its parent's rectangle by anchors (two points in the parent's rect, 0..1),
// a pivot (the point of the own rect that the anchored position places, 0..1), the anchored
// position (from the anchor reference point to the pivot) and the size delta (what the rect
// is larger than the span between its anchors):
//
//   anchor span    = parent rect corners at anchorMin .. anchorMax
//   size           = span size + sizeDelta
//   local position = span min + span size * pivot + anchoredPosition   (x, y; z is the own z)
//   Rect()         = (-pivot * size, size) in the node's local space
//
// The node's local position is the one true place: the component keeps it in line with the
// layout (when a layout property or the parent's rect changes the node moves so that its
// anchored position stays), and code that moves the node directly (tweens of local position,
// re-parenting that keeps the world placement) changes the anchored position accordingly.
// Local rotation and scale of the node apply on top, as for any node.
//
// A rect whose parent carries no RectTransform lays out against an empty rect at the parent's
// origin: its size is its size delta and its anchored position is its local position. Canvas
// roots are such rects (engine/ui_canvas.h sets them to the 720x1280 design screen).
//
// Units are canvas units: design pixels of the 720x1280 screen, y up.
#pragma once

#include <array>
#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

// An axis-aligned rectangle: bottom-left corner and size, y up.
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const UiRect&) const = default;
    float XMin() const { return x; }
    float YMin() const { return y; }
    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
    Vec2 Centre() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Bounds included: a point on an edge is inside.
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= XMax() && p.y >= y && p.y <= YMax(); }
};

class RectTransform final : public Cloneable<RectTransform> {
public:
    RectTransform() = default;
    // A copy has the same layout and knows the reference its source was laid out against, so
    // a copied tree keeps its anchored positions when its root first takes its parent's size.
    RectTransform(const RectTransform& other);
    void RemapReferences(const CloneMap& map) override;

    Vec2 AnchorMin() const { return anchorMin_; }
    Vec2 AnchorMax() const { return anchorMax_; }
    void SetAnchorMin(Vec2 anchor);
    void SetAnchorMax(Vec2 anchor);
    void SetAnchors(Vec2 min, Vec2 max);
    Vec2 Pivot() const { return pivot_; }
    void SetPivot(Vec2 pivot);
    Vec2 SizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vec2 sizeDelta);

    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 position);
    // The anchored position with the node's local z.
    Vec3 AnchoredPosition3D() const;
    void SetAnchoredPosition3D(Vec3 position);

    // The own rectangle in the node's local space, and its size.
    UiRect Rect() const { return RectIn(ParentRect()); }
    Vec2 Size() const;
    // The parent's rectangle in the parent's local space (empty at the origin when the parent
    // is no rect).
    UiRect ParentRect() const;
    // Corners of Rect() in the world: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec3, 4> GetWorldCorners() const;

    // Layout against a parent rect the caller already knows (the canvas's walk of its tree
    // passes each rect down instead of asking up the tree again).
    UiRect RectIn(const UiRect& parentRect) const;
    // Moves the node so that its anchored position holds against `parentRect`.
    void ApplyLayout(const UiRect& parentRect);
    void ApplyLayout() { ApplyLayout(ParentRect()); }

    std::string TypeName() const override { return "RectTransform"; }
    void Awake() override { ApplyLayout(); }

private:
    Vec2 AnchorReference(const UiRect& parentRect) const;
    // Brings the node's local position in line with `parentRect` (see the top of this file).
    void Sync(const UiRect& parentRect) const;
    // Runs `change` (of anchors, pivot or size) with the anchored position held across it.
    template <class F>
    void KeepingAnchoredPosition(F&& change);

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    // Where the anchor reference point was when the node's local position was last brought in
    // line, and under which parent: a later change of the reference moves the node with it.
    mutable Vec2 lastReference_;
    mutable ObjectId lastParent_;
    mutable bool synced_ = false;
};

}  // namespace engine
