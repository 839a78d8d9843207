/*
 * Requests wait in queues held by the current service home and are worked off a step per frame.
 * Load appends a record; UpdateLoad moves the oldest one to the loading list and starts LoadAsset,
 * whose completion marks the record done and passes a successful asset on. InstantiateX appends to
 * a copy queue from which CopyOne takes one entry per call. InitInstance must run before queued
 * loads can start, because the component it makes hosts their routines. LoadCoroutine and
 * LoadScene bypass the queues, as do the raw package reads.
 */
#include "resources/resources_database.h"

#include <set>
#include <string>

#include "engine/assert.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "pools/pool.h"
#include "resources/asset_bundle_mgr.h"
#include "resources/package_reader.h"
#include "resources/path_utility.h"

namespace {

const PoolClassRegistrar<ResourcesDatabase::LoadInfo> kLoadInfoClass("ResourcesDatabase.LoadInfo");
const PoolClassRegistrar<ResourcesDatabase::InstantiateInfo> kInstantiateInfoClass(
    "ResourcesDatabase.InstantiateInfo");

constexpr const char* kNodeName = "ResourcesDatabase";

// The failures already told of: a resource that cannot be loaded is logged the first time
// only, however often it is asked for again (a sound played at every step).
struct LoggedFailures {
    std::set<std::string> said;
};

// The set's insert reports whether the key was new, so one lookup both tests and records it.
// Callers prefix the path with "load", "request" or "asset" and a newline: the stages of one
// failing path then count separately, and a missing request logs its detailed error and the
// general one once each. ResetQueues does not clear this set.
void ErrorOnce(const std::string& key, const std::string& message) {
    if (engine::Services::Current().Get<LoggedFailures>().said.insert(key).second) {
        engine::log::Error(message);
    }
}

void LogLoadFailed(const std::string& resource) {
    ErrorOnce("load\n" + resource, "加载的资源失败 resource:" + resource);
}

}  // namespace

struct ResourcesDatabase::Queues {
    LoadQueue toLoad;
    LoadQueue loading;
    InstantiateQueue instantiate;
    InstantiateQueue instantiateBall;
    engine::Ref<ResourcesDatabase> instance;
};

// The accessors below all come through here, so switching the current service home switches the
// queues and the component together.
ResourcesDatabase::Queues& ResourcesDatabase::State() {
    return engine::Services::Current().Get<Queues>();
}

ResourcesDatabase::LoadQueue& ResourcesDatabase::ToLoadList() {
    return State().toLoad;
}

ResourcesDatabase::LoadQueue& ResourcesDatabase::LoadingList() {
    return State().loading;
}

ResourcesDatabase::InstantiateQueue& ResourcesDatabase::instantiateList() {
    return State().instantiate;
}

ResourcesDatabase::InstantiateQueue& ResourcesDatabase::instantiateBallList() {
    return State().instantiateBall;
}

engine::Ref<ResourcesDatabase>& ResourcesDatabase::_instance() {
    return State().instance;
}

// Repeated calls are harmless while the component lives: the reference is tested first, so no
// second node is made.
void ResourcesDatabase::InitInstance() {
    if (_instance()) {
        return;
    }
    engine::Node* node = engine::Node::Create(kNodeName);
    node->SetKeepOnSceneChange(true);
    _instance() = node->AddComponent<ResourcesDatabase>();
}

ResourcesDatabase* ResourcesDatabase::Instance() {
    return _instance().Get();
}

void ResourcesDatabase::Load(const std::string& resource, AssetCallback notify) {
    if (resource.empty()) {
        engine::log::Error("resource path is null");
        return;
    }
    // A null `notify` is accepted here, since the completion in UpdateLoad tests it before
    // calling.
    std::shared_ptr<LoadInfo> info = Pool::New<LoadInfo>();
    info->Resource = resource;
    info->Notify = std::move(notify);
    info->IsDone = false;
    ToLoadList().push_back(std::move(info));
}

