// The packer's asset resolver: answers a template's asset references from the content being
// packed, so a template that names a missing (or wrongly kinded) resource is refused, and notes
// every resource path a template used, from which the bundle dependencies follow. Sounds,
// fonts, skeletons and animator controllers are really decoded (once each), so a template
// cannot point at one the game could not load; pictures answer with a sprite of the right
// size and settings but no texture, since nothing is drawn.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "art.h"
#include "content_scan.h"
#include "engine/component_registry.h"

namespace packer {

class PackResolver final : public engine::AssetResolver {
public:
    PackResolver(const ContentSet& content, const std::map<std::string, Picture>& pictures)
        : content_(content), pictures_(pictures) {}

    std::shared_ptr<const engine::Sprite> ResolveSprite(std::string_view path) override;
    std::shared_ptr<engine::Texture> ResolveTexture(std::string_view path) override;
    std::shared_ptr<engine::AudioClip> ResolveAudioClip(std::string_view path) override;
    std::shared_ptr<engine::Font> ResolveFont(std::string_view path) override;
    std::shared_ptr<const engine::SkeletonData> ResolveSkeletonData(std::string_view path) override;
    std::shared_ptr<const engine::AnimatorController> ResolveAnimatorController(
        std::string_view path) override;
    std::shared_ptr<const engine::TextAsset> ResolveText(std::string_view path) override;

    // Resource paths asked for since the last TakeUsed.
    std::set<std::string> TakeUsed() { return std::exchange(used_, {}); }

private:
    // The resource at `path` when it is of `kind` (noted as used); null otherwise, with a
    // logged reason when it exists but is of another kind.
    const Resource* Find(std::string_view path, ResourceKind kind, std::string_view wanted);

    const ContentSet& content_;
    const std::map<std::string, Picture>& pictures_;
    std::set<std::string> used_;
    std::map<std::string, std::shared_ptr<const void>> decoded_;  // by kind letter + path
};

}  // namespace packer
