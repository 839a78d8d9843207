/*
 * Keeps the live list, the start queue and the destroy queue consistent while the hooks it calls
 * change them. Each walk over the live list raises walking_, so a component leaving during it
 * turns its entry into a null hole, and the outermost walk closes the holes when it ends. The
 * start and destroy queues are walked by index until they stop growing. Destruction runs in fixed
 * steps: mark, stop being live, finish, remove; a Ref is checked after each step that may run
 * hooks, because a hook can destroy the very object being handled.
 */
#include "engine/scene.h"

#include <algorithm>

#include "engine/assert.h"
#include "engine/log.h"
#include "engine/routine.h"

namespace engine {
namespace {
// Not an owner: the constructor sets it to the scene being built and the destructor clears it.
Scene* gCurrent = nullptr;
}

Scene::Scene() {
    BH_ASSERT(!gCurrent, "only one scene exists at a time");
    gCurrent = this;
}

Scene::~Scene() {
    // Everything still in the scene hears OnDisable and OnDestroy, as at any destruction.
    while (!roots_.empty()) {
        // The loop ends only because this call takes the root out of roots_. It reads back()
        // afresh each time, since hooks may have changed the list.
        DestroyNow(roots_.back().get());
    }
    // Cleared after the loop, so hooks run by the destruction can still use Scene::Current().
    gCurrent = nullptr;
}

Scene& Scene::Current() {
    BH_ASSERT(gCurrent, "no scene exists");
    return *gCurrent;
}

bool Scene::HasCurrent() { return gCurrent != nullptr; }

Node* Scene::GetRoot(int index) const {
    if (index < 0 || index >= RootCount()) {
        return nullptr;
    }
    return roots_[static_cast<std::size_t>(index)].get();
}

Node* Scene::Adopt(std::unique_ptr<Node> tree, Node* parent) {
    BH_ASSERT(tree && !tree->InScene() && !tree->parent_, "Adopt takes a detached root");
    BH_ASSERT(!parent || parent->scene_ == this, "Adopt under a node of another tree");
    Node* raw = tree.get();
    // The whole tree learns its scene before it is linked in, and activity is refreshed last, so
    // whatever wakes finds both its scene and its parent in place.
    raw->SetSceneRecursive(this);
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(std::move(tree));
    } else {
        roots_.push_back(std::move(tree));
    }
    raw->RefreshHierarchyActivity();
    return raw;
}

void Scene::AddRoot(std::unique_ptr<Node> node) {
    node->parent_ = nullptr;
    roots_.push_back(std::move(node));
}

void Scene::InsertRoot(std::unique_ptr<Node> node, int index) {
    // Out-of-range indices are pulled to the nearest end: with 3 roots, 7 becomes 3 (append) and
    // -2 becomes 0.
    const int to = std::clamp(index, 0, RootCount());
    roots_.insert(roots_.begin() + to, std::move(node));
}

std::unique_ptr<Node> Scene::TakeRoot(Node* node) {
    auto it = std::find_if(roots_.begin(), roots_.end(),
                           [node](const std::unique_ptr<Node>& n) { return n.get() == node; });
    BH_ASSERT(it != roots_.end(), "root missing from the scene");
    // Ownership moves out before the erase; erasing the entry while it still owned the node would
    // delete it.
    std::unique_ptr<Node> taken = std::move(*it);
    roots_.erase(it);
    return taken;
}

int Scene::RootIndex(const Node* node) const {
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        if (roots_[i].get() == node) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

namespace {
// A node is tested before its children, so a parent wins over a descendant of the same name, and
// an earlier child's whole subtree is searched before the next child.
Node* FindByName(Node* node, std::string_view name) {
    if (node->Name() == name) {
        return node;
    }
    for (int i = 0; i < node->ChildCount(); ++i) {
        if (Node* found = FindByName(node->GetChild(i), name)) {
            return found;
        }
    }
    return nullptr;
}
}  // namespace

Node* Scene::FindNode(std::string_view name) const {
    for (const auto& root : roots_) {
        if (Node* found = FindByName(root.get(), name)) {
            return found;
        }
    }
    return nullptr;
}

void Scene::ReplaceScene() {
    // The loop iterates roots_ directly, so it relies on Destroy leaving the list alone; the roots
    // go later, in ProcessDestructions.
    for (const auto& root : roots_) {
        if (!root->KeepOnSceneChange()) {
            root->Destroy();
        }
    }
}

// --- live components -------------------------------------------------------------------

void Scene::RegisterLive(Component* component) {
    // The component remembers its index in live_, so UnregisterLive needs no search. Whatever
    // moves an entry must update this number.
    component->updateSlot_ = static_cast<int>(live_.size());
    live_.push_back(component);
}

void Scene::UnregisterLive(Component* component) {
    const int slot = component->updateSlot_;
    // A negative slot means the component is not in the list, which makes a second call harmless.
    if (slot < 0) {
        return;
    }
    component->updateSlot_ = -1;
    if (walking_ > 0) {
        // Erasing here would shift entries under the walk: in [A, B, C], if B left during its own
        // Update, C would move to index 1 and the walk, going on to 2, would miss it. With a hole,
        // C stays at 2.
        live_[static_cast<std::size_t>(slot)] = nullptr;
        liveHoles_++;
        return;
    }
    // Outside a walk, close the gap now, keeping the order of the others.
    live_.erase(live_.begin() + slot);
    // Entries before the gap did not move, so renumbering starts at the gap.
    for (std::size_t i = static_cast<std::size_t>(slot); i < live_.size(); ++i) {
        if (live_[i]) {
            live_[i]->updateSlot_ = static_cast<int>(i);
        }
    }
}

void Scene::CompactLive() {
    if (liveHoles_ == 0) {
        return;
    }
    // Packs in place: out never passes the entry being read. [A, null, C] gives A slot 0 and C
    // slot 1, and the list shrinks to 2.
    std::size_t out = 0;
    for (Component* c : live_) {
        if (c) {
            c->updateSlot_ = static_cast<int>(out);
            live_[out++] = c;
        }
    }
    live_.resize(out);
    liveHoles_ = 0;
}

void Scene::QueueStart(Component* component) {
    // The flag keeps a component from being queued twice. The queue holds Refs, so one destroyed
    // while waiting reads as null later.
    if (!component->inStartQueue_) {
        component->inStartQueue_ = true;
        startQueue_.emplace_back(component);
    }
}

void Scene::StartNewComponents() {
    // Components made live by a Start are started in the same pass.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i].Get();
        if (!c) {
            continue;
        }
        // Cleared even if the component is not live now, so it can be queued again when it becomes
        // live.
        c->inStartQueue_ = false;
        if (c->live_ && !c->started_) {
            // Set before the call, so a component queued again from inside its own Start is not
            // started twice.
            c->started_ = true;
            c->Start();
        }
    }
    startQueue_.clear();
}

