/*
 * Moves a component through its life cycle. RefreshLiveState compares the live state it should
 * have with the one it has, and calls hooks only on a difference. The scene keeps the list of live
 * components and the queues for Start and for destruction, so Destroy only sets a flag and queues.
 */
#include "engine/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/routine.h"
#include "engine/scene.h"

namespace engine {

Component::~Component() {
    // Deleted while still registered: it leaves the scene's list so no dangling pointer stays
    // there, but OnDisable is not called.
    if (updateSlot_ >= 0 && node_ && node_->scene_) {
        node_->scene_->UnregisterLive(this);
    }
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    RefreshLiveState();
}

void Component::RefreshLiveState() {
    if (!node_ || !node_->InScene()) {
        return;
    }
    if (!awake_ && node_->ActiveInHierarchy() && !destroying_) {
        // Set before the call, so an Awake that leads back here does not run twice. A disabled
        // component wakes too, as enabled_ is not asked.
        awake_ = true;
        Awake();
    }
    // Worked out after Awake, which may itself have changed the enabled flag or the node.
    const bool want = enabled_ && !destroying_ && node_ && node_->ActiveInHierarchy();
    if (want == live_) {
        return;
    }
    Scene* scene = node_->scene_;
    // Updated before the hooks, so a hook that calls SetEnabled is compared with the new state.
    live_ = want;
    if (want) {
        scene->RegisterLive(this);
        if (!started_) {
            scene->QueueStart(this);
        }
        OnEnable();
    } else {
        scene->UnregisterLive(this);
        OnDisable();
    }
}

void Component::Destroy() {
    if (destroyRequested_) {
        return;
    }
    destroyRequested_ = true;
    if (node_ && node_->scene_) {
        node_->scene_->QueueDestroy(this);
    }
}

void Component::StartRoutine(Routine routine) {
    Routines::Start(this, std::move(routine));
}

void Component::StopAllRoutines() { Routines::StopAll(this); }

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    // The demangled name is allocated with malloc and already copied into name; freeing null is
    // harmless.
    std::free(demangled);
    // Show the class name alone, without its namespaces.
    if (auto colon = name.rfind("::"); colon != std::string::npos) {
        // For engine::Camera the last "::" is at 6, so the name from 8 on is Camera.
        name = name.substr(colon + 2);
    }
    return name;
}

std::unique_ptr<Component> Component::Clone() const {
    log::Error(Format("Component {0} cannot be cloned; its copy is left out", TypeName()));
    return nullptr;
}

}  // namespace engine