void ResourcesDatabase::InstantiateX(const Asset& object, NodeCallback callBack) {
    if (!object) {
        engine::log::Error("Want InstantiateX SourceObject Is Null!");
        return;
    }
    // CopyOne calls the callback without testing it, and calling an empty std::function throws, so
    // the requirement is enforced here, where the requester is still on the stack.
    BH_ASSERT(callBack != nullptr, "InstantiateX needs a callback for the copy");
    std::shared_ptr<InstantiateInfo> info = Pool::New<InstantiateInfo>();
    info->Source = object;
    info->CallBack = std::move(callBack);
    instantiateList().push_back(std::move(info));
}

engine::Node* ResourcesDatabase::InstantiateBall(const Asset& object, NodeCallback callBack) {
    if (!object) {
        engine::log::Error("Want InstantiateX SourceObject Is Null!");
        return nullptr;
    }
    BH_ASSERT(callBack != nullptr, "InstantiateBall needs a callback for the copy");
    std::shared_ptr<InstantiateInfo> info = Pool::New<InstantiateInfo>();
    info->Source = object;
    info->CallBack = std::move(callBack);
    instantiateBallList().push_back(std::move(info));
    return object.AsNode();
}

engine::Node* ResourcesDatabase::Instantiate(const Asset& object, engine::Node* parent) {
    engine::Node* source = object.AsNode();
    // An asset that is no node gives null here, which CopyOne turns into its error message.
    return source ? source->Clone(parent) : nullptr;
}

// Copies run before loads. The second copy queue is left out of the test below because nothing
// here drains it: one entry in it would keep asking for frames without end.
void ResourcesDatabase::Update() {
    UpdateInstantiate();
    UpdateLoad();
    // The queues take one request a frame: while any waits, the next frame should not wait
    // for input (a window sleeps after frames whose picture stood still).
    if (!instantiateList().empty() || !LoadingList().empty() || !ToLoadList().empty()) {
        engine::Engine::Current().WantNextFrameSoon();
    }
}

void ResourcesDatabase::CopyOne(InstantiateQueue& queue) {
    if (queue.empty()) {
        return;
    }
    // The entry leaves the queue before its callback runs, so a callback may queue further copies;
    // they land behind the waiting ones and are made by later calls.
    std::shared_ptr<InstantiateInfo> entry = std::move(queue.front());
    queue.pop_front();
    // A source destroyed while it waited is dropped silently: its requester is usually gone too.
    if (entry->Source) {
        if (engine::Node* copy = Instantiate(entry->Source)) {
            entry->CallBack(copy);
        } else {
            engine::log::Error(engine::Format(
                "InstantiateX: the copy of {0} is not a scene node; nothing was made",
                entry->Source.Describe()));
        }
    }
    Pool::Free(std::move(entry));
}

void ResourcesDatabase::UpdateInstantiate() {
    CopyOne(instantiateList());
}

void ResourcesDatabase::UpdateInstantiateBall() {
    CopyOne(instantiateBallList());
}

// A small state machine whose state is the loading list, which this method keeps at one entry at
// most. If the front is unfinished, nothing happens; if finished, it is only removed; if the list
// is empty, the next load starts. With A and B queued, one call starts A, a later one removes A,
// and the call after that starts B.
void ResourcesDatabase::UpdateLoad() {
    LoadQueue& loading = LoadingList();
    if (!loading.empty()) {
        if (loading.front()->IsDone) {
            std::shared_ptr<LoadInfo> done = std::move(loading.front());
            loading.pop_front();
            Pool::Free(std::move(done));
        }
        return;
    }
    LoadQueue& waiting = ToLoadList();
    if (waiting.empty()) {
        return;
    }
    // Tested before anything is popped, so without a component the requests stay in order and can
    // still start once InitInstance has run.
    ResourcesDatabase* owner = Instance();
    if (!owner) {
        engine::log::Error(
            "ResourcesDatabase.UpdateLoad: no component runs the loads; call "
            "ResourcesDatabase::InitInstance() first");
        return;
    }
    std::shared_ptr<LoadInfo> entry = std::move(waiting.front());
    waiting.pop_front();
    // Listed before the routine starts, because LoadAsset can reach its callback without ever
    // suspending, for example for a shader. The list and the completion share the record, which
    // keeps it alive for whichever finishes last.
    loading.push_back(entry);
    auto completion = [entry](const Asset& asset) {
        // Set ahead of the failure return and the callback, so a failed load also frees the
        // loading slot; otherwise the front would stay unfinished and block every later load.
        entry->IsDone = true;
        if (!asset) {
            LogLoadFailed(entry->Resource);
            return;
        }
        if (entry->Notify) {
            entry->Notify(asset);
        }
    };
    owner->StartRoutine(LoadAsset(entry->Resource, std::move(completion)));
}

