/*
 * Turns a content folder into the package zip, one zip per asset bundle and a list of which
 * bundles need which. Pack works in stages that feed one another: a first loop checks the
 * resources and sorts them into package or bundles, a second reads the templates against the
 * finished pictures and notes dependencies, and both gather the texts shown. The game's font is
 * made from those texts, and writing starts after that, so a content check that fails throws
 * before any bundle or the package is replaced.
 */
#include "packer.h"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "code_texts.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/template.h"
#include "engine/ui_text.h"
#include "font_subset.h"
#include "pack_error.h"
#include "pack_resolver.h"
#include "resources/path_utility.h"
#include "shown_texts.h"
#include "table_check.h"
#include "zip_writer.h"

namespace packer {
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr const char* kGameFontResource = "ui/fonts/wqy-microhei.ttf";
// The face of the system's collection the game's font is cut from (WenQuanYi Micro Hei; face 1
// is its monospaced sibling).
constexpr unsigned kGameFontFace = 0;
constexpr const char* kManifestEntry = "manifest.json";
constexpr const char* kBundleListFile = "streamingassets.assetbundle";

// One entry of a bundle in the making. resource points into Pack's ContentSet, which must outlive
// it; a std::map keeps its elements in place, so the pointer survives later insertions. When the
// game's font is to be cut, its bytes stay empty until PackGameFont fills them.
struct PackedAsset {
    std::string name;
    const Resource* resource;
    std::vector<std::uint8_t> bytes;
    Json manifest;
};

struct Bundle {
    std::vector<PackedAsset> assets;
    // Names of the bundles that this bundle's templates refer to, without its own name.
    // AllDependencies adds the indirect ones.
    std::set<std::string> directDependencies;
};

// These words go into each bundle's manifest, so changing one changes the packed output. Without a
// default label, compilers can warn when a new kind has no case.
const char* KindName(ResourceKind kind) {
    switch (kind) {
        case ResourceKind::Table:
            return "table";
        case ResourceKind::Template:
            return "template";
        case ResourceKind::Picture:
            return "picture";
        case ResourceKind::Audio:
            return "audio";
        case ResourceKind::Font:
            return "font";
        case ResourceKind::Text:
            return "text";
    }
    return "asset";
}

// Every error the engine logged while a check ran, joined, without the source's own prefix.
std::string LoggedErrors(const engine::LogCapture& capture, const std::string& prefix) {
    std::string text;
    for (const engine::LogEntry& e : capture.Entries()) {
        if (e.level != engine::LogLevel::Error) {
            continue;
        }
        std::string message = e.message;
        // The prefix usually repeats the file's name, which PackError puts in front anyway. With
        // the prefix "Template x: ", the message "Template x: bad" becomes "bad"; an empty prefix
        // removes nothing.
        if (message.rfind(prefix, 0) == 0) {
            message = message.substr(prefix.size());
        }
        text += text.empty() ? message : "; " + message;
    }
    // A check can fail without an error having been logged; the message still needs a fault to
    // state.
    return text.empty() ? "cannot be read" : text;
}

void CheckAudio(const Resource& r, const std::vector<std::uint8_t>& bytes) {
    // Created before the decoding, so that it is in place when the decoder logs its reason.
    engine::LogCapture capture;
    if (!engine::AudioClip::Decode(bytes, r.display)) {
        // This has to match the start of the logged message exactly; otherwise the message is kept
        // whole and names the file twice.
        throw PackError(r.display, LoggedErrors(capture, "AudioClip '" + r.display +
                                                             "' not "
                                                             "loaded: "));
    }
}

void CheckFont(const Resource& r, const std::vector<std::uint8_t>& bytes) {
    engine::LogCapture capture;
    if (!engine::Font::FromBytes(bytes, r.display)) {
        throw PackError(r.display, LoggedErrors(capture, ""));
    }
}

// Width and height come from the finished picture, not from the settings, where 0 stands for the
// SVG's own size. The border order is left, bottom, right, top.
Json SpriteManifest(const Resource& r, const Picture& p) {
    const SpriteSettings& s = r.sprite;
    return Json{{"width", p.width},
                {"height", p.height},
                {"pivot", {s.pivotX, s.pivotY}},
                {"pixelsPerUnit", s.pixelsPerUnit},
                {"border", {s.borderLeft, s.borderBottom, s.borderRight, s.borderTop}}};
}

// All bundles each bundle needs, direct and through the bundles it needs.
std::map<std::string, std::set<std::string>> AllDependencies(
    const std::map<std::string, Bundle>& bundles) {
    std::map<std::string, std::set<std::string>> all;
    for (const auto& [name, bundle] : bundles) {
        // Indexing creates the entry even for a bundle that needs nothing, so it still gets its
        // line in the bundle list.
        std::set<std::string>& deps = all[name];
        std::vector<std::string> todo(bundle.directDependencies.begin(),
                                      bundle.directDependencies.end());
        while (!todo.empty()) {
            const std::string next = todo.back();
            todo.pop_back();
            // Going on only with names that are new to deps makes cycles end. If a needs b, b
            // needs c and c needs a, the walk from a adds b, then c, then meets a itself and stops
            // with {b, c}.
            if (next == name || !deps.insert(next).second) {
                continue;
            }
            if (auto it = bundles.find(next); it != bundles.end()) {
                todo.insert(todo.end(), it->second.directDependencies.begin(),
                            it->second.directDependencies.end());
            }
        }
    }
    return all;
}

// Looks only at regular files directly in the folder that end in .assetbundle. The bundle list has
// that ending too, so it is spared by name.
void RemoveStaleBundles(const fs::path& folder, const std::map<std::string, Bundle>& bundles) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        return;
    }
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name != kBundleListFile && !bundles.count(name) &&
            entry.path().extension() == ".assetbundle") {
            // The error code keeps a file that cannot be removed from failing the whole run.
            fs::remove(entry.path(), ec);
        }
    }
}

