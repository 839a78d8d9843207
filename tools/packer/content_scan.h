// Content scan: every file under the content folder, classified into the resources it becomes.
// A resource path is the file's path relative to the content folder ("/"-separated); an SVG
// becomes the picture of the same path with ".png" in place of ".svg". Sprite settings come
// from a sidecar "<name>.sprite.json" beside the picture (docs/content-pipeline.md).
//
// Refused (PackError naming the file): an unknown kind of file, a path that is not a safe
// resource path, an SVG and a PNG of the same picture, a sidecar without its picture or with
// bad settings. README.md files are notes for authors and are not packed.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace packer {

enum class ResourceKind { Table, Template, Picture, Audio, Font, Text };

struct SpriteSettings {
    float pivotX = 0.5f, pivotY = 0.5f;
    float pixelsPerUnit = 100;
    float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
    // Render size of an SVG in pixels; 0 keeps the SVG's own size on that axis.
    int width = 0, height = 0;
};

struct Resource {
    std::string path;              // resource path
    std::filesystem::path source;  // the content file it is made from
    std::string display;           // the source as messages name it ("content/ui/x.svg")
    ResourceKind kind = ResourceKind::Text;
    bool fromSvg = false;
    SpriteSettings sprite;          // pictures only
    std::filesystem::path sidecar;  // empty without one
};

// Resources by resource path.
using ContentSet = std::map<std::string, Resource>;

// `displayRoot` is what messages call the content folder.
ContentSet ScanContent(const std::filesystem::path& contentDir, const std::string& displayRoot);

// Reads a sprite sidecar.
SpriteSettings ReadSpriteSettings(const std::filesystem::path& file, const std::string& display);

}  // namespace packer
