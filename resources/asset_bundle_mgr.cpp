/*
 * Opens asset bundles by name with a reference count for each, opens and releases their listed
 * dependencies along with them, and turns resource paths into assets or whole scenes. All of it
 * works on one ManagerState in the current service home. Initialize has to come first, because
 * opening a bundle is refused until the bundle list is there. A load then runs from the resource
 * path to a bundle name and an asset name, through the manifest of the open bundle, into the
 * shared BundleAssetCache. Closing a bundle leaves that cache alone; Reset empties it.
 */
#include "resources/asset_bundle_mgr.h"

#include <map>
#include <optional>
#include <set>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine/services.h"
#include "resources/bundle_archive.h"
#include "resources/bundle_asset_cache.h"
#include "resources/bundle_list.h"
#include "resources/bundle_resolver.h"
#include "resources/path_utility.h"

namespace {

struct ManagerState {
    // No value means Initialize has not run. A list that could not be read is stored as an empty
    // one, so it still counts as initialized.
    std::optional<BundleList> bundleList;
    // An entry starts with a count of 1 and is erased when the count falls to 0, so being in the
    // map means being open.
    std::map<std::string, LoadedAssetBundle> openBundles;
    // Recorded only for a bundle that OpenAssetBundle itself opened and that has listed
    // dependencies; one opened as another's dependency gets no record.
    std::map<std::string, std::vector<std::string>> dependencies;
    // Held for shaders; the game ships none, so nothing fills it.
    std::shared_ptr<AssetBundle> shaderBundle;
    bool sceneLoading = false;
    BundleAssetCache cache;
    // Bundles whose file could not be opened: said once, not read again.
    std::set<std::string> unopenable;
};

// In the current service home: loaded assets live as long as the game, and the app's home is
// torn down while the engine that owns their objects still runs.
ManagerState& State() {
    return engine::Services::Current().Get<ManagerState>();
}

// Opens one bundle without looking at its dependencies: +1 when open, else from its file.
bool OpenOne(const std::string& bundleName) {
    ManagerState& state = State();
    if (auto it = state.openBundles.find(bundleName); it != state.openBundles.end()) {
        ++it->second.ReferencedCount;
        return true;
    }
    if (state.unopenable.count(bundleName)) {
        return false;
    }
    std::shared_ptr<AssetBundle> bundle =
        AssetBundle::Open(PathUtility::GetAbPath(bundleName), bundleName);
    if (!bundle) {
        // Initialize does not forget this failure; Reset does.
        state.unopenable.insert(bundleName);
        return false;
    }
    state.openBundles.emplace(bundleName, LoadedAssetBundle{std::move(bundle), 1});
    return true;
}

// Answers an empty list on failure, so the game can still open single bundles.
BundleList ReadBundleList() {
    const std::string name(AssetBundleMgr::BundleListFileName);
    std::unique_ptr<BundleArchive> archive =
        BundleArchive::Open(PathUtility::GetAbPath(name), name);
    std::optional<BundleArchive::Bytes> bytes;
    if (archive) {
        bytes = archive->Read(PathUtility::BundleListAssetName);
        // Tells an entry that is absent from one that is there but could not be read; the latter
        // gets just the general message below.
        if (!bytes && !archive->Has(PathUtility::BundleListAssetName)) {
            engine::log::Error(engine::Format("Bundle {0}: it holds no entry {1}", name,
                                              PathUtility::BundleListAssetName));
        }
    }
    if (!bytes) {
        engine::log::Error(engine::Format(
            "AssetBundleMgr: no bundle list could be read from {0}; bundles open without their "
            "dependencies",
            name));
        return {};
    }
    return BundleList::Parse(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), name);
}

// Tells `onProgress` the progress at the end of this frame.
void ReportAtEndOfFrame(const AssetBundleMgr::ProgressCallback& onProgress, float progress) {
    if (onProgress) {
        // Both values are captured by copy: the call comes after the routine has moved on, and the
        // progress told is the one read now.
        engine::scheduler::AfterFrame([onProgress, progress] { onProgress(progress); });
    }
}

// Clears the scene-load flag however the loading routine ends (also when it is dropped).
struct SceneLoadFlag {
    SceneLoadFlag() { State().sceneLoading = true; }
    ~SceneLoadFlag() { State().sceneLoading = false; }
    SceneLoadFlag(const SceneLoadFlag&) = delete;
    SceneLoadFlag& operator=(const SceneLoadFlag&) = delete;
};

}  // namespace

void AssetBundleMgr::Initialize() {
    ManagerState& state = State();
    // A second call changes nothing, so the counts of bundles already open survive it.
    if (state.bundleList) {
        return;
    }
    state.openBundles.clear();
    state.dependencies.clear();
    state.bundleList = ReadBundleList();
}

