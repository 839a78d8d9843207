// The drop-time lookup over "BrickTimeConfig": exclusive thresholds in row order, the record
// whose Id is the record count past the last one, and the last row where no record has it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/brick_time_config.h"
#include "game/cell_base.h"
#include "path_tables.h"

namespace {

using path_test::MakeTable;
using path_test::TableText;

struct DropCase {
    const char* name;
    std::string table;
    std::vector<std::pair<int, float>> scoreToTime;
    bool usedLastRow;  // for scores past every threshold
};
// Cases print as their name, so test names stay short and the same from run to run.
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class DropTimeLookup : public ::testing::TestWithParam<DropCase> {};

TEST_P(DropTimeLookup, GivesTheTimeOfTheFirstThresholdAboveTheScore) {
    const DropCase& c = GetParam();
    auto table = MakeTable<BrickTimeConfig>("BrickTimeConfig", c.table);
    for (const auto& [score, time] : c.scoreToTime) {
        const std::optional<BrickDropTime> found = LookUpBrickDropTime(*table, score);
        ASSERT_TRUE(found) << "score " << score;
        EXPECT_FLOAT_EQ(found->time, time) << "score " << score;
    }
    const std::optional<BrickDropTime> past = LookUpBrickDropTime(*table, 1000000);
    ASSERT_TRUE(past);
    EXPECT_EQ(past->usedLastRow, c.usedLastRow);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, DropTimeLookup,
    ::testing::Values(
        // Scores 0-9 give the first time, 10-29 the second, 30 and more the record with Id 2.
        DropCase{"ExclusiveThresholds",
                 TableText({"Id\tSorce\tTime", "1\t10\t2", "2\t30\t1.5"}),
                 {{0, 2}, {9, 2}, {10, 1.5f}, {29, 1.5f}, {30, 1.5f}, {500, 1.5f}},
                 false},
        // Past the thresholds it is the record whose Id is the count (2), not the last row.
        DropCase{"FallbackByIdNotPosition",
                 TableText({"Id\tSorce\tTime", "2\t10\t0.8", "1\t20\t1.2"}),
                 {{5, 0.8f}, {15, 1.2f}, {20, 0.8f}},
                 false},
        // Thresholds are walked in row order, not sorted: the first greater one wins.
        DropCase{"RowOrderNotSorted",
                 TableText({"Id\tSorce\tTime", "1\t50\t1", "2\t10\t3"}),
                 {{5, 1}, {20, 1}, {50, 3}},
                 false},
        // No record has the Id 2: past the thresholds the last row serves, and says so.
        DropCase{"NoRecordWithTheCountAsId",
                 TableText({"Id\tSorce\tTime", "1\t10\t2", "5\t20\t0.9"}),
                 {{0, 2}, {10, 0.9f}, {20, 0.9f}},
                 true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(DropTimeLookupFaults, AnEmptyTableHasNoTimeAndNoFallbackRecord) {
    auto table = MakeTable<BrickTimeConfig>("BrickTimeConfig", TableText({"Id\tSorce\tTime"}));
    EXPECT_FALSE(LookUpBrickDropTime(*table, 0));
    EXPECT_FALSE(BrickTimeFallbackRecord(*table));
}

TEST(DropTimeLookupFaults, FallbackRecordIsTheOneWhoseIdIsTheCount) {
    auto withIt = MakeTable<BrickTimeConfig>(
        "BrickTimeConfig", TableText({"Id\tSorce\tTime", "3\t5\t1", "1\t9\t2", "2\t12\t3"}));
    ASSERT_TRUE(BrickTimeFallbackRecord(*withIt));
    EXPECT_EQ(BrickTimeFallbackRecord(*withIt)->Id, 3);
    auto without = MakeTable<BrickTimeConfig>(
        "BrickTimeConfig", TableText({"Id\tSorce\tTime", "0\t5\t1", "1\t9\t2", "7\t12\t3"}));
    EXPECT_FALSE(BrickTimeFallbackRecord(*without));
}

}  // namespace
