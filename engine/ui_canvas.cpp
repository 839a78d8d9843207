/*
 * Places root canvases over the design screen or a camera's view and walks their node trees to lay
 * out, draw, check for an opaque cover and collect textures. UpdateLayout, DrawOverlay and
 * CoversScreen share internal::WalkCanvas, which passes a visitor each visited node's design
 * transform, rect, clip and group state. A nested canvas leaves this work to the root canvas above
 * it. The conversions that go through a canvas run the layout first, because they read the node
 * transforms that layout writes.
 */
#include "engine/ui_canvas.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/internal/ui_walk.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace engine {
namespace {

// Reuses an existing rect with its settings and adds one only when none is found. Adding alters
// the node's component list, so this must not run while that list is being iterated.
RectTransform& EnsureRect(Node& node) {
    if (auto* rect = node.GetComponent<RectTransform>()) {
        return *rect;
    }
    return *node.AddComponent<RectTransform>();
}

// Visits parents before children and siblings in order, so `out` ends up in scene order, which the
// later stable sort depends on. An inactive node hides its whole subtree. A canvas that is not
// live does not stop the descent, so a live one below it can still be found.
void GatherCanvases(const Node& node, std::vector<Canvas*>& out) {
    if (!node.ActiveInHierarchy() || node.DestroyRequested()) {
        return;
    }
    for (const auto& component : node.Components()) {
        if (auto* canvas = dynamic_cast<Canvas*>(component.get()); canvas && canvas->IsLive()) {
            out.push_back(canvas);
            return;  // canvases below belong to this one
        }
    }
    for (int i = 0; i < node.ChildCount(); ++i) {
        GatherCanvases(*node.GetChild(i), out);
    }
}

}  // namespace

// --- Graphic ---------------------------------------------------------------------------

RectTransform& Graphic::Rect() const {
    return EnsureRect(GetNode());
}

void Graphic::Awake() {
    EnsureRect(GetNode());
}

bool Graphic::HitsLocalPoint(Vec2 local) const {
    // Raycasts call this while walking the node's components: look the rect up, never add one.
    const auto* rect = GetComponent<RectTransform>();
    // A node without a rect is never hit.
    return rect && rect->Rect().Contains(local);
}

// Own colour, tint and group multiply: alphas of 0.8, 0.5 and 0.5 draw at 0.2. The group touches
// alpha only, never the colour channels.
Color Graphic::DrawColor(float groupAlpha) const {
    Color c = color_ * stateTint_;
    c.a *= groupAlpha;
    return c;
}

// --- groups ----------------------------------------------------------------------------

void CanvasGroup::SetAlpha(float alpha) {
    alpha_ = std::clamp(alpha, 0.0f, 1.0f);
}

// With group alphas of 0.5 on the parent and 0.8 on the node the result is 0.4; if the node's
// group ignores its parents, the climb ends at the node and the result is 0.8.
GroupState GroupStateOf(const Node& node) {
    // Gathered bottom-up, applied top-down: a group that ignores its parents cuts the chain.
    std::vector<const Node*> chain;
    for (const Node* n = &node; n; n = n->Parent()) {
        chain.push_back(n);
        bool cut = false;
        for (const auto& component : n->Components()) {
            const auto* group = dynamic_cast<const CanvasGroup*>(component.get());
            // Accumulates over the components, since a later one must not undo a cut. Disabled
            // groups and those about to be destroyed cannot cut the chain.
            cut = cut || (group && group->Enabled() && !group->DestroyRequested() &&
                          group->IgnoreParentGroups());
        }
        // The node is already in the chain here, so the group that cuts still contributes its own
        // values.
        if (cut) {
            break;
        }
    }
    GroupState state;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        state = internal::CombineGroups(**it, state);
    }
    return state;
}

// --- Canvas ----------------------------------------------------------------------------

void Canvas::Awake() {
    RectTransform& rect = EnsureRect(GetNode());
    if (IsRootCanvas()) {
        rect.SetSizeDelta({kReferenceWidth, kReferenceHeight});
    }
    PlaceOnScreen();
}

void Canvas::SetCamera(Camera* camera) {
    camera_ = camera;
}

void Canvas::RemapReferences(const CloneMap& map) {
    camera_ = map.Remap(camera_);
}

// Starts at the parent and counts only enabled canvases, so disabling an outer canvas makes an
// inner one a root. Nothing is cached, so reparenting takes effect at the next call.
bool Canvas::IsRootCanvas() const {
    for (const Node* n = GetNode().Parent(); n; n = n->Parent()) {
        if (const auto* above = n->GetComponent<Canvas>(); above && above->Enabled()) {
            return false;
        }
    }
    return true;
}

