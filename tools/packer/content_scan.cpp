/*
 * Walks the content folder and builds the map from resource path to resource. ScanContent sorts
 * the files, sets the sidecars aside, classifies the others by extension, and only then joins each
 * sidecar to its picture through ReadSpriteSettings. The first fault ends the scan with an
 * exception, so a caller gets a complete set or none.
 */
#include "content_scan.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/template.h"
#include "pack_error.h"

namespace packer {
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr std::string_view kSidecarSuffix = ".sprite.json";

// The size test comes first because the subtraction would wrap round for a text shorter than the
// suffix.
bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Expects the extension in lower case with its dot, as Lower returns it. Sprite sidecars also end
// in ".json", so they must be taken out before this is asked.
std::optional<ResourceKind> KindOfExtension(const std::string& ext) {
    if (ext == ".tab") {
        return ResourceKind::Table;
    }
    if (ext == ".prefab") {
        return ResourceKind::Template;
    }
    if (ext == ".png" || ext == ".svg") {
        return ResourceKind::Picture;
    }
    if (ext == ".wav" || ext == ".ogg") {
        return ResourceKind::Audio;
    }
    if (ext == ".ttf" || ext == ".ttc" || ext == ".otf") {
        return ResourceKind::Font;
    }
    if (ext == ".json" || ext == ".txt") {
        return ResourceKind::Text;
    }
    return std::nullopt;
}

float Number(const Json& value, const std::string& display, const std::string& key) {
    if (!value.is_number() || !std::isfinite(value.get<double>())) {
        throw PackError(display, "'" + key + "' should be a number");
    }
    return value.get<float>();
}

// Insists on the exact count, so callers can index the result without checking its size.
std::vector<float> Numbers(const Json& value, std::size_t count, const std::string& display,
                           const std::string& key) {
    if (!value.is_array() || value.size() != count) {
        throw PackError(
            display, "'" + key + "' should be an array of " + std::to_string(count) + " numbers");
    }
    std::vector<float> numbers;
    for (const Json& item : value) {
        numbers.push_back(Number(item, display, key));
    }
    return numbers;
}

}  // namespace

// Keys that are absent keep the defaults of SpriteSettings, and an unknown key is refused, so a
// misspelt one does not pass unnoticed. A file that cannot be opened reads as empty text, which
// fails as invalid JSON.
SpriteSettings ReadSpriteSettings(const fs::path& file, const std::string& display) {
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::exception& e) {
        throw PackError(display, std::string("not valid JSON (") + e.what() + ")");
    }
    if (!json.is_object()) {
        throw PackError(display, "should be a JSON object");
    }
    SpriteSettings s;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& key = it.key();
        if (key == "pivot") {
            const auto p = Numbers(*it, 2, display, key);
            s.pivotX = p[0];
            s.pivotY = p[1];
        } else if (key == "pixelsPerUnit") {
            s.pixelsPerUnit = Number(*it, display, key);
            if (s.pixelsPerUnit <= 0) {
                throw PackError(display, "'pixelsPerUnit' should be above 0");
            }
        } else if (key == "border") {
            // The order is left, bottom, right, top: [10, 4, 12, 6] gives left 10, bottom 4, right
            // 12 and top 6. Testing the smallest value covers all four.
            const auto b = Numbers(*it, 4, display, key);
            if (*std::min_element(b.begin(), b.end()) < 0) {
                throw PackError(display, "'border' values should not be negative");
            }
            s.borderLeft = b[0];
            s.borderBottom = b[1];
            s.borderRight = b[2];
            s.borderTop = b[3];
        } else if (key == "width" || key == "height") {
            const float size = Number(*it, display, key);
            // 64 passes, while 64.5 and 0 are refused. To keep the SVG's own size on an axis, the
            // key is left out.
            if (size < 1 || size > 8192 || size != std::floor(size)) {
                throw PackError(display, "'" + key +
                                             "' should be a whole number of pixels in "
                                             "1..8192");
            }
            (key == "width" ? s.width : s.height) = static_cast<int>(size);
        } else {
            throw PackError(
                display, "unknown key '" + key + "' (pivot, pixelsPerUnit, border, width, height)");
        }
    }
    return s;
}

ContentSet ScanContent(const fs::path& contentDir, const std::string& displayRoot) {
    ContentSet set;
    // Sidecars wait here until all files are seen, because a picture can sort after its sidecar:
    // "x.sprite.json" comes before "x.svg".
    std::map<std::string, std::pair<fs::path, std::string>> sidecars;  // picture path -> file
    if (!fs::is_directory(contentDir)) {
        throw PackError(displayRoot, "is not a folder");
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(contentDir)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());  // the same content packs the same way every time
    for (const fs::path& file : files) {
        const std::string relative = fs::relative(file, contentDir).generic_string();
        const std::string display = displayRoot + "/" + relative;
        // Only the file name is compared, so a README.md is skipped in subfolders too.
        if (file.filename() == "README.md") {
            continue;
        }
        if (!engine::IsSafeResourcePath(relative)) {
            throw PackError(display, "is not a usable resource path");
        }
        // Has to come before the extension test, which would class the sidecar as a text resource.
        // "ui/x.sprite.json" is stored under "ui/x.png", the resource path of the picture whether
        // it comes from a PNG or an SVG.
        if (EndsWith(relative, kSidecarSuffix)) {
            const std::string base = relative.substr(0, relative.size() - kSidecarSuffix.size());
            sidecars[base + ".png"] = {file, display};
            continue;
        }
        const std::string ext = Lower(file.extension().string());
        const auto kind = KindOfExtension(ext);
        if (!kind) {
            throw PackError(display, "unknown kind of content file '" + ext +
                                         "' (.tab, .prefab, .svg, .png, .wav, .ogg, .ttf, .ttc, "
                                         ".otf, .json, .txt)");
        }
        Resource r;
        r.kind = *kind;
        r.source = file;
        r.display = display;
        r.path = relative;
        // Lower keeps the length, so cutting ext.size() characters also suits an upper-case
        // extension: "ui/Logo.SVG" becomes "ui/Logo.png".
        if (ext == ".svg") {
            r.fromSvg = true;
            r.path = relative.substr(0, relative.size() - ext.size()) + ".png";
        }
        // emplace leaves an existing entry alone, so the message can name both files. With "x.png"
        // and "x.svg" the PNG sorts first, and the SVG is the one refused.
        if (auto [it, added] = set.emplace(r.path, r); !added) {
            throw PackError(display,
                            "makes the same resource " + r.path + " as " + it->second.display);
        }
    }
    for (const auto& [picture, sidecar] : sidecars) {
        auto it = set.find(picture);
        if (it == set.end() || it->second.kind != ResourceKind::Picture) {
            throw PackError(sidecar.second, "sprite settings for a picture that does not exist");
        }
        it->second.sprite = ReadSpriteSettings(sidecar.first, sidecar.second);
        // Kept so that MakePicture can compare the sidecar's time with the cached PNG.
        it->second.sidecar = sidecar.first;
        // Can be checked only here, where the settings and the kind of source are both known.
        if (!it->second.fromSvg && (it->second.sprite.width || it->second.sprite.height)) {
            throw PackError(sidecar.second, "width and height apply to SVG pictures only");
        }
    }
    return set;
}

}  // namespace packer
