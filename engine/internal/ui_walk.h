// The one walk over a root canvas's tree that drawing, raycasts and layout share: depth first in
// sibling order over active nodes, laying out each rect against its parent's, composing the
// placement to design pixels, the canvas groups and the rect masks on the way down.
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/node.h"
#include "engine/ui_canvas.h"

namespace engine::internal {

struct UiVisit {
    Node& node;
    const Affine& localToDesign;
    const UiRect& rect;
    const GroupState& groups;
    const DesignRect* clip;  // null: not clipped
};

inline Affine LocalMatrixOf(const Node& node) {
    return Affine::FromTrs(node.LocalPosition(), node.LocalRotation(), node.LocalScale());
}

inline GroupState CombineGroups(const Node& node, GroupState state) {
    for (const auto& component : node.Components()) {
        const auto* group = dynamic_cast<const CanvasGroup*>(component.get());
        if (!group || !group->Enabled() || group->DestroyRequested()) {
            continue;
        }
        if (group->IgnoreParentGroups()) {
            state = {group->Alpha(), group->Interactable(), group->BlocksRaycasts()};
        } else {
            state.alpha *= group->Alpha();
            state.interactable = state.interactable && group->Interactable();
            state.blocksRaycasts = state.blocksRaycasts && group->BlocksRaycasts();
        }
    }
    return state;
}

// The design-space bounding box of a local rect.
inline DesignRect DesignBounds(const Affine& localToDesign, const UiRect& rect) {
    const Vec3 corners[4] = {localToDesign.TransformPoint({rect.XMin(), rect.YMin(), 0}),
                             localToDesign.TransformPoint({rect.XMin(), rect.YMax(), 0}),
                             localToDesign.TransformPoint({rect.XMax(), rect.YMax(), 0}),
                             localToDesign.TransformPoint({rect.XMax(), rect.YMin(), 0})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec3& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

inline DesignRect Intersect(const DesignRect& a, const DesignRect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width);
    const float y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Whether the visited rect, unrotated and not clipped away, covers all of `area`.
inline bool CoversRect(const UiVisit& visit, const DesignRect& area) {
    const Affine& m = visit.localToDesign;
    if (m.b != 0 || m.c != 0) {
        return false;  // rotated or skewed: its bounding box would overstate it
    }
    auto contains = [&area](const DesignRect& r) {
        return r.x <= area.x && r.y <= area.y && r.x + r.width >= area.x + area.width &&
               r.y + r.height >= area.y + area.height;
    };
    return contains(DesignBounds(m, visit.rect)) && (!visit.clip || contains(*visit.clip));
}

inline bool ClipContains(const DesignRect* clip, Vec2 p) {
    return !clip || (p.x >= clip->x && p.x <= clip->x + clip->width && p.y >= clip->y &&
                     p.y <= clip->y + clip->height);
}

template <class Visit>
void WalkUiNode(Node& node, const Affine& parentToDesign, const UiRect& parentRect,
                const GroupState& parentGroups, const DesignRect* parentClip, Visit& visit) {
    if (!node.ActiveInHierarchy() || node.DestroyRequested()) {
        return;
    }
    UiRect rect = parentRect;
    if (auto* own = node.GetComponent<RectTransform>()) {
        own->ApplyLayout(parentRect);
        rect = own->RectIn(parentRect);
    } else {
        rect = {};
    }
    const Affine localToDesign = parentToDesign * LocalMatrixOf(node);
    const GroupState groups = CombineGroups(node, parentGroups);
    visit(UiVisit{node, localToDesign, rect, groups, parentClip});

    std::optional<DesignRect> clip;
    if (const auto* mask = node.GetComponent<RectMask>(); mask && mask->Enabled()) {
        const DesignRect bounds = DesignBounds(localToDesign, rect);
        clip = parentClip ? Intersect(*parentClip, bounds) : bounds;
    }
    const DesignRect* childClip = clip ? &*clip : parentClip;
    for (int i = 0; i < node.ChildCount(); ++i) {
        WalkUiNode(*node.GetChild(i), localToDesign, rect, groups, childClip, visit);
    }
}

// Walks a root canvas's tree (the canvas node first); the canvas is placed first.
template <class Visit>
void WalkCanvas(Canvas& canvas, Visit&& visit) {
    canvas.PlaceOnScreen();
    Node& root = canvas.GetNode();
    const Node* parent = root.Parent();
    const Affine parentToDesign =
        canvas.WorldToDesign() * (parent ? parent->LocalToWorld() : Affine{});
    const GroupState groups = parent ? GroupStateOf(*parent) : GroupState{};
    WalkUiNode(root, parentToDesign, UiRect{}, groups, nullptr, visit);
}

// Live root canvases of the scene, back to front (the order they are drawn in).
std::vector<Canvas*> RootCanvasesBackToFront();

}  // namespace engine::internal
