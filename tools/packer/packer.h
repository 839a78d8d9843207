// The content packer: reads the content folder and writes what the game reads instead of it
// (docs/content-pipeline.md):
//   <out>/brickhop.zip                    the application package: "assets/<unique path>
//                                         .assetbundle" entries holding the raw tables
//   <out>/streamingassets/<bundle>        one zip per resource folder, its assets under their
//                                         asset names plus "manifest.json"
//   <out>/streamingassets/streamingassets.assetbundle   the bundle list with dependencies
// Every template is read with the engine's template reader, so one the game could not load
// stops the pack. Outputs whose bytes do not change are left untouched.
#pragma once

#include <filesystem>
#include <string>

#include "art.h"

namespace packer {

struct PackOptions {
    std::filesystem::path contentDir;
    std::string contentDisplay = "content";  // how messages name the content folder
    std::filesystem::path outDir;
    // Packed as ui/fonts/wqy-microhei.ttc unless the content has that resource itself.
    std::filesystem::path defaultFont;
    ArtOptions art;
};

struct PackSummary {
    int packageEntries = 0;
    int bundles = 0;
    int assets = 0;
};

// Throws PackError on bad content.
PackSummary Pack(const PackOptions& options);

}  // namespace packer
