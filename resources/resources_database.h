// ResourcesDatabase: loads resources by path and copies templates, spread over frames. One load
// is in flight at a time (ToLoadList -> LoadingList, oldest first) and at most one copy is made
// per frame (instantiateList); a finished load is removed in one frame and the next one starts
// in a later frame, so two loads start at least two frames apart. Request records come from the
// typed object pool, so queuing allocates nothing once the pools are warm.
//
// Loads go through the bundle manager (asset_bundle_mgr.h): a resource path names a bundle and
// an asset in it (PathUtility::GetAbName / GetAssetName); a load yields its Asset on a later
// frame, and only a successful load calls its callback. Raw files of the application package
// (tables) are read at once with GetResourceData / GetResourceText.
//
// Failures are logged with the texts below and skip the request; the queue goes on:
//   "resource path is null"                      Load/LoadCoroutine with an empty path
//   "Want InstantiateX SourceObject Is Null!"    InstantiateX of none
//   "加载的资源失败 resource:<path>"              a failed load (after the LoadAsset error)
//   "LoadAsset request is null, assetBundleName:<b> assetName:<a>"
//   "LoadAsset request.asset Object == null, assetBundleName:<b> assetName:<a>"
// The three load failures are logged the first time a resource fails only: a sound asked for
// at every step whose bundle is broken says so once, not at every step.
// A queued copy whose source was destroyed meanwhile is dropped without a message or callback;
// one whose source is not a node tree (a sprite, a sound) logs an error naming it.
//
// Limits: main thread only; the queues are static and outlive scenes; the component made by
// InitInstance lives for the whole game and drives the queues from its Update.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/routine.h"
#include "pools/ipool.h"
#include "resources/asset.h"

class ResourcesDatabase final : public engine::Cloneable<ResourcesDatabase> {
public:
    using AssetCallback = std::function<void(const Asset&)>;
    using NodeCallback = std::function<void(engine::Node*)>;
    using ProgressCallback = std::function<void(float)>;

    // A queued load (pooled).
    class LoadInfo final : public IPool {
    public:
        std::string Resource;
        AssetCallback Notify;
        bool IsDone = false;

        void Init() override {}
        void Reset() override {
            Resource.clear();
            Notify = nullptr;
            IsDone = false;
        }
        void Recycle() override {}
        void OnDestroy() override {}
    };

    // A queued copy (pooled).
    class InstantiateInfo final : public IPool {
    public:
        Asset Source;
        NodeCallback CallBack;

        void Init() override {}
        void Reset() override {}
        void Recycle() override {
            Source = Asset();
            CallBack = nullptr;
        }
        void OnDestroy() override {}
    };

    std::string TypeName() const override { return "ResourcesDatabase"; }

    // Makes the "ResourcesDatabase" node (kept on scene change) and its component once.
    static void InitInstance();
    static ResourcesDatabase* Instance();

    // Queues a load; `notify` runs on a later frame with the asset, only when the load succeeds.
    static void Load(const std::string& resource, AssetCallback notify);
    // Queues a copy of a template (or scene node); `callBack` (required) gets the copy, a new
    // root of the scene, on a later frame.
    static void InstantiateX(const Asset& object, NodeCallback callBack);
    // Copies at once into the scene (under `parent`, or at the root); null when `object` is not
    // a node tree or is gone.
    static engine::Node* Instantiate(const Asset& object, engine::Node* parent = nullptr);
    // Queues `object` on the second copy queue, which nothing drives (see UpdateInstantiateBall),
    // and answers the source itself as a node.
    static engine::Node* InstantiateBall(const Asset& object, NodeCallback callBack);

    // The loading routine the queue runs; `notify` gets the asset or none.
    static engine::Routine LoadAsset(std::string assetName, AssetCallback notify);
    // A load run by the caller itself, outside the queue.
    static engine::Routine LoadCoroutine(std::string resource, AssetCallback notify);
    // Replaces the open scene by the scene resource `levelName`, reporting progress 0..1.
    static engine::Routine LoadScene(std::string levelName, ProgressCallback onProgress);

    // A raw file of the application package: its bytes (none when missing or unreadable), and
    // its decoded text ("" when missing).
    static std::optional<std::vector<std::uint8_t>> GetResourceData(const std::string& resource);
    static std::string GetResourceText(const std::string& resource);

    // Per frame: one copy, then the load queue.
    void Update() override;
    static void UpdateInstantiate();
    static void UpdateLoad();
    // One copy from the second queue; the per-frame update does not run it.
    static void UpdateInstantiateBall();

    // Queue lengths, for tests and the scene dump.
    static std::size_t ToLoadCount();
    static std::size_t LoadingCount();
    static std::size_t InstantiateCount();
    static std::size_t InstantiateBallCount();

    // Drops every queued request without a callback and forgets the component: for tests,
    // which build a fresh engine per case (a load in flight dies with the old engine's
    // routines and would hold the queue for ever).
    static void ResetQueues();

private:
    using LoadQueue = std::deque<std::shared_ptr<LoadInfo>>;
    using InstantiateQueue = std::deque<std::shared_ptr<InstantiateInfo>>;
    // The queues and the component, in the current service home (made empty on first use).
    struct Queues;
    static Queues& State();
    static LoadQueue& ToLoadList();
    static LoadQueue& LoadingList();
    static InstantiateQueue& instantiateList();
    static InstantiateQueue& instantiateBallList();
    static engine::Ref<ResourcesDatabase>& _instance();

    static void CopyOne(InstantiateQueue& queue);
};
