/*
 * Opens a bundle archive, turns its JSON manifest into a table of assets keyed by name, and
 * answers lookups from that table. Open reads the manifest entry and passes its bytes to
 * ParseManifest, and the bundle is made only once that succeeds. A manifest of the wrong overall
 * shape fails the whole bundle, while a bad entry is logged and left out and the rest still load.
 */
#include "resources/asset_bundle.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "resources/path_utility.h"

namespace {
using Json = nlohmann::json;

// Compares against BundleAssetKindName, so the words a manifest may use are exactly the ones that
// function returns, letter case included. A new kind has to be added both to this list and to that
// switch.
std::optional<BundleAssetKind> KindFromName(std::string_view name) {
    for (BundleAssetKind kind :
         {BundleAssetKind::Template, BundleAssetKind::Picture, BundleAssetKind::Audio,
          BundleAssetKind::Font, BundleAssetKind::Text}) {
        if (BundleAssetKindName(kind) == name) {
            return kind;
        }
    }
    return std::nullopt;
}

// A number that fits a float (settings beyond that are nonsense, and converting them would be
// undefined).
bool FiniteNumber(const Json& value) {
    constexpr double kLimit = 1e30;
    // The type is tested first because get<double>() throws on a value that is not a number.
    return value.is_number() && std::isfinite(value.get<double>()) &&
           std::fabs(value.get<double>()) <= kLimit;
}

// Sprite settings of a picture entry; a message when they are unusable.
std::optional<std::string> ReadSprite(const Json& sprite, BundleSpriteSettings& out) {
    // Settings that are absent leave the defaults in `out` alone. Values are written as they pass,
    // so after a failure `out` may be half filled and the caller has to discard it.
    if (!sprite.is_object()) {
        return "its sprite settings are not an object";
    }
    if (auto pivot = sprite.find("pivot"); pivot != sprite.end()) {
        if (!pivot->is_array() || pivot->size() != 2 || !FiniteNumber((*pivot)[0]) ||
            !FiniteNumber((*pivot)[1])) {
            return "its sprite pivot is not two numbers";
        }
        out.pivot = {(*pivot)[0].get<float>(), (*pivot)[1].get<float>()};
    }
    if (auto ppu = sprite.find("pixelsPerUnit"); ppu != sprite.end()) {
        if (!FiniteNumber(*ppu) || ppu->get<double>() <= 0) {
            return "its pixelsPerUnit is not a number above 0";
        }
        out.pixelsPerUnit = ppu->get<float>();
    }
    if (auto border = sprite.find("border"); border != sprite.end()) {
        if (!border->is_array() || border->size() != 4) {
            return "its sprite border is not four numbers";
        }
        // Collected locally so that no border side is written until all four have passed.
        float values[4];
        for (std::size_t i = 0; i < 4; ++i) {
            if (!FiniteNumber((*border)[i]) || (*border)[i].get<double>() < 0) {
                return "its sprite border is not four numbers of at least 0";
            }
            values[i] = (*border)[i].get<float>();
        }
        // The order in the manifest is left, bottom, right, top: [1, 2, 3, 4] gives left 1, bottom
        // 2, right 3 and top 4.
        out.borderLeft = values[0];
        out.borderBottom = values[1];
        out.borderRight = values[2];
        out.borderTop = values[3];
    }
    return std::nullopt;
}

}  // namespace

std::string_view BundleAssetKindName(BundleAssetKind kind) {
    switch (kind) {
        case BundleAssetKind::Template:
            return "template";
        case BundleAssetKind::Picture:
            return "picture";
        case BundleAssetKind::Audio:
            return "audio";
        case BundleAssetKind::Font:
            return "font";
        case BundleAssetKind::Text:
            return "text";
    }
    return "asset";
}

