/*
 * Keeps the tree of nodes: ownership, activity, placement, components and cloning. A parent owns
 * its children through unique_ptr and the scene owns the roots, while parent_ is a plain pointer
 * back up. Changes to the tree or to the active flag end in RefreshHierarchyActivity, which passes
 * the result down to components and children. Placement is stored locally and world values are
 * computed by walking up the parents. Cloning builds a complete copy outside the scene, redirects
 * its references, and only then lets the scene adopt it.
 */
#include "engine/node.h"

#include <algorithm>

#include "engine/assert.h"
#include "engine/component_registry.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace engine {

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
    // Children and components go first, while this node is still whole.
    children_.clear();
    components_.clear();
}

// The returned pointer does not own the node; its parent or the scene does. With no parent, or
// with one in the scene, the node goes through the current scene's Adopt.
Node* Node::Create(std::string name, Node* parent) {
    auto node = std::unique_ptr<Node>(new Node(std::move(name)));
    Node* raw = node.get();
    if (parent && !parent->InScene()) {
        // Building a template: the new node stays outside the scene with its parent.
        raw->parent_ = parent;
        parent->children_.push_back(std::move(node));
        return raw;
    }
    Scene::Current().Adopt(std::move(node), parent);
    return raw;
}

std::unique_ptr<Node> Node::CreateDetached(std::string name) {
    return std::unique_ptr<Node>(new Node(std::move(name)));
}

Node* Node::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) {
        log::Error(Format("GetChild: index {0} out of range for '{1}' with {2} children", index,
                          name_, ChildCount()));
        return nullptr;
    }
    return children_[static_cast<std::size_t>(index)].get();
}

// Starts at the parent, so a node is not a child of itself; SetParent tests that case separately.
bool Node::IsChildOf(const Node* ancestor) const {
    for (const Node* n = parent_; n; n = n->parent_) {
        if (n == ancestor) {
            return true;
        }
    }
    return false;
}

Node* Node::Root() {
    Node* n = this;
    while (n->parent_) {
        n = n->parent_;
    }
    return n;
}

// Goes down one name per path part; an empty path gives this node. The first child with a matching
// name is taken and there is no going back: if two children are called "a" and only the second
// holds "b", "a/b" gives null. Inactive children are found too.
Node* Node::Find(std::string_view path) const {
    const Node* current = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (const auto& child : current->children_) {
            if (child->name_ == part) {
                next = child.get();
                break;
            }
        }
        if (!next) {
            return nullptr;
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(current);
}

// --- activation ------------------------------------------------------------------------

void Node::SetActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    activeSelf_ = active;
    RefreshHierarchyActivity();
}

// A node is active in the hierarchy only if it is in the scene, not being destroyed, active itself
// and under an active parent. When the result is unchanged the walk stops, since children depend
// on this node only through that value.
void Node::RefreshHierarchyActivity() {
    const bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    const bool now = InScene() && !destroying_ && activeSelf_ && parentActive;
    if (now == activeInHierarchy_) {
        return;
    }
    // Stored before anything is notified, because the children read it through parent_ when they
    // refresh.
    activeInHierarchy_ = now;
    // Snapshots: hooks may add, remove or move components and children meanwhile.
    std::vector<Ref<Component>> components(components_.begin(), components_.end());
    for (auto& c : components) {
        // Skips a component that an earlier hook destroyed or that no longer belongs to this node.
        if (Component* component = c.Get(); component && component->node_ == this) {
            component->RefreshLiveState();
        }
    }
    std::vector<Ref<Node>> children(children_.begin(), children_.end());
    for (auto& c : children) {
        if (Node* child = c.Get(); child && child->parent_ == this) {
            child->RefreshHierarchyActivity();
        }
    }
}

// Sets only the scene pointer; activity depends on it but is not recomputed here.
void Node::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& child : children_) {
        child->SetSceneRecursive(scene);
    }
}

// --- hierarchy -------------------------------------------------------------------------