void Scene::UpdateComponents() {
    walking_++;
    const std::size_t count = live_.size();  // components made live now update next frame
    // count stays a valid bound because entries are nulled, not erased, while walking_ is above
    // zero.
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = live_[i];
        if (c && c->started_) {
            c->Update();
        }
    }
    walking_--;
    // A nested walk leaves the holes alone, since the outer one still relies on its indices.
    if (walking_ == 0) {
        CompactLive();
    }
}

void Scene::LateUpdateComponents() {
    walking_++;
    // Counted anew, so components registered during Update are in range; the started_ test passes
    // over those whose Start has not run.
    const std::size_t count = live_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = live_[i];
        if (c && c->started_) {
            c->LateUpdate();
        }
    }
    walking_--;
    if (walking_ == 0) {
        CompactLive();
    }
}

void Scene::BroadcastFocus(bool focused) {
    walking_++;
    const std::size_t count = live_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Unlike the update stages, this does not test started_, so a live component can hear a
        // focus change before its Start.
        if (Component* c = live_[i]) {
            c->OnApplicationFocus(focused);
        }
    }
    walking_--;
    if (walking_ == 0) {
        CompactLive();
    }
}

// --- destruction -----------------------------------------------------------------------

void Scene::QueueDestroy(Object* object) { destroyQueue_.push_back(object->Id()); }

void Scene::ProcessDestructions() {
    // Hooks run here may destroy more; those go in the same pass.
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
        // The queue holds ids, not pointers, so an object queued twice is simply not found the
        // second time.
        Object* object = detail::Resolve(destroyQueue_[i]);
        if (!object) {
            continue;  // already gone with its parent
        }
        if (auto* node = dynamic_cast<Node*>(object)) {
            DestroyNow(node);
        } else if (auto* component = dynamic_cast<Component*>(object)) {
            DestroyNow(component);
        }
    }
    destroyQueue_.clear();
}

// Marks the whole tree before any hook runs, so a hook on one node already sees the rest as being
// destroyed.
void Scene::MarkDestroying(Node& node) {
    node.destroyRequested_ = true;
    node.destroying_ = true;
    for (auto& component : node.components_) {
        component->destroyRequested_ = true;
        component->destroying_ = true;
    }
    for (auto& child : node.children_) {
        MarkDestroying(*child);
    }
}

void Scene::CallOnDestroy(Node& node) {
    // Iterates over a copy made of Refs, because OnDestroy may change the node's lists or destroy
    // entries not yet reached. A node's own components finish before those of its children.
    std::vector<Ref<Component>> components(node.components_.begin(), node.components_.end());
    for (auto& ref : components) {
        if (Component* c = ref.Get()) {
            FinishComponent(*c);
        }
    }
    std::vector<Ref<Node>> children(node.children_.begin(), node.children_.end());
    for (auto& ref : children) {
        if (Node* child = ref.Get()) {
            CallOnDestroy(*child);
        }
    }
}

void Scene::FinishComponent(Component& component) {
    Routines::StopAll(&component);
    // A component that never woke gets no OnDestroy. destroyed_ is set before the call, so the
    // hook runs at most once even if it leads back here.
    if (component.awake_ && !component.destroyed_) {
        component.destroyed_ = true;
        component.OnDestroy();
    }
}

void Scene::DestroyNow(Node* node) {
    Ref<Node> ref(node);
    // First the whole tree stops being live (OnDisable), then each component hears OnDestroy.
    MarkDestroying(*node);
    node->RefreshHierarchyActivity();
    if (!ref) {
        return;
    }
    CallOnDestroy(*node);
    if (!ref) {
        return;
    }
    // The node leaves its parent's or the scene's list before it is freed, so its destructor does
    // not run from inside an erase on that list.
    std::unique_ptr<Node> owned = node->DetachFromParent();
    owned.reset();
}

void Scene::DestroyNow(Component* component) {
    Ref<Component> ref(component);
    component->destroyRequested_ = true;
    component->destroying_ = true;
    component->RefreshLiveState();
    if (!ref) {
        return;
    }
    FinishComponent(*component);
    if (!ref) {
        return;
    }
    Node* node = component->node_;
    auto& list = node->components_;
    auto it = std::find_if(list.begin(), list.end(),
                           [component](const auto& c) { return c.get() == component; });
    // A hook may already have taken the component out of the list; then there is nothing to erase.
    if (it != list.end()) {
        list.erase(it);
    }
}

}  // namespace engine
