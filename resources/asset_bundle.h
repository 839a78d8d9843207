// AssetBundle: one open bundle, its archive and its manifest. The manifest ("manifest.json",
// written by the content packer, docs/content-pipeline.md) lists each asset's name (its entry
// in the archive), resource path, kind and, for pictures, the sprite settings.
//
// A bundle whose manifest is missing or malformed does not open (logged): without it nothing
// in the bundle could be told apart. A manifest entry that is unusable (no name, an unsafe
// name, an unknown kind, bad sprite settings) is left out with a logged error; the rest of the
// bundle stays usable.
//
// Limits: main thread only; the archive stays open while the bundle is.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math.h"
#include "resources/bundle_archive.h"

// What an asset of a bundle is, by its manifest kind.
enum class BundleAssetKind { Template, Picture, Audio, Font, Text };
std::string_view BundleAssetKindName(BundleAssetKind kind);

struct BundleSpriteSettings {
    engine::Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
};

struct BundleAssetInfo {
    std::string name;  // entry name and asset name
    std::string path;  // resource path
    BundleAssetKind kind = BundleAssetKind::Text;
    BundleSpriteSettings sprite;  // pictures only
};

class AssetBundle {
public:
    static constexpr std::string_view ManifestEntry = "manifest.json";

    // Opens the bundle file `file`, named `name`; null (logged) when it cannot be used.
    static std::shared_ptr<AssetBundle> Open(const std::string& file, const std::string& name);

    const std::string& Name() const { return archive_->Name(); }
    // The manifest entry of an asset name (an exact match, else the first that differs only in
    // ASCII letter case), or null.
    const BundleAssetInfo* Find(std::string_view assetName) const;
    const std::map<std::string, BundleAssetInfo, std::less<>>& Assets() const { return assets_; }
    std::optional<BundleArchive::Bytes> ReadAsset(const BundleAssetInfo& asset) const {
        return archive_->Read(asset.name);
    }

    // Reads a manifest's text into asset entries; null when it is no manifest at all.
    static std::optional<std::map<std::string, BundleAssetInfo, std::less<>>> ParseManifest(
        std::string_view json, std::string_view bundleName);

private:
    explicit AssetBundle(std::unique_ptr<BundleArchive> archive) : archive_(std::move(archive)) {}

    std::unique_ptr<BundleArchive> archive_;
    std::map<std::string, BundleAssetInfo, std::less<>> assets_;
};
