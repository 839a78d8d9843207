// SingBase<T>: the lazily made singleton scene component shared by PoolMgr, TipsMgr and
// TipsCoinMgr. T::Instance() answers the T it found last while that one is still live; once it
// is gone it looks for a live T anywhere in the current scene (so a T placed in the scene by
// other means is found too) and, when there is none, makes a root node "TipsBase" + T's class
// name carrying a new T, kept across scene changes. The T found is kept in the current service
// home (engine::Services), so a new home starts with a fresh lookup.
//
// Limits: needs a current scene. The lock (one per T) guards the lookup-or-create against
// re-entry from another thread; the game itself calls it from the main thread only.
#pragma once

#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/component.h"
#include "engine/component_registry.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/services.h"

template <class T>
class SingBase : public engine::Component {
public:
    // The live T of the scene, made on first need. Valid for the current call; keep a Ref.
    static T* Instance() {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        engine::Ref<T>& found = engine::Services::Current().HandleOf<T>();
        if (T* cached = found.Get(); cached && cached->IsLive()) {
            return cached;
        }
        found = FindLive();
        if (!found) {
            engine::Node* node = engine::Node::Create(NodeName());
            found = node->AddComponent<T>();
            node->SetKeepOnSceneChange(true);
        }
        return found.Get();
    }

    // The name of the node Instance() makes: "TipsBase" + the class name.
    static std::string NodeName() {
        return "TipsBase" + engine::registry_detail::ShortTypeName(typeid(T));
    }

protected:
    SingBase() = default;

private:
    // First T, depth first over the scene's roots in order, that is enabled on an active node
    // and not being destroyed.
    static engine::Ref<T> FindLive() {
        engine::Scene& scene = engine::Scene::Current();
        std::vector<T*> found;
        for (int i = 0; i < scene.RootCount(); ++i) {
            found.clear();
            scene.GetRoot(i)->template GetComponentsInChildren<T>(found);
            for (T* candidate : found) {
                if (candidate->IsLive()) {
                    return engine::Ref<T>(candidate);
                }
            }
        }
        return nullptr;
    }

    static inline std::recursive_mutex _lock;
};
