// The content packer: reads the content folder and writes what the game reads instead of it
// (docs/content-pipeline.md):
//   <out>/brickhop.zip                    the application package: "assets/<unique path>
//                                         .assetbundle" entries holding the raw tables
//   <out>/streamingassets/<bundle>        one zip per resource folder, its assets under their
//                                         asset names plus "manifest.json"
//   <out>/streamingassets/streamingassets.assetbundle   the bundle list with dependencies
// Every template is read with the engine's template reader, so one the game could not load
// stops the pack. The game's font (ui/fonts/wqy-microhei.ttf) is cut from the system's CJK
// font to the characters the game can show, and every text of the content is checked against
// the font that is packed (font_subset.h, code_texts.h). Outputs whose bytes do not change are
// left untouched.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "art.h"

namespace packer {

struct PackOptions {
    std::filesystem::path contentDir;
    std::string contentDisplay = "content";  // how messages name the content folder
    std::filesystem::path outDir;
    // The font ui/fonts/wqy-microhei.ttf is cut from (its face 0), unless the content has that
    // resource itself, which is then packed as it is.
    std::filesystem::path defaultFont;
    // Folders of the game's C++ sources, whose string literals' characters the font keeps.
    std::vector<std::filesystem::path> codeDirs;
    ArtOptions art;
};

struct PackSummary {
    int packageEntries = 0;
    int bundles = 0;
    int assets = 0;
    int fontCharacters = 0;  // characters of the packed game font
};

// Throws PackError on bad content.
PackSummary Pack(const PackOptions& options);

}  // namespace packer
