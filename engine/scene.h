// Scene: the one tree of live nodes. It owns the root nodes, keeps the list of live
// components the frame loop updates, starts new components, and carries out destructions at
// the end of the frame. Queries that search the whole scene live here too.
//
// Limits: one scene at a time (Scene::Current); main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/node.h"

namespace engine {

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene the engine runs (asserts that there is one).
    static Scene& Current();
    static bool HasCurrent();

    int RootCount() const { return static_cast<int>(roots_.size()); }
    Node* GetRoot(int index) const;
    // Puts a detached tree into the scene, under `parent` or as a root; it wakes there.
    Node* Adopt(std::unique_ptr<Node> tree, Node* parent = nullptr);

    // First component of type T in the scene, depth first over the roots in order, that is not
    // being destroyed; only on active nodes unless asked for.
    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        for (const auto& root : roots_) {
            if (T* found = root->GetComponentInChildren<T>(includeInactive)) {
                return found;
            }
        }
        return nullptr;
    }
    // First node with this name, depth first, active or not.
    Node* FindNode(std::string_view name) const;

    // Destroys every root that is not marked to be kept (at the end of the frame).
    void ReplaceScene();

    // Frame stages driven by the engine's loop.
    void StartNewComponents();
    void UpdateComponents();
    void LateUpdateComponents();
    void ProcessDestructions();
    // Delivers a focus change to every live component.
    void BroadcastFocus(bool focused);

    std::size_t LiveComponentCount() const { return live_.size() - liveHoles_; }

private:
    friend class Node;
    friend class Component;

    void AddRoot(std::unique_ptr<Node> node);
    std::unique_ptr<Node> TakeRoot(Node* node);
    void InsertRoot(std::unique_ptr<Node> node, int index);
    int RootIndex(const Node* node) const;

    void RegisterLive(Component* component);
    void UnregisterLive(Component* component);
    void QueueStart(Component* component);
    void QueueDestroy(Object* object);
    void CompactLive();
    void DestroyNow(Node* node);
    void DestroyNow(Component* component);
    static void MarkDestroying(Node& node);
    static void CallOnDestroy(Node& node);
    static void FinishComponent(Component& component);

    std::vector<std::unique_ptr<Node>> roots_;
    std::vector<Component*> live_;
    std::size_t liveHoles_ = 0;
    int walking_ = 0;  // > 0 while the live list is being walked: removals leave holes
    std::vector<Ref<Component>> startQueue_;
    std::vector<ObjectId> destroyQueue_;
};

}  // namespace engine