std::unique_ptr<Node> Node::DetachFromParent() {
    // Hands ownership to the caller, who must store the result or the whole subtree is destroyed.
    // A root is taken from the scene's list, any other node from its parent's.
    if (!parent_) {
        BH_ASSERT(scene_, "detaching a detached root");
        return scene_->TakeRoot(this);
    }
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const std::unique_ptr<Node>& n) { return n.get() == this; });
    BH_ASSERT(it != siblings.end(), "node missing from its parent's children");
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    parent_ = nullptr;
    return self;
}

void Node::SetParent(Node* parent, bool keepWorldPlacement) {
    // Setting the same parent again only moves the node to the end of its siblings.
    if (parent == parent_ && parent) {
        SetAsLastSibling();
        return;
    }
    // Must be checked before detaching: a node placed under its own descendant would form a loop
    // that owns itself, and walks up parent_ would not end.
    if (parent == this || (parent && parent->IsChildOf(this))) {
        log::Error(Format("SetParent: '{0}' cannot become a child of itself or of its own child",
                          name_));
        return;
    }
    BH_ASSERT(InScene() == (parent ? parent->InScene() : InScene()),
              "a node moves between the scene and a template only by Clone or Scene::Adopt");
    // Taken while the old parent is still linked, since LocalToWorld walks up parent_.
    const Affine world = LocalToWorld();
    std::unique_ptr<Node> self = DetachFromParent();
    if (parent) {
        parent_ = parent;
        parent->children_.push_back(std::move(self));
    } else {
        BH_ASSERT(scene_, "a template node needs a parent");
        scene_->AddRoot(std::move(self));
    }
    // Solves for the local placement that gives the old world one: under an unrotated, unscaled
    // parent at x = 10, a node at world x = 12 gets local x = 2. Without this the local values
    // stay and the node shifts with its new parent.
    if (keepWorldPlacement) {
        const Affine local = parent ? parent->WorldToLocal() * world : world;
        localPosition_ = local.Translation();
        localRotation_ = local.RotationDegrees();
        localScale_ = local.Scale();
        MarkLocalDirty();
    }
    // Last, so that hooks see the new parent and the final placement.
    RefreshHierarchyActivity();
}

