/*
 * Turns the raw bytes of a bundle entry into an engine object and remembers the result. Load looks
 * in the asset map first and calls Decode on a miss; Decode picks the engine's decoder by manifest
 * kind. Template assets point at trees held in a separate list, so the maps and that list must
 * live and be cleared together. Derived objects are only stored and found here; the caller builds
 * them.
 */
#include "resources/bundle_asset_cache.h"

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/template.h"
#include "engine/texture.h"
#include "engine/ui_text.h"

namespace {

// The newline marks where the bundle name ends; without it, "a" + "bc" and "ab" + "c" would share
// one key.
std::string CacheKey(const AssetBundle& bundle, std::string_view assetName) {
    return bundle.Name() + '\n' + std::string(assetName);
}

// A view without a copy: it is valid only while `bytes` lives and is not moved from.
std::string_view AsText(const BundleArchive::Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// `texture` must not be null, and its size has to be read before the pointer is moved into the
// sprite.
std::shared_ptr<const engine::Sprite> MakeSprite(const BundleAssetInfo& info,
                                                 std::shared_ptr<engine::Texture> texture) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = info.path;
    // The picture is the sprite: no sprite sheets, so the region is the whole texture.
    sprite->region = {0, 0, texture->Width(), texture->Height()};
    sprite->texture = std::move(texture);
    sprite->pivot = info.sprite.pivot;
    sprite->pixelsPerUnit = info.sprite.pixelsPerUnit;
    sprite->borderLeft = info.sprite.borderLeft;
    sprite->borderBottom = info.sprite.borderBottom;
    sprite->borderRight = info.sprite.borderRight;
    sprite->borderTop = info.sprite.borderTop;
    return sprite;
}

}  // namespace

Asset BundleAssetCache::Load(const AssetBundle& bundle, const BundleAssetInfo& info,
                             engine::AssetResolver& resolver) {
    const std::string key = CacheKey(bundle, info.name);
    if (const auto it = assets_.find(key); it != assets_.end()) {
        return it->second;
    }
    // Decoding a template may load further assets through `resolver`, so no map iterator is held
    // across this call.
    Asset asset = Decode(bundle, info, resolver);
    if (asset) {
        assets_.emplace(key, asset);
    }
    return asset;
}

Asset BundleAssetCache::Decode(const AssetBundle& bundle, const BundleAssetInfo& info,
                               engine::AssetResolver& resolver) {
    std::optional<BundleArchive::Bytes> bytes = bundle.ReadAsset(info);
    if (!bytes) {
        engine::log::Error(engine::Format("Bundle {0}: the asset {1} ({2}) has no readable entry",
                                          bundle.Name(), info.name, info.path));
        return {};
    }
    switch (info.kind) {
        case BundleAssetKind::Template: {
            std::unique_ptr<engine::Node> tree =
                engine::ReadTemplate(AsText(*bytes), info.path, resolver);
            if (!tree) {
                return {};
            }
            Asset asset = Asset::FromNode(info.path, tree.get());
            // Moving the unique_ptr leaves the node at its address, so the pointer already given
            // to the asset stays valid, even when the vector grows.
            templates_.push_back(std::move(tree));
            return asset;
        }
        case BundleAssetKind::Picture: {
            std::shared_ptr<engine::Texture> texture =
                engine::DecodeOwnedTexture(std::move(*bytes), info.path);
            if (!texture) {
                return {};
            }
            return Asset::FromSprite(info.path, MakeSprite(info, std::move(texture)));
        }
        case BundleAssetKind::Audio:
            return Asset::FromAudioClip(info.path, engine::AudioClip::Decode(*bytes, info.path));
        case BundleAssetKind::Font:
            return Asset::FromFont(info.path,
                                   engine::Font::FromBytes(std::move(*bytes), info.path));
        case BundleAssetKind::Text:
            // The text is copied into a string because `bytes` ends with this call.
            return Asset::FromText(info.path,
                                   std::make_shared<const engine::TextAsset>(
                                       engine::TextAsset{info.path, std::string(AsText(*bytes))}));
    }
    // Each case returns, so only a kind without a case gets here.
    return {};
}

std::shared_ptr<const void> BundleAssetCache::FindDerived(const std::string& key) const {
    const auto it = derived_.find(key);
    return it == derived_.end() ? nullptr : it->second;
}

void BundleAssetCache::StoreDerived(const std::string& key, std::shared_ptr<const void> value) {
    // Replaces an earlier value under the same key; holders of the old one keep it alive through
    // their own pointer.
    derived_[key] = std::move(value);
}

void BundleAssetCache::Clear() {
    assets_.clear();
    derived_.clear();
    // Destroys the template trees, so node pointers taken from earlier template assets must no
    // longer be used.
    templates_.clear();
}
