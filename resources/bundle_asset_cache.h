// BundleAssetCache: every asset the bundle manager has loaded, by bundle and asset name, so a
// second load yields the same object; and the assets made from them (skeletons, animator
// controllers read from text assets), by resource path. It owns the detached trees of loaded
// templates. Nothing is ever dropped, except by Clear (tests).
//
// Decoding by manifest kind lives here too (Decode); a failed decode is logged by the engine's
// decoder, yields none and is not cached, so a later load tries again.
//
// Limits: main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component_registry.h"
#include "engine/node.h"
#include "resources/asset.h"
#include "resources/asset_bundle.h"

class BundleAssetCache {
public:
    // The cached asset, or the asset read from `bundle` now (cached when it decodes).
    Asset Load(const AssetBundle& bundle, const BundleAssetInfo& info,
               engine::AssetResolver& resolver);

    // Something made from a resource (a skeleton, a controller), under a key of the caller's.
    std::shared_ptr<const void> FindDerived(const std::string& key) const;
    void StoreDerived(const std::string& key, std::shared_ptr<const void> value);

    std::size_t Size() const { return assets_.size(); }
    void Clear();

private:
    Asset Decode(const AssetBundle& bundle, const BundleAssetInfo& info,
                 engine::AssetResolver& resolver);

    std::map<std::string, Asset> assets_;
    std::vector<std::unique_ptr<engine::Node>> templates_;
    std::map<std::string, std::shared_ptr<const void>> derived_;
};