// Both parameters are taken by value because the coroutine outlives the caller's statement:
// references could dangle after the first suspension. Each way out hands `notify` either the asset
// or an empty one, and callers decide what a failure means.
engine::Routine ResourcesDatabase::LoadAsset(std::string assetName, AssetCallback notify) {
    const std::string bundle = PathUtility::GetAbName(assetName);
    const std::string name = PathUtility::GetAssetName(assetName);
    // Shaders are fetched at once, without a request to poll. A missing shader logs nothing here;
    // the caller's wrapper reports it through the empty asset.
    if (bundle == PathUtility::ShaderBundleName) {
        const Asset shader = AssetBundleMgr::LoadFromShaderBundle(name);
        if (notify) {
            notify(shader);
        }
        co_return;
    }
    std::shared_ptr<AssetBundleRequest> request = AssetBundleMgr::LoadAssetAsync(bundle, name);
    if (!request) {
        ErrorOnce("request\n" + assetName,
                  "LoadAsset request is null, assetBundleName:" + bundle + " assetName:" + name);
        if (notify) {
            notify(Asset());
        }
        co_return;
    }
    // Polls once per frame. The local shared pointer holds the request across the suspensions.
    while (!request->IsDone()) {
        co_await engine::NextFrame{};
    }
    const Asset asset = request->GetAsset();
    if (!asset) {
        // Logged before `notify` runs, so the bundle and asset names precede the caller's general
        // failure message.
        ErrorOnce("asset\n" + assetName,
                  "LoadAsset request.asset Object == null, assetBundleName:" + bundle +
                      " assetName:" + name);
    }
    if (notify) {
        notify(asset);
    }
}

engine::Routine ResourcesDatabase::LoadCoroutine(std::string resource, AssetCallback notify) {
    if (resource.empty()) {
        engine::log::Error("resource path is null");
        co_return;
    }
    // Captures copies, since it runs from inside LoadAsset at a later time. It turns "asset or
    // none" into "called on success only", the same contract as Load.
    AssetCallback wrapper = [resource, notify](const Asset& asset) {
        if (!asset) {
            LogLoadFailed(resource);
            return;
        }
        if (notify) {
            notify(asset);
        }
    };
    // Named first: GCC 12 destroys a capturing lambda written inside a co_await expression
    // twice, freeing what it captured.
    engine::Routine load = LoadAsset(resource, std::move(wrapper));
    co_await load;
}

engine::Routine ResourcesDatabase::LoadScene(std::string levelName, ProgressCallback onProgress) {
    // Single mode makes the loaded scene replace the open one instead of adding to it.
    engine::Routine load = AssetBundleMgr::LoadLevelAsync(
        std::move(levelName), LoadSceneMode::Single, std::move(onProgress));
    co_await load;
}

std::optional<std::vector<std::uint8_t>> ResourcesDatabase::GetResourceData(
    const std::string& resource) {
    return PackageReader::GetResourceData(resource);
}

std::string ResourcesDatabase::GetResourceText(const std::string& resource) {
    return PackageReader::GetResourceText(resource);
}

std::size_t ResourcesDatabase::ToLoadCount() {
    return ToLoadList().size();
}
std::size_t ResourcesDatabase::LoadingCount() {
    return LoadingList().size();
}
std::size_t ResourcesDatabase::InstantiateCount() {
    return instantiateList().size();
}
std::size_t ResourcesDatabase::InstantiateBallCount() {
    return instantiateBallList().size();
}

// Clearing the lists does not invalidate a record that a running completion still holds, because
// the completion owns a share of it. With the reference reset, InitInstance makes a new node next
// time.
void ResourcesDatabase::ResetQueues() {
    ToLoadList().clear();
    LoadingList().clear();
    instantiateList().clear();
    instantiateBallList().clear();
    _instance().Reset();
}
