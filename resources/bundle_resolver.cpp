/*
 * Maps each kind of reference to one call on AssetBundleMgr and holds no state of its own.
 * Sprites, textures, audio clips, fonts and texts name the BundleAssetKind they want and convert
 * the answer to the matching type. Skeletons and animator controllers are built from text assets,
 * so they hand ResolveDerived a label and a function that parses the text.
 */
#include "resources/bundle_resolver.h"

#include "engine/animation.h"
#include "engine/skeleton.h"
#include "resources/asset_bundle_mgr.h"

// Sprites and textures both ask for the Picture kind; only the conversion at the end differs.
std::shared_ptr<const engine::Sprite> BundleResolver::ResolveSprite(std::string_view path) {
    return AssetBundleMgr::ResolveResource(path, BundleAssetKind::Picture).AsSprite();
}

std::shared_ptr<engine::Texture> BundleResolver::ResolveTexture(std::string_view path) {
    return AssetBundleMgr::ResolveResource(path, BundleAssetKind::Picture).AsTexture();
}

std::shared_ptr<engine::AudioClip> BundleResolver::ResolveAudioClip(std::string_view path) {
    return AssetBundleMgr::ResolveResource(path, BundleAssetKind::Audio).AsAudioClip();
}

std::shared_ptr<engine::Font> BundleResolver::ResolveFont(std::string_view path) {
    return AssetBundleMgr::ResolveResource(path, BundleAssetKind::Font).AsFont();
}

std::shared_ptr<const engine::TextAsset> BundleResolver::ResolveText(std::string_view path) {
    return AssetBundleMgr::ResolveResource(path, BundleAssetKind::Text).AsText();
}

std::shared_ptr<const engine::SkeletonData> BundleResolver::ResolveSkeletonData(
    std::string_view path) {
    // The label differs from the controllers' one below, and the text's own name goes to the
    // loader along with its content.
    return AssetBundleMgr::ResolveDerived<engine::SkeletonData>(
        path, "skeleton", [](const engine::TextAsset& text) {
            return engine::LoadSkeletonData(text.text, text.name);
        });
}

std::shared_ptr<const engine::AnimatorController> BundleResolver::ResolveAnimatorController(
    std::string_view path) {
    return AssetBundleMgr::ResolveDerived<engine::AnimatorController>(
        path, "controller", [](const engine::TextAsset& text) {
            return engine::LoadAnimatorController(text.text, text.name);
        });
}
