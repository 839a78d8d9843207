// Component: behaviour attached to a node. The engine calls its hooks at fixed points of the
// frame; the order is written down once, in docs/architecture.md ("Life cycle"), and tested.
//
//   Awake      once, when the component first sits on a node that is active in the scene
//   OnEnable   each time it becomes live (enabled, on an active node in the scene)
//   Start      once, before its first Update
//   Update, LateUpdate   every frame while live
//   OnDisable  each time it stops being live (disabled, node deactivated, or destroyed)
//   OnDestroy  once, at the end of the frame it was destroyed in, if it ever woke
//
// Components kept by others across frames are held through Ref<T>. A component that can be
// copied with its node (templates, pools) derives from Cloneable<Self> or overrides Clone.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/object.h"

namespace engine {

class Node;
class Scene;
class Routine;
struct Contact;
class CloneMap;

class Component : public Object {
public:
    Component() = default;
    // Copies carry the settings of a component, never its node or life-cycle state.
    Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override;

    Node& GetNode() const { return *node_; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on a node active in the scene, and not yet destroyed: its hooks run.
    bool IsLive() const { return live_; }

    template <class T>
    T* GetComponent() const;

    // Destroys this component at the end of the frame.
    void Destroy();
    bool DestroyRequested() const { return destroyRequested_; }

    // Runs a stepped routine owned by this component: its first step runs at once, later steps
    // on later frames; it ends when it returns or when this component is destroyed.
    void StartRoutine(Routine routine);
    void StopAllRoutines();

    // The class name shown in scene dumps and used by the template loader.
    virtual std::string TypeName() const;

    // A copy of this component for a cloned node. The default refuses (logged) and returns
    // null: components that may be cloned say so by deriving from Cloneable.
    virtual std::unique_ptr<Component> Clone() const;
    // After a whole tree was cloned: points references into the source tree at the copies.
    virtual void RemapReferences(const CloneMap& map) {}

    // Hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnContactBegin(const Contact& contact) {}
    virtual void OnContactStay(const Contact& contact) {}
    virtual void OnContactEnd(const Contact& contact) {}
    virtual void OnApplicationFocus(bool focused) {}

private:
    friend class Node;
    friend class Scene;

    // Brings the live state in line with enabled flag and node activity, calling Awake,
    // OnEnable or OnDisable as needed (each at most once per change).
    void RefreshLiveState();

    Node* node_ = nullptr;
    bool enabled_ = true;
    bool awake_ = false;
    bool live_ = false;
    bool started_ = false;
    bool inStartQueue_ = false;
    bool destroyRequested_ = false;
    bool destroying_ = false;  // its destruction is being carried out: it never goes live again
    bool destroyed_ = false;   // OnDestroy has run
    int updateSlot_ = -1;  // index in the scene's list of live components, or -1
};

// Gives a component class its Clone through its copy constructor.
template <class Derived, class Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace engine
