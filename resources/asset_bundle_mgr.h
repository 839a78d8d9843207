// AssetBundleMgr: the bundle manager. It keeps the packed resource files (bundles, zips in the
// folder of packed files, PathUtility::AssetBundlePath) open and counts their users, knows from
// the bundle list which bundles each one needs, loads assets from open bundles on a later frame
// (LoadAssetAsync), loads scenes (LoadLevelAsync), and keeps every asset it loaded for the life
// of the game, so a second load of one asset yields the same object.
//
// Opening a bundle: one not yet open is opened at once with ReferencedCount 1, and so is every
// bundle the list names as its dependency (direct and indirect; the list holds them all, so the
// dependencies' own dependencies are not looked up again); one already open gains 1 and its
// dependencies are not visited. A bundle is "got" only while it and every dependency recorded
// for it are open. Closing takes 1 off; at 0 the bundle closes (what was loaded from it stays)
// and, with the flag, its recorded dependencies are closed the same way.
//
// Assets by manifest kind: a template is read with engine::ReadTemplate (the global component
// registry) into a detached tree that this manager owns, its asset references resolved through
// the bundles they live in (opened when needed); a picture becomes a sprite over a texture
// decoded from its PNG, with the manifest's sprite settings; sounds, fonts and texts are
// decoded by the engine. Skeletons and animator controllers are text assets read by the engine's
// loaders when a template asks for them.
//
// A scene is a template in a bundle: LoadLevelAsync loads it on a later frame and, in Single
// mode, destroys every root of the open scene not kept on scene change and puts a copy of the
// template's tree in as a new root (Additive only adds the copy).
//
// Failures (a bundle file missing, not a zip or without a manifest, a name that would reach
// outside the folder, a missing dependency, an asset that does not decode) are logged and fail
// only the request at hand. A bundle file that could not be opened is not read again: its
// cause is logged once and later opens of it fail at once, without a message.
//
// Limits: main thread only. The shader bundle stays empty: the game ships no shaders.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/routine.h"
#include "resources/asset.h"
#include "resources/asset_bundle.h"
#include "resources/asset_bundle_request.h"

enum class LoadSceneMode { Single, Additive };

struct LoadedAssetBundle {
    std::shared_ptr<AssetBundle> bundle;
    int ReferencedCount = 0;  // opens not yet matched by a close
};

class AssetBundleMgr {
public:
    static constexpr std::string_view BundleListFileName = "streamingassets.assetbundle";
    using ProgressCallback = std::function<void(float)>;

    // Reads the bundle list once. A list that cannot be read is logged and taken as empty, so
    // bundles still open (without dependencies).
    static void Initialize();
    static bool IsInitialized();

    static void OpenAssetBundle(const std::string& bundleName);
    // The open bundle when it and every dependency recorded for it are open; otherwise null.
    static LoadedAssetBundle* GetLoadedAssetBundle(const std::string& bundleName);
    // Opens the bundle and starts a load of `assetName` from it; null when it cannot be got.
    static std::shared_ptr<AssetBundleRequest> LoadAssetAsync(const std::string& bundleName,
                                                              const std::string& assetName);
    static void CloseAssetBundle(const std::string& bundleName, bool closeDependencies);
    // Loads the scene resource `sceneName` and reports progress 0..1 once per frame, at the end
    // of the frame, until it is done.
    static engine::Routine LoadLevelAsync(std::string sceneName, LoadSceneMode mode,
                                          ProgressCallback onProgress);
    // An asset of the shader bundle, at once; none while no shader bundle is held.
    static Asset LoadFromShaderBundle(const std::string& assetName);

    // An asset of an open bundle at once, from the cache or read now; none (logged when it
    // cannot be decoded) when the bundle holds no such asset.
    static Asset LoadAssetNow(const AssetBundle& bundle, std::string_view assetName);
    // The asset at a resource path, for a template's reference: its bundle is used when it can
    // be got and opened otherwise; none (logged when it is of another kind) when missing.
    static Asset ResolveResource(std::string_view resourcePath, BundleAssetKind wanted);
    // What `make` builds from the text asset at a resource path (a skeleton, a controller),
    // made once per path and kind (`what`, also used in messages) and kept; none when the text
    // is missing or `make` gives none.
    template <class T, class Make>
    static std::shared_ptr<const T> ResolveDerived(std::string_view resourcePath,
                                                   std::string_view what, Make make) {
        return std::static_pointer_cast<const T>(ResolveDerivedErased(
            resourcePath, what,
            [&make](const engine::TextAsset& text) -> std::shared_ptr<const void> {
                return make(text);
            }));
    }

    // 0 for a bundle that is not open.
    static int ReferencedCount(const std::string& bundleName);
    // The dependencies recorded for an open bundle (empty when none).
    static std::vector<std::string> RecordedDependencies(const std::string& bundleName);
    static std::size_t OpenBundleCount();

    // Forgets everything: list, open bundles, cache. For tests, which start each case afresh.
    static void Reset();

private:
    static std::shared_ptr<const void> ResolveDerivedErased(
        std::string_view resourcePath, std::string_view what,
        const std::function<std::shared_ptr<const void>(const engine::TextAsset&)>& make);
};
