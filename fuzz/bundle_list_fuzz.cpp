// Fuzzes the readers of the bundle manager's own files: any bytes as the bundle list give a
// list whose every bundle has a name and whose dependencies are non-empty, distinct and never
// the bundle itself, and writing that list back out and reading it again gives the same list.
// The same bytes as a bundle's manifest give entries with safe, distinct names, or no manifest.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "fuzz_check.h"
#include "resources/asset_bundle.h"
#include "resources/bundle_list.h"
#include "resources/path_utility.h"

namespace {

using fuzz_check::Fail;

void CheckList(std::string_view text) {
    const BundleList list = BundleList::Parse(text, "fuzz");
    std::string written;
    for (const auto& [name, dependencies] : list.All()) {
        if (name.empty() || name.find('\t') != std::string::npos ||
            name.find('\n') != std::string::npos) {
            Fail("a bundle without a proper name");
        }
        std::set<std::string> seen;
        written += name;
        for (const std::string& dependency : dependencies) {
            if (dependency.empty() || dependency == name || !seen.insert(dependency).second) {
                Fail("an empty, self or repeated dependency");
            }
            written += '\t' + dependency;
        }
        written += '\n';
    }
    if (BundleList::Parse(written, "fuzz").All() != list.All()) {
        Fail("a list written back reads differently");
    }
}

void CheckManifest(std::string_view json) {
    const auto assets = AssetBundle::ParseManifest(json, "fuzz");
    if (!assets) {
        return;
    }
    for (const auto& [name, info] : *assets) {
        if (name != info.name || name.empty() || !PathUtility::IsSafeRelativePath(name) ||
            name == AssetBundle::ManifestEntry) {
            Fail("a manifest entry with an unusable name");
        }
        if (!(info.sprite.pixelsPerUnit > 0)) {
            Fail("a sprite with pixelsPerUnit not above 0");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::log::SetEcho(false);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckList(text);
    CheckManifest(text);
    return 0;
}