bool AssetBundleMgr::IsInitialized() {
    return State().bundleList.has_value();
}

void AssetBundleMgr::OpenAssetBundle(const std::string& bundleName) {
    ManagerState& state = State();
    if (!state.bundleList) {
        engine::log::Error(engine::Format(
            "AssetBundleMgr: cannot open the bundle {0}: call AssetBundleMgr::Initialize() first",
            bundleName));
        return;
    }
    if (auto it = state.openBundles.find(bundleName); it != state.openBundles.end()) {
        // The dependencies are not counted again. With A depending on B, opening A twice gives A a
        // count of 2 and B a count of 1.
        ++it->second.ReferencedCount;
        return;
    }
    if (!OpenOne(bundleName)) {
        return;
    }
    const std::vector<std::string>& dependencies = state.bundleList->DependenciesOf(bundleName);
    if (dependencies.empty()) {
        return;
    }
    // Recorded before the dependencies open and whether or not they do, so GetLoadedAssetBundle
    // can notice one that failed.
    state.dependencies[bundleName] = dependencies;
    for (const std::string& dependency : dependencies) {
        OpenOne(dependency);
    }
}

// Answers null also for an open bundle when one of its recorded dependencies is not open. The
// pointer goes into the map: opening other bundles leaves it valid, closing this one or Reset does
// not.
LoadedAssetBundle* AssetBundleMgr::GetLoadedAssetBundle(const std::string& bundleName) {
    ManagerState& state = State();
    const auto it = state.openBundles.find(bundleName);
    if (it == state.openBundles.end()) {
        return nullptr;
    }
    if (const auto deps = state.dependencies.find(bundleName); deps != state.dependencies.end()) {
        for (const std::string& dependency : deps->second) {
            if (!state.openBundles.count(dependency)) {
                return nullptr;
            }
        }
    }
    return &it->second;
}

// Adds one reference to the bundle per call, which CloseAssetBundle gives back. Null means the
// bundle or one of its dependencies is not open.
std::shared_ptr<AssetBundleRequest> AssetBundleMgr::LoadAssetAsync(const std::string& bundleName,
                                                                   const std::string& assetName) {
    OpenAssetBundle(bundleName);
    LoadedAssetBundle* loaded = GetLoadedAssetBundle(bundleName);
    if (!loaded) {
        return nullptr;
    }
    return std::make_shared<AssetBundleRequest>(loaded->bundle, assetName);
}

void AssetBundleMgr::CloseAssetBundle(const std::string& bundleName, bool closeDependencies) {
    ManagerState& state = State();
    const auto it = state.openBundles.find(bundleName);
    if (it == state.openBundles.end()) {
        engine::log::Warning(engine::Format(
            "AssetBundleMgr: the bundle {0} is not open; nothing to close", bundleName));
        return;
    }
    if (--it->second.ReferencedCount > 0) {
        // Its dependencies were counted once, when it opened: they are released when it closes.
        return;
    }
    state.openBundles.erase(it);
    const auto deps = state.dependencies.find(bundleName);
    if (deps == state.dependencies.end()) {
        return;
    }
    // Taken out of the map before the calls below, which may erase from the same map. As this
    // bundle is already gone, dependencies that name each other cannot recurse forever.
    const std::vector<std::string> dependencies = std::move(deps->second);
    state.dependencies.erase(deps);
    // When false, the record is gone all the same, and the dependencies keep the reference this
    // bundle took until they are closed by name.
    if (closeDependencies) {
        for (const std::string& dependency : dependencies) {
            CloseAssetBundle(dependency, true);
        }
    }
}

Asset AssetBundleMgr::LoadFromShaderBundle(const std::string& assetName) {
    const std::shared_ptr<AssetBundle>& shaders = State().shaderBundle;
    return shaders ? LoadAssetNow(*shaders, assetName) : Asset();
}

// Takes no reference and checks no kind; the caller has to hold the bundle open.
Asset AssetBundleMgr::LoadAssetNow(const AssetBundle& bundle, std::string_view assetName) {
    const BundleAssetInfo* info = bundle.Find(assetName);
    if (!info) {
        return {};
    }
    BundleResolver resolver;
    return State().cache.Load(bundle, *info, resolver);
}

