// AssetBundleRequest: an asynchronous load of one asset from an open bundle. It completes on a
// frame later than the one it was made in: the first time IsDone is asked on such a frame, the
// asset is read (or taken from the bundle manager's cache) and the request is done; GetAsset
// then yields it, or none when the bundle holds no such asset or it cannot be read.
//
// The request holds its bundle, so it completes even if the bundle is closed meanwhile.
// Limits: main thread only; frames are counted by the running engine.
#pragma once

#include <memory>
#include <string>

#include "resources/asset.h"

class AssetBundle;

class AssetBundleRequest {
public:
    AssetBundleRequest(std::shared_ptr<AssetBundle> bundle, std::string assetName);

    bool IsDone();
    // 0 while waiting, 1 once done.
    float Progress() const { return done_ ? 1.0f : 0.0f; }
    const Asset& GetAsset() const { return asset_; }
    const std::string& AssetName() const { return assetName_; }

private:
    std::shared_ptr<AssetBundle> bundle_;
    std::string assetName_;
    int madeInFrame_ = 0;
    bool done_ = false;
    Asset asset_;
};
