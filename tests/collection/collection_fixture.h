// Shared set-up of the collection tests: a fresh save store in a temporary folder, small tables
// served from memory (replaceable per test), a running engine for the managers that touch the
// scene (pools, tips, audio), and a box clock the test drives.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/table_database.h"
#include "engine/engine.h"
#include "engine/store.h"
#include "game/collection/box_clock.h"
#include "support/temp_dir.h"

namespace collection_test {

// Table text as the packer ships it: tab-separated cells, CR LF after every line.
inline std::string TableText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// Six roles: 1 the start role, 2 coins, 3 three advertisements, 4 gold, 5 one advertisement,
// 6 no advertisement at all. Boxes grant roles 2..5; role 6 has none.
inline std::map<std::string, std::string> DefaultTables() {
    return {
        {"RoleConfig",
         TableText({"Id\tsz_RoleName\tsz_SpriteName\tRolePrefab\tCurrencyType\tCurrencyCount\t"
                    "OneStepSoundId\tTwoStepSoundId\tDeadSoundId\tPickupSoundId\tStartId",
                    "1\t小跳\trole01\t1\t1\t0\t1\t2\t3\t4\t5",
                    "2\t胖橘\trole02\t2\t1\t200\t1\t2\t3\t4\t5",
                    "3\t雪球\trole03\t3\t2\t3\t2\t1\t3\t4\t5",
                    "4\t墨墨\trole04\t4\t3\t10\t1\t2\t3\t4\t5",
                    "5\t闪电\trole05\t5\t2\t1\t1\t1\t3\t4\t5",
                    "6\t呆萌\trole06\t6\t2\t0\t2\t1\t3\t4\t5"})},
        {"RoleGiftBagConfig",
         TableText({"Id\tsz_RoleIds\tsz_Name\tCurrencyType\tCurrencyCount\tsz_Description",
                    "1\t2,4\t新手礼包\t1\t600\t两个角色", "2\t3,5\t广告礼包\t2\t4\t看广告"})},
        {"BoxRewardConfig", TableText({"Id\tRoleId", "1\t2", "2\t3", "3\t4", "4\t5"})},
        {"GateLevelConfig",
         TableText({"Id\tGateLevel\tObjectBallNum\tRandBallNumMin\tRandBallNumMax",
                    "1\t1\t10\t2\t4", "2\t2\t15\t3\t5", "3\t2\t16\t3\t5"})},
    };
}

// A box clock whose boot id, boot clock and wall clock the test sets.
class FakeClockSource final : public BoxClockSource {
public:
    std::string bootId = "boot-1";
    std::int64_t boot = 100;
    std::int64_t wall = 1700000000;

    std::string BootId() override { return bootId; }
    std::int64_t BootClock() override { return boot; }
    std::int64_t WallClock() override { return wall; }

    // Time passes: both clocks advance.
    void Advance(std::int64_t seconds) {
        boot += seconds;
        wall += seconds;
    }
};

class CollectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = std::make_unique<engine::Engine>();
        engine::Store::OpenCurrent(dir_.Str());
        tables_ = DefaultTables();
        TableDatabase::UnLoadAll();
        TableDatabase::SetTextSource([this](const std::string& path) -> std::optional<std::string> {
            // "tables/<Name>.tab"
            const std::string name = path.substr(7, path.size() - 7 - 4);
            auto found = tables_.find(name);
            return found == tables_.end() ? std::string() : found->second;
        });
        clock_ = std::make_shared<FakeClockSource>();
    }

    void TearDown() override {
        TableDatabase::SetTextSource(nullptr);
        TableDatabase::UnLoadAll();
        engine::Store::CloseCurrent();
        engine_.reset();
    }

    engine::Store& Store() { return engine::Store::Current(); }
    // A new table text; tables already loaded are dropped so the next load reads it.
    void SetTable(const std::string& name, const std::string& text) {
        tables_[name] = text;
        TableDatabase::UnLoadAll();
    }

    testing_support::TempDir dir_;
    std::unique_ptr<engine::Engine> engine_;
    std::map<std::string, std::string> tables_;
    std::shared_ptr<FakeClockSource> clock_;
};

}  // namespace collection_test
