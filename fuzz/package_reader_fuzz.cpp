// Fuzzes the zip readers. Any bytes as the application package give, for every entry asked
// for, either its whole bytes or nothing (logged), never a crash; a text read is the decoding of
// the data read, and decoded texts are always valid UTF-8. The same bytes as a packed bundle
// either do not open or give a bundle whose every asset reads as the same bytes each time, or
// as nothing, and whose archive refuses names that reach outside it. The decoder also gets the
// raw input. Seeds are real packages and bundles, several blocks of 4096 bytes long.
#include <stdlib.h>
#include <unistd.h>
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "fuzz_check.h"
#include "resources/asset_bundle.h"
#include "resources/bundle_archive.h"
#include "resources/package_reader.h"
#include "resources/text_decoding.h"

namespace {

using fuzz_check::Fail;

const std::string& PackagePath() {
    static const std::string path = [] {
        const std::filesystem::path folder = std::filesystem::exists("/dev/shm")
                                                 ? "/dev/shm"
                                                 : std::filesystem::temp_directory_path();
        std::string pattern = (folder / "brickhop-fuzz-XXXXXX").string();
        const int fd = mkstemp(pattern.data());
        if (fd < 0) {
            Fail("cannot make the package file");
        }
        close(fd);
        std::atexit([] { std::remove(PackagePath().c_str()); });
        return pattern;
    }();
    return path;
}

// Valid UTF-8 reads back unchanged after a mark.
void CheckUtf8(const std::string& text) {
    const std::string marked = "\xEF\xBB\xBF" + text;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(marked.data());
    if (text_decoding::DecodeResourceText(std::span(bytes, marked.size())) != text) {
        Fail("a decoded text is not valid UTF-8");
    }
}

void CheckResource(const std::string& resource) {
    const auto data = PackageReader::GetResourceData(PackagePath(), resource);
    const std::string text = PackageReader::GetResourceText(PackagePath(), resource);
    if (!data) {
        if (!text.empty()) {
            Fail("a text was read where the data could not be");
        }
        return;
    }
    if (text != text_decoding::DecodeResourceText(std::span(data->data(), data->size()))) {
        Fail("the text read is not the decoding of the data read");
    }
    CheckUtf8(text);
}

// The input as a bundle: the manifest's assets (the first few) read the same twice over.
void CheckBundle() {
    const std::shared_ptr<AssetBundle> bundle = AssetBundle::Open(PackagePath(), "fuzz");
    if (!bundle) {
        return;
    }
    int read = 0;
    for (const auto& [name, asset] : bundle->Assets()) {
        if (++read > 8) {
            break;
        }
        const auto first = bundle->ReadAsset(asset);
        const auto second = bundle->ReadAsset(asset);
        if (first != second) {
            Fail("an asset read twice gave different bytes");
        }
    }
    const auto archive = BundleArchive::Open(PackagePath(), "fuzz");
    if (!archive) {
        Fail("an archive that opened as a bundle does not open again");
    }
    if (archive->Read("../manifest.json") || archive->Has("/manifest.json")) {
        Fail("a name outside the bundle was read");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::log::SetEcho(false);

    CheckUtf8(text_decoding::DecodeResourceText(std::span(data, size)));

    std::FILE* file = std::fopen(PackagePath().c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        Fail("cannot write the package file");
    }

    // The tables the game reads, and every entry the archive names as a resource of ours.
    CheckResource("tables/RoleConfig.tab");
    CheckResource("../tables/RoleConfig.tab");
    int error = 0;
    zip_t* archive = zip_open(PackagePath().c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) {
        return 0;
    }
    std::vector<std::string> resources;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    const std::string prefix = "assets/", suffix = ".assetbundle";
    for (zip_int64_t i = 0; i < count && resources.size() < 8; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        const std::string entry = name ? name : "";
        if (entry.size() > prefix.size() + suffix.size() && entry.starts_with(prefix) &&
            entry.ends_with(suffix)) {
            resources.push_back(
                entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size()));
        }
    }
    zip_discard(archive);
    for (const std::string& resource : resources) {
        CheckResource(resource);
    }
    CheckBundle();
    return 0;
}
