/*
 * Derives each rect from its parent's rect on demand; no size is stored, only the node's local
 * position and the reference point it was last aligned to. Sync shifts the node by however far
 * that reference point has moved, so local position minus reference, which is the anchored
 * position, stays the same. The anchor and pivot setters, the anchored position accessors, layout
 * and the world corners all run it before they rely on the node's position.
 */
#include "engine/ui_rect.h"

#include <vector>

#include "engine/node.h"

namespace engine {

RectTransform::RectTransform(const RectTransform& other)
    : Cloneable(other),
      anchorMin_(other.anchorMin_),
      anchorMax_(other.anchorMax_),
      pivot_(other.pivot_),
      sizeDelta_(other.sizeDelta_),
      lastReference_(other.lastReference_),
      lastParent_(other.lastParent_),
      synced_(other.synced_) {}

void RectTransform::RemapReferences(const CloneMap& map) {
    // A copy's parent is the copy of its source's parent (except at the copied tree's root):
    // then the copy stands where its source stood, and a later change of the parent's rect
    // moves it as it would have moved the source.
    if (Object* parent = detail::Resolve(lastParent_)) {
        // Sync moves the node only while this id matches its current parent. With the source's
        // parent left here, the copy's first Sync would merely record a new baseline and lose the
        // anchored position.
        lastParent_ = map.Remap(Ref<Node>(static_cast<Node*>(parent))).Id();
    }
}

UiRect RectTransform::ParentRect() const {
    const Node* parent = GetNode().Parent();
    const RectTransform* parentRect = parent ? parent->GetComponent<RectTransform>() : nullptr;
    // Rect() asks for its own parent rect in turn, so this climbs until the first ancestor without
    // a RectTransform.
    return parentRect ? parentRect->Rect() : UiRect{};
}

UiRect RectTransform::RectIn(const UiRect& parentRect) const {
    // With a parent 720 wide, anchors 0 and 1 and a size delta of -40 give 680; equal anchors give
    // the size delta alone.
    const float width = parentRect.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x;
    const float height = parentRect.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y;
    return {-pivot_.x * width, -pivot_.y * height, width, height};
}

Vec2 RectTransform::Size() const {
    const UiRect r = Rect();
    return {r.width, r.height};
}

Vec2 RectTransform::AnchorReference(const UiRect& parentRect) const {
    const float minX = parentRect.x + parentRect.width * anchorMin_.x;
    const float minY = parentRect.y + parentRect.height * anchorMin_.y;
    const float maxX = parentRect.x + parentRect.width * anchorMax_.x;
    const float maxY = parentRect.y + parentRect.height * anchorMax_.y;
    // For a parent spanning -360 to 360 and anchors 0 and 1, pivot 0.5 gives 0 and pivot 0 gives
    // -360.
    return {minX + (maxX - minX) * pivot_.x, minY + (maxY - minY) * pivot_.y};
}

void RectTransform::Sync(const UiRect& parentRect) const {
    Node& node = GetNode();
    const Vec2 reference = AnchorReference(parentRect);
    const ObjectId parent = node.Parent() ? node.Parent()->Id() : ObjectId{};
    // A first call or a new parent only records the baseline, which leaves the node where it is.
    // Otherwise the node moves by the difference: a reference going from 360 to 400 adds 40 to x.
    if (synced_ && parent == lastParent_ && !(reference == lastReference_)) {
        Vec3 p = node.LocalPosition();
        p.x += reference.x - lastReference_.x;
        p.y += reference.y - lastReference_.y;
        node.SetLocalPosition(p);
    }
    lastReference_ = reference;
    lastParent_ = parent;
    synced_ = true;
}

void RectTransform::ApplyLayout(const UiRect& parentRect) {
    Sync(parentRect);
}

template <class F>
void RectTransform::KeepingAnchoredPosition(F&& change) {
    // The first Sync sets a baseline under the old values. Without it, a rect never synced or just
    // re-parented would only record the new reference in the second Sync, and the node would not
    // follow the change.
    const UiRect parentRect = ParentRect();
    Sync(parentRect);
    change();
    Sync(parentRect);
}

void RectTransform::SetAnchorMin(Vec2 anchor) {
    KeepingAnchoredPosition([&] { anchorMin_ = anchor; });
}

void RectTransform::SetAnchorMax(Vec2 anchor) {
    KeepingAnchoredPosition([&] { anchorMax_ = anchor; });
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    KeepingAnchoredPosition([&] {
        anchorMin_ = min;
        anchorMax_ = max;
    });
}

void RectTransform::SetPivot(Vec2 pivot) {
    KeepingAnchoredPosition([&] { pivot_ = pivot; });
}

void RectTransform::SetSizeDelta(Vec2 sizeDelta) {
    // The size does not move the own reference point, but children anchored to this rect
    // follow the next time they are laid out (or read).
    sizeDelta_ = sizeDelta;
}

Vec2 RectTransform::AnchoredPosition() const {
    const Vec3 p = AnchoredPosition3D();
    return {p.x, p.y};
}

Vec3 RectTransform::AnchoredPosition3D() const {
    Sync(ParentRect());
    const Vec3 local = GetNode().LocalPosition();
    return {local.x - lastReference_.x, local.y - lastReference_.y, local.z};
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
    SetAnchoredPosition3D({position.x, position.y, GetNode().LocalPosition().z});
}

void RectTransform::SetAnchoredPosition3D(Vec3 position) {
    // The baseline must be current before it is used as the origin, or the next Sync would add the
    // outstanding shift on top of the new position.
    Sync(ParentRect());
    GetNode().SetLocalPosition(
        {lastReference_.x + position.x, lastReference_.y + position.y, position.z});
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
    // Every rect above may have a parent that changed size since it was last laid out.
    std::vector<const RectTransform*> chain;
    for (const Node* n = &GetNode(); n; n = n->Parent()) {
        if (const auto* rect = n->GetComponent<RectTransform>()) {
            chain.push_back(rect);
        }
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->Sync((*it)->ParentRect());
    }
    const UiRect r = Rect();
    // This transform includes the local positions of the nodes above, so it is read only after the
    // whole chain is synced.
    const Affine m = GetNode().LocalToWorld();
    return {m.TransformPoint({r.XMin(), r.YMin(), 0}), m.TransformPoint({r.XMin(), r.YMax(), 0}),
            m.TransformPoint({r.XMax(), r.YMax(), 0}), m.TransformPoint({r.XMax(), r.YMin(), 0})};
}

}  // namespace engine
