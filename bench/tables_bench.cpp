// Table loading against the cost of merely finding its lines and cells: the loader should stay
// within a small factor of a memchr split of the same text.
//
// A load makes a record and a list buffer per row, so the allocator counts: the process runs
// on mimalloc (engine/memory.h), which keeps the memory a freed table gave back for the next
// load. On glibc's allocator the same load takes a third longer, and up to twice as long in
// runs where glibc hands the freed pages back to the kernel and the next load touches them anew.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/conditionable.h"
#include "data/table_database.h"
#include "data/type_of.h"

namespace {

constexpr int kRows = 20000;

struct BenchRow : Conditionable {
    std::int32_t Id = 0;
    float Speed = 0.0f;
    std::string Name;
    std::vector<std::int32_t> Costs;
    std::int32_t Weight = 0;
    static constexpr auto Describe() {
        return Record("BenchRow", Field("Id", &BenchRow::Id), Field("Speed", &BenchRow::Speed),
                      Field("Name", &BenchRow::Name), Field("Costs", &BenchRow::Costs),
                      Field("Weight", &BenchRow::Weight));
    }
};

// A table of ints, floats, text and an int list, like the game's own tables but long.
const std::string& TableText() {
    static const std::string text = [] {
        std::string out = "# generated rows\r\nId\tSpeed\tsz_Name\tCosts\tWeight\r\n";
        for (int i = 1; i <= kRows; ++i) {
            out += std::to_string(i) + '\t' + std::to_string(i % 97) + ".25\tRole_" +
                   std::to_string(i) + '\t' + std::to_string(i % 7) + ',' +
                   std::to_string(i % 11 * 10) + ',' + std::to_string(i % 13 * 100) + '\t' +
                   std::to_string(i % 5) + "\r\n";
        }
        return out;
    }();
    return text;
}

// Loads the 20,000-row table once an iteration, either handing the text over (as Load does;
// the copy made for that is not timed) or lending it (the table then copies it for its digest).
template <bool kHandOver>
void LoadTwentyThousandRows(benchmark::State& state) {
    const std::string& text = TableText();
    for (auto _ : state) {
        std::shared_ptr<Table> table;
        if constexpr (kHandOver) {
            state.PauseTiming();
            std::string handedOver = text;
            state.ResumeTiming();
            // An empty digest, as Load passes it.
            table =
                TableDatabase::LoadByString(TypeOf<BenchRow>(), std::move(handedOver), "Bench", "");
        } else {
            table = TableDatabase::LoadByString(TypeOf<BenchRow>(), std::string_view(text), "Bench",
                                                "");
        }
        if (!table || table->count() != kRows) {
            state.SkipWithError("the table did not load");
            break;
        }
        benchmark::DoNotOptimize(table);
        // Loading is what is measured; the game frees its tables only at exit.
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_Tables_Load20kRows(benchmark::State& state) {
    LoadTwentyThousandRows<true>(state);
}
BENCHMARK(BM_Tables_Load20kRows)->Unit(benchmark::kMillisecond);

void BM_Tables_Load20kRowsBorrowedText(benchmark::State& state) {
    LoadTwentyThousandRows<false>(state);
}
BENCHMARK(BM_Tables_Load20kRowsBorrowedText)->Unit(benchmark::kMillisecond);

// Reading the digest of a loaded table the first time: the MD5 of its text, which a load
// leaves until then.
void BM_Tables_FirstDigestRead(benchmark::State& state) {
    const std::string& text = TableText();
    for (auto _ : state) {
        state.PauseTiming();
        auto table =
            TableDatabase::LoadByString(TypeOf<BenchRow>(), std::string(text), "Bench", "");
        state.ResumeTiming();
        benchmark::DoNotOptimize(table->md5.str());
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Tables_FirstDigestRead)->Unit(benchmark::kMillisecond);

// The floor of any loader: find every CR LF and every tab, touch nothing else.
void BM_Tables_SplitBaseline(benchmark::State& state) {
    const std::string& text = TableText();
    for (auto _ : state) {
        std::size_t cells = 0;
        const char* pos = text.data();
        const char* end = pos + text.size();
        while (pos < end) {
            const char* cr = static_cast<const char*>(std::memchr(pos, '\r', end - pos));
            if (!cr || cr + 1 >= end) {
                break;
            }
            if (cr[1] != '\n') {
                pos = cr + 1;
                continue;
            }
            for (const char* cell = pos; cell < cr;) {
                const char* tab = static_cast<const char*>(std::memchr(cell, '\t', cr - cell));
                ++cells;
                benchmark::DoNotOptimize(cell);
                cell = tab ? tab + 1 : cr;
            }
            pos = cr + 2;
        }
        benchmark::DoNotOptimize(cells);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Tables_SplitBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
