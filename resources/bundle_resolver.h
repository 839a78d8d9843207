// BundleResolver: answers a template's asset references from the bundles, through the bundle
// manager: a resource path names its bundle and asset (PathUtility::GetAbName / GetAssetName),
// the bundle is opened when it is not open yet, and the asset is loaded (once; the manager
// caches it). A reference to an asset of another kind is logged and answers none, as does a
// missing one; the template reader then refuses the template naming the field.
#pragma once

#include "engine/component_registry.h"

class BundleResolver final : public engine::AssetResolver {
public:
    std::shared_ptr<const engine::Sprite> ResolveSprite(std::string_view path) override;
    std::shared_ptr<engine::Texture> ResolveTexture(std::string_view path) override;
    std::shared_ptr<engine::AudioClip> ResolveAudioClip(std::string_view path) override;
    std::shared_ptr<engine::Font> ResolveFont(std::string_view path) override;
    std::shared_ptr<const engine::SkeletonData> ResolveSkeletonData(std::string_view path) override;
    std::shared_ptr<const engine::AnimatorController> ResolveAnimatorController(
        std::string_view path) override;
    std::shared_ptr<const engine::TextAsset> ResolveText(std::string_view path) override;
};
