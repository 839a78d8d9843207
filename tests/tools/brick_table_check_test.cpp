// The packer's rule for the brick drop times: past the last score threshold the game reads the
// record whose Id is the record count, so a "BrickTimeConfig" without one is refused at build
// time.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "resources/path_utility.h"
#include "support/temp_dir.h"
#include "tools/pack_run.h"

namespace {
namespace fs = std::filesystem;

using packer_test::PackRun;

// Packs a content folder holding one table file with these rows.
PackRun PackTable(const testing_support::TempDir& work, const std::string& tableFile,
                  const std::string& rows) {
    return packer_test::PackTable(work, tableFile, "# drop times\r\nId\tSorce\tTime\r\n", rows);
}

TEST(BrickTableCheckTest, ATableWithARecordWhoseIdIsTheCountPacks) {
    const char* accepted[] = {
        // Ids 1 to the count, in any row order.
        "2\t30\t1.5\r\n# a comment between rows\r\n1\t10\t2\r\n\r\n",
        // Only the Id equal to the count matters: 3 rows, one with Id 3.
        "7\t10\t2\r\n3\t20\t1.5\r\n0\t40\t1\r\n",
        // A repeated Id replaces its record: 2 records, one with Id 2.
        "1\t10\t2\r\n1\t15\t1.8\r\n2\t30\t1.5\r\n",
        // A row without a key is skipped by the loader and not counted.
        "1\t10\t2\r\n\t20\t9\r\n",
    };
    for (const char* rows : accepted) {
        SCOPED_TRACE(rows);
        testing_support::TempDir work;
        const PackRun run = PackTable(work, "BrickTimeConfig.tab", rows);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(fs::exists(work.Path() / "out" / PathUtility::PackageFileName));
    }
}

TEST(BrickTableCheckTest, OtherTablesAreRefusedNamingTheFileAndTheFault) {
    struct Case {
        const char* name;
        std::string rows;
        std::string fault;
    };
    const Case cases[] = {
        {"no record with the count as Id", "1\t10\t2\r\n2\t30\t1.5\r\n5\t60\t1\r\n",
         "no record has the Id 3, the record count (past the last Sorce threshold the game "
         "reads the Time of that record)"},
        {"ids from zero", "0\t10\t2\r\n1\t30\t1.5\r\n",
         "no record has the Id 2, the record count (past the last Sorce threshold the game "
         "reads the Time of that record)"},
        {"no records", "", "the table has no records (bricks read their drop time from it)"},
        {"not a number", "1\t10\t2\r\ntwo\t30\t1.5\r\n",
         "line 4: the Id 'two' is not a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir work;
        const PackRun run = PackTable(work, "BrickTimeConfig.tab", c.rows);
        EXPECT_EQ(run.status, 1) << run.output;
        const std::string expected = "brickhop_packer: error: " +
                                     (work.Path() / "content/tables/BrickTimeConfig.tab").string() +
                                     ": " + c.fault + "\n";
        EXPECT_EQ(run.output, expected);
        EXPECT_FALSE(fs::exists(work.Path() / "out" / PathUtility::PackageFileName));
    }
}

TEST(BrickTableCheckTest, OnlyTheDropTimeTableIsHeldToIt) {
    for (const char* file : {"CoinConfig.tab", "BrickTimeConfig2.tab", "OldBrickTimeConfig.tab"}) {
        SCOPED_TRACE(file);
        testing_support::TempDir work;
        const PackRun run = PackTable(work, file, "1\t10\t2\r\n5\t30\t1.5\r\n");
        EXPECT_EQ(run.status, 0) << run.output;
    }
}

}  // namespace
