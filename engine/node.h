// Node: one object of the scene graph. It owns its children (in order) and its components,
// carries a name, an own active flag, a layer for camera culling and a placement relative to
// its parent (position, rotation about z in degrees, scale).
//
// A node is either in the scene (made with Node::Create, or a clone put into the scene) or
// detached: a template tree held by its owner, whose components never wake. Detached trees
// are copied into the scene with Clone; the copies wake as they arrive.
//
// Structure changes are immediate; walks over children (activation, destruction) iterate a
// snapshot, so a hook that re-parents or adds nodes does not disturb the walk in progress.
// Destroy is deferred to the end of the frame: until then the node works as before.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Scene;

class Node final : public Object {
public:
    // A new root node of the current scene, or a child of `parent`.
    static Node* Create(std::string name, Node* parent = nullptr);
    // A new node outside the scene (a template).
    static std::unique_ptr<Node> CreateDetached(std::string name);
    ~Node() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    // Activation. Every component below a node that changes activity hears OnEnable or
    // OnDisable once; a component's own enabled flag is kept.
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Hierarchy.
    Node* Parent() const { return parent_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Node* GetChild(int index) const;  // null (logged) when out of range
    // Moves this node under `parent` (null: a root of the scene) as its last child.
    // keepWorldPlacement keeps where it is on screen; otherwise its local placement is kept.
    void SetParent(Node* parent, bool keepWorldPlacement = true);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped to the valid range
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(INT32_MAX); }
    bool IsChildOf(const Node* ancestor) const;
    // The descendant at a path of child names joined by '/', or null.
    Node* Find(std::string_view path) const;
    // Root of this node's tree.
    Node* Root();

    // Placement relative to the parent.
    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 position);
    float LocalRotation() const { return localRotation_; }
    void SetLocalRotation(float degrees);
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 scale);

    // Placement in the world.
    Vec3 Position() const { return LocalToWorld().Translation(); }
    void SetPosition(Vec3 world);
    float Rotation() const;
    void SetRotation(float worldDegrees);
    Vec3 LossyScale() const { return LocalToWorld().Scale(); }
    Affine LocalToWorld() const;
    Affine WorldToLocal() const { return LocalToWorld().Inverse(); }
    Vec3 TransformPoint(Vec3 local) const { return LocalToWorld().TransformPoint(local); }
    Vec3 InverseTransformPoint(Vec3 world) const { return WorldToLocal().TransformPoint(world); }

    // Components.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        AttachComponent(std::move(component));
        return raw;
    }
    Component* AttachComponent(std::unique_ptr<Component> component);
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->DestroyRequested()) {
                return t;
            }
        }
        return nullptr;
    }
    // Depth first from this node; inactive nodes are skipped unless asked for, and nodes
    // being destroyed always are.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (destroyRequested_ || (!includeInactive && !activeInHierarchy_ && InScene())) {
            return nullptr;
        }
        if (T* own = GetComponent<T>()) {
            return own;
        }
        for (const auto& child : children_) {
            if (T* found = child->GetComponentInChildren<T>(includeInactive)) {
                return found;
            }
        }
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (destroyRequested_ || (!includeInactive && !activeInHierarchy_ && InScene())) {
            return;
        }
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->DestroyRequested()) {
                out.push_back(t);
            }
        }
        for (const auto& child : children_) {
            child->GetComponentsInChildren(out, includeInactive);
        }
    }

    // Copies of this tree with every component; the copy of a template is put in the scene
    // (under `parent`, or as a root) and wakes there. Placement of the copy's root is the
    // source's local placement, relative to the new parent. References into the tree point at
    // the copies: each component's RemapReferences, then the reference members its class
    // registered with ComponentRegistry::Global().
    Node* Clone(Node* parent = nullptr) const;
    std::unique_ptr<Node> CloneDetached() const;

    // Destroys this node, its children and their components at the end of the frame.
    void Destroy();
    bool DestroyRequested() const { return destroyRequested_; }

    // A root node so marked is kept when the scene is replaced.
    void SetKeepOnSceneChange(bool keep) { keepOnSceneChange_ = keep; }
    bool KeepOnSceneChange() const { return keepOnSceneChange_; }

    bool InScene() const { return scene_ != nullptr; }
    Scene* GetScene() const { return scene_; }

private:
    friend class Scene;
    friend class Component;
    explicit Node(std::string name);

    void RefreshHierarchyActivity();
    void SetSceneRecursive(Scene* scene);
    void MarkLocalDirty() { localDirty_ = true; }
    const Affine& LocalMatrix() const;
    std::unique_ptr<Node> DetachFromParent();
    void CloneInto(Node& copy, class CloneMap& map) const;

    std::string name_;
    Scene* scene_ = nullptr;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPosition_;
    float localRotation_ = 0;
    Vec3 localScale_ = Vec3::One();
    mutable Affine localMatrix_;
    mutable bool localDirty_ = true;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyRequested_ = false;
    bool destroying_ = false;
    bool keepOnSceneChange_ = false;
};

// Source-to-copy table of one clone, for components that refer to objects of their own tree.
class CloneMap {
public:
    void Add(const Object* source, Object* copy) { map_[source->Id().index] = {source->Id(), copy}; }
    // The copy of `ref`'s object when it belongs to the cloned tree, else `ref` unchanged.
    template <class T>
    Ref<T> Remap(const Ref<T>& ref) const {
        auto it = map_.find(ref.Id().index);
        if (it == map_.end() || !(it->second.source == ref.Id())) {
            return ref;
        }
        return Ref<T>(static_cast<T*>(it->second.copy));
    }
    // The same for a pointer to a live object (or null).
    template <class T>
    T* Remap(T* object) const {
        return object ? Remap(Ref<T>(object)).Get() : nullptr;
    }

private:
    struct Entry {
        ObjectId source;
        Object* copy;
    };
    std::unordered_map<std::uint32_t, Entry> map_;
};

template <class T>
T* Component::GetComponent() const {
    return node_ ? node_->GetComponent<T>() : nullptr;
}

}  // namespace engine