// Keeps overwriting `found` on the way up, so the outermost enabled canvas wins. If that one is
// not live the result is null, not some inner canvas.
Canvas* Canvas::RootOf(const Node& node) {
    Canvas* found = nullptr;
    for (const Node* n = &node; n; n = n->Parent()) {
        if (auto* canvas = n->GetComponent<Canvas>(); canvas && canvas->Enabled()) {
            found = canvas;
        }
    }
    return found && found->IsLive() ? found : nullptr;
}

Affine Canvas::WorldToDesign() const {
    const Camera* camera = camera_.Get();
    // In overlay mode world units already are design pixels, so the identity transform serves.
    if (!camera) {
        return {};
    }
    const Vec2 centre = camera->ViewCentre();
    // Design pixels per world unit: an orthographic size of 5 shows 10 units of height, so k =
    // 1280 / 10 = 128. The offsets then put the view centre at (360, 640).
    const float k = kReferenceHeight / (2 * camera->OrthographicSize());
    Affine m;
    m.a = k;
    m.d = k;
    m.tx = kReferenceWidth * 0.5f - centre.x * k;
    m.ty = kReferenceHeight * 0.5f - centre.y * k;
    return m;
}

void Canvas::PlaceOnScreen() {
    if (!IsRootCanvas()) {
        return;
    }
    Node& node = GetNode();
    RectTransform& rect = EnsureRect(node);
    // Centred anchors and pivot make the node's origin the middle of the rect, so the node can be
    // placed directly on the screen or view centre.
    rect.SetSizeDelta({kReferenceWidth, kReferenceHeight});
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetPivot({0.5f, 0.5f});
    // The canvas node's world placement: the design screen's centre at unit scale, or the
    // camera's view centre scaled to its view.
    Vec3 position{kReferenceWidth * 0.5f, kReferenceHeight * 0.5f, node.Position().z};
    float scale = 1;
    if (const Camera* camera = camera_.Get()) {
        const Vec2 centre = camera->ViewCentre();
        position = {centre.x, centre.y, node.Position().z};
        // The reciprocal of k in WorldToDesign: for an orthographic size of 5, 10 / 1280 world
        // units per canvas unit. The two must stay in step, or drawing and pointer positions drift
        // apart.
        scale = 2 * camera->OrthographicSize() / kReferenceHeight;
    }
    const Node* parent = node.Parent();
    // The wanted placement is in world space, so the parent's transform is undone first; a moved,
    // scaled or rotated parent then does not displace the canvas.
    const Affine parentToWorld = parent ? parent->LocalToWorld() : Affine{};
    const Affine local = parentToWorld.Inverse() * Affine::FromTrs(position, 0, {scale, scale, 1});
    const Vec3 localPosition = local.Translation();
    const Vec3 localScale = local.Scale();
    const float localRotation = local.RotationDegrees();
    // Each part is written only when it differs, so repeated layouts of a canvas already in place
    // cause no transform writes.
    if (!(node.LocalPosition() == localPosition)) {
        node.SetLocalPosition(localPosition);
    }
    if (!(node.LocalScale() == localScale)) {
        node.SetLocalScale(localScale);
    }
    if (node.LocalRotation() != localRotation) {
        node.SetLocalRotation(localRotation);
    }
}

void Canvas::UpdateLayout() {
    if (!IsRootCanvas()) {
        // RootOf returns a canvas with no enabled canvas above it, so this forwards once and
        // cannot recurse further.
        if (Canvas* root = RootOf(GetNode())) {
            root->UpdateLayout();
        }
        return;
    }
    // The walk itself does the layout, so an empty visitor is enough.
    internal::WalkCanvas(*this, [](const internal::UiVisit&) {});
}

void Canvas::DrawOverlay(OverlayContext& context) {
    if (!IsRootCanvas()) {
        return;  // drawn in place by the canvas above
    }
    const DesignRect* currentClip = nullptr;
    // A null clip is a valid value meaning no clipping, so a separate flag forces the first
    // graphic to set the clip.
    bool clipSet = false;
    internal::WalkCanvas(*this, [&](const internal::UiVisit& visit) {
        for (const auto& component : visit.node.Components()) {
            auto* graphic = dynamic_cast<Graphic*>(component.get());
            if (!graphic || !graphic->IsLive()) {
                continue;
            }
            if (!clipSet || visit.clip != currentClip) {
                context.SetClip(visit.clip);
                currentClip = visit.clip;
                clipSet = true;
            }
            graphic->DrawUi({context, visit.localToDesign, visit.rect, visit.groups.alpha});
        }
    });
    // Clears the last clip so that it does not carry over to whatever is drawn next with this
    // context.
    context.SetClip(nullptr);
}