Asset AssetBundleMgr::ResolveResource(std::string_view resourcePath, BundleAssetKind wanted) {
    const std::string bundleName = PathUtility::GetAbName(resourcePath);
    const std::string assetName = PathUtility::GetAssetName(resourcePath);
    LoadedAssetBundle* loaded = GetLoadedAssetBundle(bundleName);
    // A bundle that is open but lacks a dependency also reads as null above. Opening it again
    // would not help and would raise its count on every lookup.
    if (!loaded && !State().openBundles.count(bundleName)) {
        // Normally opened already as a dependency of the template's bundle; a list that missed
        // it must not cost the template its asset.
        OpenAssetBundle(bundleName);
        loaded = GetLoadedAssetBundle(bundleName);
    }
    if (!loaded) {
        return {};
    }
    const BundleAssetInfo* info = loaded->bundle->Find(assetName);
    if (!info) {
        return {};
    }
    if (info->kind != wanted) {
        engine::log::Error(engine::Format("{0} is a {1} asset, not a {2}", resourcePath,
                                          BundleAssetKindName(info->kind),
                                          BundleAssetKindName(wanted)));
        return {};
    }
    BundleResolver resolver;
    return State().cache.Load(*loaded->bundle, *info, resolver);
}

// The result's type is erased, and the cache tells entries apart by `what` and path alone, so each
// type made from a text needs its own `what`.
std::shared_ptr<const void> AssetBundleMgr::ResolveDerivedErased(
    std::string_view resourcePath, std::string_view what,
    const std::function<std::shared_ptr<const void>(const engine::TextAsset&)>& make) {
    // The line break keeps the two parts apart: without it "ab" + "c" and "a" + "bc" would share
    // one key.
    const std::string key = std::string(what) + '\n' + std::string(resourcePath);
    BundleAssetCache& cache = State().cache;
    if (auto made = cache.FindDerived(key)) {
        return made;
    }
    const std::shared_ptr<const engine::TextAsset> text =
        ResolveResource(resourcePath, BundleAssetKind::Text).AsText();
    if (!text) {
        return nullptr;
    }
    std::shared_ptr<const void> made = make(*text);
    // A null result is not stored, so the next call runs `make` again.
    if (made) {
        cache.StoreDerived(key, made);
    }
    return made;
}

// The name and callback are taken by value because the routine goes on over several frames, after
// the caller's arguments may be gone.
engine::Routine AssetBundleMgr::LoadLevelAsync(std::string sceneName, LoadSceneMode mode,
                                               ProgressCallback onProgress) {
    // Checked before anything is opened, so a dropped load takes no reference on the bundle.
    if (State().sceneLoading) {
        engine::log::Error(engine::Format(
            "LoadLevelAsync {0}: another scene is still loading; this load is dropped", sceneName));
        co_return;
    }
    const std::string bundleName = PathUtility::GetAbName(sceneName);
    const std::string assetName = PathUtility::GetAssetName(sceneName);
    std::shared_ptr<AssetBundleRequest> request = LoadAssetAsync(bundleName, assetName);
    if (!request) {
        engine::log::Error(engine::Format("LoadLevelAsync {0}: the bundle {1} cannot be opened",
                                          sceneName, bundleName));
        co_return;
    }
    // Made only past the check above: a dropped load holding one would clear the running load's
    // flag on its way out. No wait lies between check and flag, so two loads cannot both pass.
    const SceneLoadFlag loading;
    while (!request->IsDone()) {
        ReportAtEndOfFrame(onProgress, request->Progress());
        co_await engine::NextFrame{};
    }
    engine::Node* tree = request->GetAsset().AsNode();
    if (!tree) {
        engine::log::Error(engine::Format("LoadLevelAsync {0}: {1} holds no scene template {2}",
                                          sceneName, bundleName, assetName));
        co_return;
    }
    engine::Scene& scene = engine::Scene::Current();
    // Reached only once the template is in hand, so a failed load leaves the current scene as it
    // was.
    if (mode == LoadSceneMode::Single) {
        scene.ReplaceScene();
    }
    tree->Clone();
    ReportAtEndOfFrame(onProgress, 1.0f);
}

// Counts direct opens and opens as a dependency together: one of each gives 2. A bundle that is
// not open gives 0.
int AssetBundleMgr::ReferencedCount(const std::string& bundleName) {
    const auto it = State().openBundles.find(bundleName);
    return it == State().openBundles.end() ? 0 : it->second.ReferencedCount;
}

// May include names that failed to open; empty for a bundle that is closed or has no record.
std::vector<std::string> AssetBundleMgr::RecordedDependencies(const std::string& bundleName) {
    const auto it = State().dependencies.find(bundleName);
    return it == State().dependencies.end() ? std::vector<std::string>() : it->second;
}

std::size_t AssetBundleMgr::OpenBundleCount() {
    return State().openBundles.size();
}

// Drops every bundle whatever its count. Initialize must run again before the next open, and files
// that failed earlier are then tried anew.
void AssetBundleMgr::Reset() {
    ManagerState& state = State();
    state.bundleList.reset();
    state.openBundles.clear();
    state.dependencies.clear();
    state.shaderBundle.reset();
    state.sceneLoading = false;
    state.cache.Clear();
    state.unopenable.clear();
}
