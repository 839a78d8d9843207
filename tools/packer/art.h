// Art: pictures of the content as PNG bytes. An SVG is rendered with rsvg-convert at the size
// its sprite settings give (or its own size). Every picture, rendered or copied, is decoded to
// learn its size and to refuse files that are not pictures, and is shipped in the smallest
// encoding that decodes to the same pixels (png_encode.h). A rendered picture is kept in that
// encoding in a cache folder of the build, and rendered again only when the SVG or its sidecar
// is newer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "content_scan.h"

namespace packer {

struct Picture {
    std::vector<std::uint8_t> png;
    int width = 0, height = 0;
};

struct ArtOptions {
    std::string rsvgConvert = "rsvg-convert";
    std::filesystem::path cacheDir;
};

// Throws PackError naming the picture's source (or its sidecar) and the fault.
Picture MakePicture(const Resource& picture, const ArtOptions& options);

}  // namespace packer