std::optional<std::map<std::string, BundleAssetInfo, std::less<>>> AssetBundle::ParseManifest(
    std::string_view json, std::string_view bundleName) {
    // The false turns off exceptions: malformed JSON comes back as a discarded value, which the
    // next test catches. That test must also ask contains() before using [], since [] on a const
    // object requires the key to exist.
    const Json document = Json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object() || !document.contains("assets") ||
        !document["assets"].is_array()) {
        engine::log::Error(engine::Format(
            "Bundle {0}: {1} is not a manifest (a JSON object with an \"assets\" array)",
            bundleName, ManifestEntry));
        return std::nullopt;
    }
    std::map<std::string, BundleAssetInfo, std::less<>> assets;
    // Advanced before any check, so entries left out are counted too and the logged number is the
    // zero-based place in the array: the third entry is asset 2.
    int index = -1;
    for (const Json& entry : document["assets"]) {
        ++index;
        // Only logs; every use has to be followed by continue.
        auto skip = [&](const std::string& why) {
            engine::log::Error(engine::Format("Bundle {0}: {1} asset {2} is left out: {3}",
                                              bundleName, ManifestEntry, index, why));
        };
        if (!entry.is_object()) {
            skip("it is not an object");
            continue;
        }
        const auto name = entry.find("name");
        const auto path = entry.find("path");
        const auto kind = entry.find("kind");
        if (name == entry.end() || !name->is_string() ||
            name->get_ref<const std::string&>().empty()) {
            skip("it has no name");
            continue;
        }
        BundleAssetInfo info;
        info.name = name->get<std::string>();
        // An entry may not list the manifest itself as an asset.
        if (!PathUtility::IsSafeRelativePath(info.name) || info.name == ManifestEntry) {
            skip("its name \"" + info.name + "\" is not an entry of the bundle");
            continue;
        }
        if (path == entry.end() || !path->is_string()) {
            skip("it has no resource path");
            continue;
        }
        info.path = path->get<std::string>();
        // A missing kind, one that is not a string and an unknown word all end up as nullopt and
        // share one message.
        const std::optional<BundleAssetKind> known =
            kind != entry.end() && kind->is_string()
                ? KindFromName(kind->get_ref<const std::string&>())
                : std::nullopt;
        if (!known) {
            skip("its kind is not one of template, picture, audio, font, text");
            continue;
        }
        info.kind = *known;
        // Sprite settings on other kinds are ignored without being checked; a picture that has
        // none keeps the defaults.
        if (info.kind == BundleAssetKind::Picture) {
            if (auto sprite = entry.find("sprite"); sprite != entry.end()) {
                if (auto fault = ReadSprite(*sprite, info.sprite)) {
                    skip(*fault);
                    continue;
                }
            }
        }
        // Tested last, so only accepted entries claim a name. If the first "a.png" has an unknown
        // kind, a valid second one is kept; if both are valid, the first wins. Names that differ
        // only in letter case count as different here.
        if (assets.count(info.name)) {
            skip("the name \"" + info.name + "\" is listed twice");
            continue;
        }
        // The key is its own copy because info.name leaves with info when that is moved into the
        // map.
        std::string key = info.name;
        assets.emplace(std::move(key), std::move(info));
    }
    // An empty "assets" array gives an empty table, which is a success and differs from nullopt.
    return assets;
}

std::shared_ptr<AssetBundle> AssetBundle::Open(const std::string& file, const std::string& name) {
    std::unique_ptr<BundleArchive> archive = BundleArchive::Open(file, name);
    if (!archive) {
        return nullptr;
    }
    const auto manifest = archive->Read(ManifestEntry);
    if (!manifest) {
        // Tells an absent manifest from one that is present but could not be read; the latter
        // returns null with no message from here.
        if (!archive->Has(ManifestEntry)) {
            engine::log::Error(engine::Format("Bundle {0}: {1} is missing", name, ManifestEntry));
        }
        return nullptr;
    }
    // The view borrows the bytes held by `manifest`, which outlives the call; the table that comes
    // back holds its own strings.
    auto assets = ParseManifest(
        std::string_view(reinterpret_cast<const char*>(manifest->data()), manifest->size()), name);
    if (!assets) {
        return nullptr;
    }
    auto bundle = std::shared_ptr<AssetBundle>(new AssetBundle(std::move(archive)));
    bundle->assets_ = std::move(*assets);
    return bundle;
}

const BundleAssetInfo* AssetBundle::Find(std::string_view assetName) const {
    // The exact spelling is tried first and wins over a match that differs in case. The pointer
    // refers into assets_, so it must not outlive the bundle.
    if (const auto it = assets_.find(assetName); it != assets_.end()) {
        return &it->second;
    }
    // Asset names are looked up ignoring letter case, as the bundle's own name is lower-cased.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // A linear scan in the map's order, so among names differing only in case the first in byte
    // order is found: with "A.png" and "a.png" listed, "A.PNG" gives "A.png".
    for (const auto& [name, info] : assets_) {
        // Sizes must agree first, because std::equal reads as many characters from assetName as
        // `name` has.
        if (name.size() == assetName.size() &&
            std::equal(name.begin(), name.end(), assetName.begin(),
                       [&](char a, char b) { return lower(a) == lower(b); })) {
            return &info;
        }
    }
    return nullptr;
}
