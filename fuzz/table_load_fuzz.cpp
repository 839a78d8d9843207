// Fuzzes table loading: any text either gives a whole table, cached and walkable, or no table
// and nothing in the cache; nothing crashes. The cleaner of table texts gets the same input.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "data/table_database.h"
#include "engine/log.h"
#include "fuzz_check.h"
#include "fuzz_records.h"

namespace {

using fuzz_check::Fail;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::log::SetEcho(false);
    const std::string text(reinterpret_cast<const char*>(data), size);
    TableDatabase::SetTextSource([&text](const std::string&) { return std::optional(text); });

    const auto first = TableDatabase::Load<FuzzRecord>("Fuzz");
    const auto second = TableDatabase::Load<FuzzRecord>("Fuzz");
    if (!first != !second) {
        Fail("the same text loaded once as a table and once as none");
    }
    if (first) {
        if (first->table != second->table) {
            Fail("a loaded table was not cached");
        }
        int walked = 0;
        for (const auto& record : *first) {
            if (!record) {
                Fail("a row of a loaded table is missing");
            }
            ++walked;
        }
        if (walked != first->count()) {
            Fail("walking the table does not visit every row");
        }
        (void)first->GetSectionEqualOrLess(static_cast<std::int32_t>(size));
    }
    TableDatabase::UnLoad("Fuzz");
    TableDatabase::SetTextSource(nullptr);

    (void)TableDatabase::RemoveComment(text, size % 2 == 0);
    return 0;
}