bool Canvas::CoversScreen() {
    if (!IsRootCanvas()) {
        return false;
    }
    const DesignRect screen{0, 0, kReferenceWidth, kReferenceHeight};
    bool covers = false;
    internal::WalkCanvas(*this, [&](const internal::UiVisit& visit) {
        // The walk cannot be stopped early, so once a cover is found the remaining visits return
        // at once, while the layout still completes.
        if (covers || !internal::CoversRect(visit, screen)) {
            return;
        }
        for (const auto& component : visit.node.Components()) {
            const auto* graphic = dynamic_cast<const Graphic*>(component.get());
            if (graphic && graphic->IsLive() && graphic->PaintsRectOpaque(visit.groups.alpha)) {
                covers = true;
                return;
            }
        }
    });
    return covers;
}

namespace {

// The textures the graphics under `node` will draw from: the draw walk's rules for what is
// drawn (active nodes, live graphics, group alpha), without its layout.
void CollectUnder(const Node& node, const GroupState& parentGroups,
                  std::vector<const Texture*>& shown) {
    if (!node.ActiveInHierarchy() || node.DestroyRequested()) {
        return;
    }
    const GroupState groups = internal::CombineGroups(node, parentGroups);
    for (const auto& component : node.Components()) {
        const auto* graphic = dynamic_cast<const Graphic*>(component.get());
        if (graphic && graphic->IsLive()) {
            if (const Texture* texture = graphic->ShownTexture(groups.alpha)) {
                shown.push_back(texture);
            }
        }
    }
    for (int i = 0; i < node.ChildCount(); ++i) {
        CollectUnder(*node.GetChild(i), groups, shown);
    }
}

}  // namespace

void Canvas::CollectShownTextures(std::vector<const Texture*>& shown) const {
    if (!IsRootCanvas()) {
        return;  // its tree is part of the canvas above
    }
    const Node& root = GetNode();
    // Starts from the groups above the canvas node; CollectUnder adds the node's own, which would
    // otherwise count twice.
    const GroupState groups = root.Parent() ? GroupStateOf(*root.Parent()) : GroupState{};
    CollectUnder(root, groups, shown);
}

namespace internal {

std::vector<Canvas*> RootCanvasesBackToFront() {
    std::vector<Canvas*> canvases;
    if (!Scene::HasCurrent()) {
        return canvases;
    }
    const Scene& scene = Scene::Current();
    for (int i = 0; i < scene.RootCount(); ++i) {
        GatherCanvases(*scene.GetRoot(i), canvases);
    }
    // Lower orders come first and so lie behind; stability keeps canvases of equal order in scene
    // order.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->SortOrder() < b->SortOrder();
    });
    return canvases;
}

}  // namespace internal

// --- conversions -----------------------------------------------------------------------

namespace ui {

// Goes from design to world through the root canvas, then from world to the node's space. `local`
// is left untouched on failure.
bool DesignPointToLocal(const RectTransform& rect, Vec2 designPoint, Vec2& local) {
    Canvas* canvas = Canvas::RootOf(rect.GetNode());
    if (!canvas) {
        return false;
    }
    canvas->UpdateLayout();
    const Vec3 world = canvas->DesignToWorld().TransformPoint({designPoint.x, designPoint.y, 0});
    const Vec3 p = rect.GetNode().InverseTransformPoint(world);
    local = {p.x, p.y};
    return true;
}

bool DesignCentreOf(const RectTransform& rect, Vec2& designPoint) {
    Canvas* canvas = Canvas::RootOf(rect.GetNode());
    if (!canvas) {
        return false;
    }
    canvas->UpdateLayout();
    // The rect's centre differs from the node's origin whenever the pivot is off centre, so it is
    // transformed explicitly.
    const Vec2 centre = rect.Rect().Centre();
    const Vec3 world = rect.GetNode().TransformPoint({centre.x, centre.y, 0});
    const Vec3 p = canvas->WorldToDesign().TransformPoint(world);
    designPoint = {p.x, p.y};
    return true;
}

// The same mapping as a camera-mode canvas, but without needing one: at orthographic size 5, a
// point one unit right of the view centre lands at x = 360 + 128 = 488.
Vec2 WorldToDesignPoint(const Camera& camera, Vec3 world) {
    const Vec2 centre = camera.ViewCentre();
    const float k = Canvas::kReferenceHeight / (2 * camera.OrthographicSize());
    return {Canvas::kReferenceWidth * 0.5f + (world.x - centre.x) * k,
            Canvas::kReferenceHeight * 0.5f + (world.y - centre.y) * k};
}

}  // namespace ui

}  // namespace engine
