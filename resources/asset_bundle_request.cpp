/*
 * Puts off loading one asset until it is first polled in a later frame.
 */
#include "resources/asset_bundle_request.h"

#include "engine/time.h"
#include "resources/asset_bundle.h"
#include "resources/asset_bundle_mgr.h"

AssetBundleRequest::AssetBundleRequest(std::shared_ptr<AssetBundle> bundle, std::string assetName)
    : bundle_(std::move(bundle)),
      assetName_(std::move(assetName)),
      madeInFrame_(engine::time::Frame()) {}

bool AssetBundleRequest::IsDone() {
    if (done_ || engine::time::Frame() <= madeInFrame_) {
        return done_;
    }
    // Set before loading, so a failed load also counts as done and is not repeated by later polls.
    done_ = true;
    if (bundle_) {
        asset_ = AssetBundleMgr::LoadAssetNow(*bundle_, assetName_);
    }
    return true;
}