// Printable ASCII: digits, Latin letters and punctuation, which numbers, times and any future
// text may use without the font being remade.
constexpr char32_t kFirstPrintable = 0x20, kLastPrintable = 0x7E;

// Cuts the game's font to the characters the content, the tables and the code can show (or
// takes the content's own), and checks that it draws every text of the content. Returns the
// number of characters it holds.
int PackGameFont(PackedAsset& font, bool cut, const std::vector<ShownText>& shown,
                 const std::vector<fs::path>& codeDirs) {
    const Resource& r = *font.resource;
    if (cut) {
        // Three sources join here: the content's texts, the literals of the code and printable
        // ASCII, whose 95 characters run from 0x20 to 0x7E with both ends included.
        std::set<char32_t> characters = CharactersOf(shown);
        characters.merge(CodeCharacters(codeDirs));
        for (char32_t c = kFirstPrintable; c <= kLastPrintable; ++c) {
            characters.insert(c);
        }
        font.bytes =
            SubsetFont(ReadFileBytes(r.source, r.display), kGameFontFace, characters, r.display);
        // The cut font is a new file, so it must pass the same loading check as a font brought by
        // the content.
        CheckFont(r, font.bytes);
    }
    // Compared with the font as packed: a character lacking here is one the source font does
    // not have at all, or one the content's own font was made without.
    const std::set<char32_t> held = FontCharacters(font.bytes);
    // Only the content's texts are checked. A character found in the code alone is requested for
    // the cut, but its absence does not reach this check.
    CheckFontHolds(held, kGameFontResource, shown);
    return static_cast<int>(held.size());
}

}  // namespace

