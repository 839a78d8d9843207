// Reading a table text from the application package against libzip alone: the reader opens the
// archive, finds the entry, reads it in blocks and decodes it, and should stay within 1.5x of a
// bare open, locate and read of the same entry. The resource database's GetResourceText is the
// same read through the configured package path. Also: reading a template out of a bundle (the
// first load of a view, before the cache has it).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "resources/asset_bundle_mgr.h"
#include "resources/package_reader.h"
#include "resources/path_utility.h"
#include "resources/resources_database.h"

namespace {

constexpr std::size_t kTableBytes = 100 * 1024;
const std::string kResource = "tables/BenchConfig.tab";

// A UTF-8 table with a byte-order mark, CR LF lines and some Chinese names, about 100 KB.
std::string TableText() {
    std::string out = "\xEF\xBB\xBFId\tsz_Name\tCosts\tWeight\r\n";
    for (int i = 1; out.size() < kTableBytes - 64; ++i) {
        out += std::to_string(i) + "\t角色_" + std::to_string(i * 7919 % 10007) + '\t' +
               std::to_string(i % 7) + ',' + std::to_string(i % 11 * 10) + '\t' +
               std::to_string(i % 5) + "\r\n";
    }
    out.append(kTableBytes - out.size(), '#');  // a comment line's worth, to the exact size
    return out;
}

// The package, written once for the whole run and removed at exit.
class BenchPackage {
public:
    BenchPackage() {
        std::string folder =
            (std::filesystem::temp_directory_path() / "brickhop-bench-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr) {
            return;
        }
        folder_ = folder;
        path_ = folder + "/brickhop.zip";
        text_ = TableText();
        int error = 0;
        zip_t* archive = zip_open(path_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        for (int i = 0; i < 40; ++i) {  // other tables beside it, as in the real package
            const std::string name = "assets/tables_Other" + std::to_string(i) + ".tab.assetbundle";
            zip_file_add(archive, name.c_str(), zip_source_buffer(archive, text_.data(), 2000, 0),
                         0);
        }
        zip_file_add(archive, PackageReader::EntryName(kResource).c_str(),
                     zip_source_buffer(archive, text_.data(), text_.size(), 0), 0);
        zip_close(archive);
    }
    ~BenchPackage() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    const std::string& Path() const { return path_; }
    const std::string& Folder() const { return folder_; }
    std::size_t Size() const { return text_.size(); }

private:
    std::string folder_, path_, text_;
};

const BenchPackage& Package() {
    static const BenchPackage package;
    return package;
}

void BM_Resources_GetResourceText(benchmark::State& state) {
    const BenchPackage& package = Package();
    for (auto _ : state) {
        const std::string text = PackageReader::GetResourceText(package.Path(), kResource);
        if (text.empty()) {
            state.SkipWithError("the table did not read");
            break;
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * package.Size()));
}
BENCHMARK(BM_Resources_GetResourceText);

void BM_Resources_UnzipBaseline(benchmark::State& state) {
    const BenchPackage& package = Package();
    const std::string entry = PackageReader::EntryName(kResource);
    for (auto _ : state) {
        int error = 0;
        zip_t* archive = zip_open(package.Path().c_str(), ZIP_RDONLY, &error);
        zip_stat_t stat;
        zip_stat(archive, entry.c_str(), 0, &stat);
        std::vector<char> bytes(stat.size);
        zip_file_t* file = zip_fopen(archive, entry.c_str(), 0);
        const zip_int64_t read = zip_fread(file, bytes.data(), bytes.size());
        zip_fclose(file);
        zip_discard(archive);
        if (read != static_cast<zip_int64_t>(package.Size())) {
            state.SkipWithError("the table did not read");
            break;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * package.Size()));
}
BENCHMARK(BM_Resources_UnzipBaseline);

void BM_Resources_DatabaseGetResourceText(benchmark::State& state) {
    const BenchPackage& package = Package();
    PathUtility::Configure(package.Path(), package.Folder(), package.Folder());
    for (auto _ : state) {
        const std::string text = ResourcesDatabase::GetResourceText(kResource);
        if (text.empty()) {
            state.SkipWithError("the table did not read");
            break;
        }
        benchmark::DoNotOptimize(text.data());
    }
    PathUtility::Configure("", "", "");
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * package.Size()));
}
BENCHMARK(BM_Resources_DatabaseGetResourceText);

// A view-sized template: a panel with 30 buttons, each with an image and a label.
std::string ViewTemplate() {
    std::string children;
    for (int i = 0; i < 30; ++i) {
        children += std::string(children.empty() ? "" : ",") + R"({"name": "Btn)" +
                    std::to_string(i) + R"(", "rect": {"sizeDelta": [240, 120]},
          "components": [{"type": "Image", "color": "#5BC85B"},
                         {"type": "Button", "targetGraphic": ""}],
          "children": [{"name": "Label", "components": [{"type": "Text", "text": "开始"}]}]})";
    }
    return R"({"name": "uiBenchView", "rect": {}, "components": [{"type": "CanvasGroup"}],
              "children": [)" +
           children + "]}";
}

void BM_Resources_ReadTemplateFromBundle(benchmark::State& state) {
    const BenchPackage& package = Package();
    const std::string bundlePath = package.Folder() + "/ui_prefabs_.assetbundle";
    const std::string view = ViewTemplate();
    const std::string manifest =
        R"({"assets": [{"name": "uiBenchView", "path": "ui/prefabs/uiBenchView.prefab",)"
        R"( "kind": "template"}]})";
    int error = 0;
    zip_t* archive = zip_open(bundlePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    zip_file_add(archive, "uiBenchView", zip_source_buffer(archive, view.data(), view.size(), 0),
                 0);
    zip_file_add(archive, "manifest.json",
                 zip_source_buffer(archive, manifest.data(), manifest.size(), 0), 0);
    zip_close(archive);
    const std::string list = "ui_prefabs_.assetbundle\n";
    const std::string listPath = package.Folder() + "/streamingassets.assetbundle";
    archive = zip_open(listPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    zip_file_add(archive, "BundleList", zip_source_buffer(archive, list.data(), list.size(), 0), 0);
    zip_close(archive);
    PathUtility::Configure(package.Path(), package.Folder(), package.Folder());
    for (auto _ : state) {
        AssetBundleMgr::Reset();  // the first load of the view, every time
        AssetBundleMgr::Initialize();
        AssetBundleMgr::OpenAssetBundle("ui_prefabs_.assetbundle");
        const LoadedAssetBundle* loaded =
            AssetBundleMgr::GetLoadedAssetBundle("ui_prefabs_.assetbundle");
        const Asset asset =
            loaded ? AssetBundleMgr::LoadAssetNow(*loaded->bundle, "uiBenchView") : Asset();
        if (!asset) {
            state.SkipWithError("the template did not load");
            break;
        }
        benchmark::DoNotOptimize(asset.AsNode());
    }
    AssetBundleMgr::Reset();
    PathUtility::Configure("", "", "");
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * view.size()));
}
BENCHMARK(BM_Resources_ReadTemplateFromBundle);

}  // namespace
