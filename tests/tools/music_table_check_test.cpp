// The packer's rule for the sound table: the game finds its sounds by walking the ids 1 to the
// record count, so a "MusicConfig" whose ids are anything else is refused at build time.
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
    return packer_test::PackTable(work, tableFile,
                                  "# sounds\r\nId\tsz_Des\tType\tsz_MusicName\tVolume\r\n", rows);
}

TEST(MusicTableCheckTest, IdsFromOneToTheCountPackInAnyRowOrder) {
    testing_support::TempDir work;
    const PackRun run = PackTable(work, "MusicConfig.tab",
                                  "3\tdead\t3\ta.ogg\t1\r\n"
                                  "\r\n"
                                  "1\tbgm\t1\tb.ogg\t0.5\r\n"
                                  "# a comment between rows\r\n"
                                  "2\tclick\t2\tc.ogg\t1\r\n"
                                  "\tno key: the loader skips this row\r\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(work.Path() / "out" / PathUtility::PackageFileName));
}

TEST(MusicTableCheckTest, OtherIdsAreRefusedNamingTheFileTheLineAndTheFault) {
    struct Case {
        const char* name;
        std::string rows;
        std::string fault;
    };
    const Case cases[] = {
        {"gap", "1\ta\t3\ta.ogg\t1\r\n2\tb\t3\tb.ogg\t1\r\n4\td\t3\td.ogg\t1\r\n",
         "line 5: the id 4 is outside 1..3 (the ids must run from 1 to the record count "
         "without gaps; 3 is missing)"},
        {"from zero", "0\ta\t3\ta.ogg\t1\r\n1\tb\t3\tb.ogg\t1\r\n",
         "line 3: the id 0 is outside 1..2 (the ids must run from 1 to the record count "
         "without gaps; 2 is missing)"},
        {"repeated", "1\ta\t3\ta.ogg\t1\r\n2\tb\t3\tb.ogg\t1\r\n2\tc\t3\tc.ogg\t1\r\n",
         "line 5: the id 2 is already used on line 4"},
        {"not a number", "1\ta\t3\ta.ogg\t1\r\nsix\tb\t3\tb.ogg\t1\r\n",
         "line 4: the id 'six' is not a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir work;
        const PackRun run = PackTable(work, "MusicConfig.tab", c.rows);
        EXPECT_EQ(run.status, 1) << run.output;
        const std::string expected =
            "brickhop_packer: error: " + (work.Path() / "content/tables/MusicConfig.tab").string() +
            ": " + c.fault + "\n";
        EXPECT_EQ(run.output, expected);
        EXPECT_FALSE(fs::exists(work.Path() / "out" / PathUtility::PackageFileName));
    }
}

TEST(MusicTableCheckTest, OnlyTheSoundTableIsHeldToIt) {
    // The same gap in another table, or in a file that is not the game's sound table.
    for (const char* file : {"GateLevelConfig.tab", "MusicConfig2.tab", "OldMusicConfig.tab"}) {
        SCOPED_TRACE(file);
        testing_support::TempDir work;
        const PackRun run = PackTable(work, file, "1\ta\t3\ta.ogg\t1\r\n5\tb\t3\tb.ogg\t1\r\n");
        EXPECT_EQ(run.status, 0) << run.output;
    }
}

}  // namespace
