// Reading a table text from the application package against libzip alone: the reader opens the
// archive, finds the entry, reads it in blocks and decodes it, and should stay within 1.5x of a
// bare open, locate and read of the same entry.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "resources/package_reader.h"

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

}  // namespace