PackSummary Pack(const PackOptions& options) {
    ContentSet content = ScanContent(options.contentDir, options.contentDisplay);
    // The game's font is cut below, once every text is known, unless the content brings it.
    const bool cutFont = !content.count(kGameFontResource);
    if (cutFont) {
        if (!fs::is_regular_file(options.defaultFont)) {
            throw PackError(options.defaultFont.string(),
                            "the default font is missing (install fonts-wqy-microhei)");
        }
        Resource font;
        font.path = kGameFontResource;
        font.source = options.defaultFont;
        font.display = options.defaultFont.string();
        font.kind = ResourceKind::Font;
        // Once it is in the content, the font goes through the loop below like any other resource,
        // and templates can refer to it. content must not change after this, since pointers to its
        // elements are kept and the resolver holds a reference.
        content.emplace(font.path, font);
    }

    ZipWriter package;
    PackSummary summary;
    std::map<std::string, Picture> pictures;
    std::map<std::string, Bundle> bundles;
    std::vector<const Resource*> templates;
    std::vector<ShownText> shown;
    std::string gameFontBundle;  // the font's bytes are made once the texts are known

    // The map yields paths in sorted order, so entries are added in the same order on each run
    // with the same content.
    for (const auto& [path, r] : content) {
        if (r.kind == ResourceKind::Table) {
            auto bytes = ReadFileBytes(r.source, r.display);
            const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            CheckTable(text, r.display);
            AddTableTexts(text, r.display, shown);
            package.Add("assets/" + PathUtility::GetUniquePath(path) + ".assetbundle",
                        std::move(bytes), true);
            ++summary.packageEntries;
            // Tables end here: they go straight into the package and belong to no bundle.
            continue;
        }
        if (r.kind == ResourceKind::Template) {
            // Only noted for now, because a template may refer to pictures that come later in this
            // loop.
            templates.push_back(&r);
        }
        PackedAsset asset;
        asset.name = PathUtility::GetAssetName(path);
        asset.resource = &r;
        asset.manifest = Json{{"name", asset.name}, {"path", path}, {"kind", KindName(r.kind)}};
        if (asset.name.empty()) {
            throw PackError(r.display, "has no asset name (its file name starts with '.')");
        }
        if (r.kind == ResourceKind::Picture) {
            Picture picture = MakePicture(r, options.art);
            asset.manifest["sprite"] = SpriteManifest(r, picture);
            // Copied, not moved: the picture itself goes to the resolver's map on the next line,
            // so the manifest and bytes must be taken before that.
            asset.bytes = picture.png;
            pictures.emplace(path, std::move(picture));
        } else if (path == kGameFontResource && cutFont) {
            // made below
        } else {
            asset.bytes = ReadFileBytes(r.source, r.display);
            if (r.kind == ResourceKind::Audio) {
                CheckAudio(r, asset.bytes);
            } else if (r.kind == ResourceKind::Font) {
                CheckFont(r, asset.bytes);
            }
        }
        Bundle& bundle = bundles[PathUtility::GetAbName(path)];
        // The asset name becomes the entry's name in the bundle's zip, so it must be unique there,
        // even when the resource paths differ.
        for (const PackedAsset& other : bundle.assets) {
            if (other.name == asset.name) {
                throw PackError(r.display, "has the asset name '" + asset.name + "' of " +
                                               other.resource->display + " in the same bundle " +
                                               PathUtility::GetAbName(path));
            }
        }
        bundle.assets.push_back(std::move(asset));
        if (path == kGameFontResource) {
            gameFontBundle = PathUtility::GetAbName(path);
        }
    }

    // Keeps references to both maps, which are complete by now.
    PackResolver resolver(content, pictures);
    for (const Resource* t : templates) {
        const auto bytes = ReadFileBytes(t->source, t->display);
        // A fresh capture for each template, so that its error message holds no errors from an
        // earlier one.
        engine::LogCapture capture;
        const auto tree = engine::ReadTemplate(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), t->display,
            resolver);
        // Also empties the resolver's set, so the next template starts with no used paths and
        // cannot inherit dependencies.
        std::set<std::string> used = resolver.TakeUsed();
        if (!tree) {
            throw PackError(t->display, LoggedErrors(capture, "Template " + t->display + ": "));
        }
        AddTemplateTexts(*tree, t->display, shown);
        const std::string own = PathUtility::GetAbName(t->path);
        for (const std::string& path : used) {
            const std::string bundle = PathUtility::GetAbName(path);
            // A bundle is not listed as needing itself; references within it are left out.
            if (bundle != own) {
                bundles[own].directDependencies.insert(bundle);
            }
        }
    }

    if (!gameFontBundle.empty()) {
        for (PackedAsset& asset : bundles[gameFontBundle].assets) {
            // The font may share its bundle with other assets, so it is picked out by its resource
            // path.
            if (asset.resource->path == kGameFontResource) {
                summary.fontCharacters = PackGameFont(asset, cutFont, shown, options.codeDirs);
            }
        }
    }

    const fs::path bundleFolder = options.outDir / PathUtility::BundleFolderName;
    for (const auto& [name, bundle] : bundles) {
        ZipWriter zip;
        Json manifest = Json::array();
        for (const PackedAsset& asset : bundle.assets) {
            // Templates and texts are compressed; the other kinds are stored as they are. PNG
            // data, for one, is already compressed.
            const bool compress = asset.resource->kind == ResourceKind::Template ||
                                  asset.resource->kind == ResourceKind::Text;
            zip.Add(asset.name, asset.bytes, compress);
            manifest.push_back(asset.manifest);
            ++summary.assets;
        }
        // Added after the assets because the loop above collects their descriptions; they stand in
        // the same order as the entries.
        zip.Add(kManifestEntry, Json{{"assets", manifest}}.dump(1) + "\n");
        zip.WriteTo(bundleFolder / name);
        ++summary.bundles;
    }

    std::string list;
    for (const auto& [name, deps] : AllDependencies(bundles)) {
        // One line per bundle: its name, then each bundle it needs after a tab. If a needs b and
        // c, the line is a, tab, b, tab, c.
        list += name;
        for (const std::string& dep : deps) {
            list += "\t" + dep;
        }
        list += "\n";
    }
    ZipWriter bundleList;
    bundleList.Add(std::string(PathUtility::BundleListAssetName), list);
    bundleList.WriteTo(bundleFolder / kBundleListFile);
    // Comes after the new bundles are written and compares with this run's names, so just the
    // leftovers of earlier runs go.
    RemoveStaleBundles(bundleFolder, bundles);

    package.WriteTo(options.outDir / PathUtility::PackageFileName);
    return summary;
}

}  // namespace packer
