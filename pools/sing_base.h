// SingBase<T>: the lazily made singleton scene component shared by PoolMgr, TipsMgr and
// TipsCoinMgr. T::Instance() looks for a live T anywhere in the current scene on every call
// (so a T placed in the scene by other means is found too) and, when there is none, makes a
// root node "TipsBase" + T's class name carrying a new T, kept across scene changes.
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

template <class T>
class SingBase : public engine::Component {
public:
    // The live T of the scene, made on first need. Valid for the current call; keep a Ref.
    static T* Instance() {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        _instance = FindLive();
        if (!_instance) {
            engine::Node* node = engine::Node::Create(NodeName());
            _instance = node->AddComponent<T>();
            node->SetKeepOnSceneChange(true);
        }
        return _instance.Get();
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

    static inline engine::Ref<T> _instance;
    static inline std::recursive_mutex _lock;
};
