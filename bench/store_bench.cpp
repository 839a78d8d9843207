// The save store on a real file: a set is one committed transaction (the coin count is stored
// at every pick-up), a get is one lookup (settings and the box time are read every few frames).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/log.h"
#include "engine/store.h"

namespace {

namespace fs = std::filesystem;

class BenchDir {
  public:
    BenchDir() {
        std::string pattern = (fs::temp_directory_path() / "brickhop-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    bool Ok() const { return !path_.empty(); }
    std::string Str() const { return path_.string(); }

  private:
    fs::path path_;
};

// A store holding a player's usual handful of keys, so lookups run in a realistic table.
std::unique_ptr<engine::Store> OpenPlayerStore(const BenchDir& dir) {
    engine::log::SetEcho(false);
    auto store = engine::Store::Open(dir.Str());
    for (const char* key : {"GoldKey", "GradeHighesKey", "GateLevelKey", "_BoxTime"}) {
        store->SetInt(key, 1);
    }
    for (const char* key : {"Music", "Sound", "Shake", "NoviceGuidKey", "ownKey"}) {
        store->SetBool(key, true);
    }
    store->SetText("RoleKeys", std::string(600, 'r'));
    store->SetText("_curRoleKey", std::string(200, 'c'));
    return store;
}

void BM_Store_SetInt(benchmark::State& state) {
    BenchDir dir;
    if (!dir.Ok()) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    auto store = OpenPlayerStore(dir);
    if (store->IsInMemory()) {
        state.SkipWithError("the store fell back to memory");
        return;
    }
    int coins = 0;
    for (auto _ : state) {
        store->SetInt("CoinKey", ++coins);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Store_SetInt)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Store_GetInt(benchmark::State& state) {
    BenchDir dir;
    if (!dir.Ok()) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    auto store = OpenPlayerStore(dir);
    store->SetInt("CoinKey", 30);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->GetInt("CoinKey"));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Store_GetInt)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