int Node::GetSiblingIndex() const {
    if (!parent_) {
        return scene_ ? scene_->RootIndex(this) : 0;
    }
    const auto& siblings = parent_->children_;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void Node::SetSiblingIndex(int index) {
    if (!parent_) {
        if (scene_) {
            auto self = scene_->TakeRoot(this);
            scene_->InsertRoot(std::move(self), index);
        }
        return;
    }
    auto& siblings = parent_->children_;
    const int from = GetSiblingIndex();
    const int last = static_cast<int>(siblings.size()) - 1;
    // Out-of-range indices go to the nearest end.
    const int to = std::clamp(index, 0, last);
    if (from == to) {
        return;
    }
    std::unique_ptr<Node> self = std::move(siblings[static_cast<std::size_t>(from)]);
    siblings.erase(siblings.begin() + from);
    // The index is the final position, counted after the removal: moving A to 2 in A B C D leaves
    // B C D, then gives B C A D.
    siblings.insert(siblings.begin() + to, std::move(self));
}

// --- placement -------------------------------------------------------------------------

void Node::SetLocalPosition(Vec3 position) {
    localPosition_ = position;
    MarkLocalDirty();
}

void Node::SetLocalRotation(float degrees) {
    localRotation_ = degrees;
    MarkLocalDirty();
}

void Node::SetLocalScale(Vec3 scale) {
    localScale_ = scale;
    MarkLocalDirty();
}

// Rebuilt on demand: setters only mark it dirty, so several changes in a row cost one rebuild.
const Affine& Node::LocalMatrix() const {
    if (localDirty_) {
        localMatrix_ = Affine::FromTrs(localPosition_, localRotation_, localScale_);
        localDirty_ = false;
    }
    return localMatrix_;
}

// Multiplies each ancestor's matrix on the left, up to the root. The world result is not cached,
// so moving a parent needs no invalidation of its descendants.
Affine Node::LocalToWorld() const {
    Affine m = LocalMatrix();
    for (const Node* n = parent_; n; n = n->parent_) {
        m = n->LocalMatrix() * m;
    }
    return m;
}

void Node::SetPosition(Vec3 world) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

// A plain sum of angles, not wrapped: 350 under a parent at 20 gives 370.
float Node::Rotation() const {
    float degrees = localRotation_;
    for (const Node* n = parent_; n; n = n->parent_) {
        degrees += n->localRotation_;
    }
    return degrees;
}

void Node::SetRotation(float worldDegrees) {
    // Under a parent at 30 degrees, a world rotation of 90 is stored as 60.
    SetLocalRotation(worldDegrees - (parent_ ? parent_->Rotation() : 0.0f));
}

// --- components ------------------------------------------------------------------------

Component* Node::AttachComponent(std::unique_ptr<Component> component) {
    BH_ASSERT(component && !component->node_, "attaching a null or already attached component");
    Component* raw = component.get();
    raw->node_ = this;
    components_.push_back(std::move(component));
    // Comes after the owner and the list are set, because the live state is worked out for a
    // component already in place.
    raw->RefreshLiveState();
    return raw;
}

// --- cloning ---------------------------------------------------------------------------

void Node::CloneInto(Node& copy, CloneMap& map) const {
    // Records each original with its copy, so RemapTree can later redirect references. The name is
    // not copied here; the caller gives it when creating the copy.
    map.Add(this, &copy);
    copy.localPosition_ = localPosition_;
    copy.localRotation_ = localRotation_;
    copy.localScale_ = localScale_;
    copy.layer_ = layer_;
    copy.activeSelf_ = activeSelf_;
    for (const auto& component : components_) {
        if (component->DestroyRequested()) {
            continue;
        }
        std::unique_ptr<Component> c = component->Clone();
        // A component whose Clone returns null is left out of the copy.
        if (!c) {
            continue;
        }
        map.Add(component.get(), c.get());
        c->node_ = &copy;
        copy.components_.push_back(std::move(c));
    }
    for (const auto& child : children_) {
        if (child->destroyRequested_) {
            continue;
        }
        auto childCopy = std::unique_ptr<Node>(new Node(child->name_));
        childCopy->parent_ = &copy;
        child->CloneInto(*childCopy, map);
        copy.children_.push_back(std::move(childCopy));
    }
}

namespace {
// Each component's own remapping first, then the reference members its class registered, so a
// bind lists its fields once (in its registration) and needs no RemapReferences of its own.
void RemapTree(Node& node, const CloneMap& map, const ComponentRegistry& registry) {
    for (const auto& component : node.Components()) {
        component->RemapReferences(map);
        if (const ComponentEntry* entry = registry.FindFor(*component)) {
            entry->RemapMembers(*component, map);
        }
    }
    for (int i = 0; i < node.ChildCount(); ++i) {
        RemapTree(*node.GetChild(i), map, registry);
    }
}
}  // namespace

std::unique_ptr<Node> Node::CloneDetached() const {
    auto copy = std::unique_ptr<Node>(new Node(name_));
    CloneMap map;
    CloneInto(*copy, map);
    // Needs the finished map: a component may refer to a node further on in the tree, whose copy
    // does not exist until CloneInto has returned.
    RemapTree(*copy, map, ComponentRegistry::Global());
    return copy;
}

Node* Node::Clone(Node* parent) const {
    return Scene::Current().Adopt(CloneDetached(), parent);
}

void Node::Destroy() {
    if (destroyRequested_) {
        return;
    }
    // Only marks the node; a second call returns early, so it is queued once. Outside a scene
    // nothing is queued, but CloneInto skips a marked child.
    destroyRequested_ = true;
    if (scene_) {
        scene_->QueueDestroy(this);
    }
}

}  // namespace engine
