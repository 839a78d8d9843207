// The game's table records: each describes exactly the fields its table's columns name, in
// order (the stored JSON form of roles and gift bags follows that order too).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/table_database.h"
#include "game/brick_time_config.h"
#include "game/coin_config.h"
#include "game/collection/box_reward_config.h"
#include "game/collection/music_config.h"
#include "game/collection/role_config.h"
#include "game/collection/role_gift_bage_cofig.h"
#include "game/exp_config.h"
#include "game/gate_level_config.h"

namespace {

// Compares the record descriptions with written-out field lists, then loads one table from its
// file to see those descriptions at work. FieldList turns a description into "type name" strings,
// so one vector comparison covers the number, order, type and spelling of the fields. The load
// test sets the global table source and has to remove it again.
std::vector<std::string> FieldList(const ValueType& type) {
    std::vector<std::string> fields;
    for (const FieldInfo& field : type.fields) {
        fields.push_back(field.Type().name + " " + std::string(field.name));
    }
    return fields;
}

TEST(ConfigRecords, DescribeTheirFieldsInOrder) {
    struct Case {
        // Holds a reference to the shared description that TypeOf returns, so nothing is copied.
        const ValueType& type;
        std::vector<std::string> fields;
    };
    // The spelling is part of the contract, odd names such as Sorce included, because fields are
    // matched to columns by exact name. Changing a name, a type or the order in a record has to be
    // matched here and in the table.
    const Case cases[] = {
        {TypeOf<BrickTimeConfig>(), {"int32_t Id", "int32_t Sorce", "float Time"}},
        {TypeOf<CoinConfig>(), {"int32_t Id", "int32_t Weight"}},
        {TypeOf<GateLevelConfig>(),
         {"int32_t Id", "int32_t GateLevel", "int32_t ObjectBallNum", "int32_t RandBallNumMin",
          "int32_t RandBallNumMax"}},
        {TypeOf<ExpConfig>(),
         {"int32_t Id", "int32_t Level", "int32_t UpLevelExp", "int32_t RedPacket"}},
        {TypeOf<RoleConfig>(),
         {"int32_t Id", "std::string RoleName", "std::string SpriteName", "int32_t RolePrefab",
          "int32_t CurrencyType", "int32_t CurrencyCount", "int32_t OneStepSoundId",
          "int32_t TwoStepSoundId", "int32_t DeadSoundId", "int32_t PickupSoundId",
          "int32_t StartId"}},
        {TypeOf<RoleGiftBageCofig>(),
         {"int32_t Id", "std::string RoleIds", "std::string Name", "int32_t CurrencyType",
          "int32_t CurrencyCount", "std::string Description"}},
        {TypeOf<BoxRewardConfig>(), {"int32_t Id", "int32_t RoleId"}},
        {TypeOf<MusicConfig>(),
         {"int32_t Id", "std::string Des", "int32_t Type", "std::string MusicName",
          "float Volume"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FieldList(c.type), c.fields) << c.type.name;
        // A description without a create function could list its fields but not produce the row
        // objects that loading needs.
        EXPECT_TRUE(c.type.create) << c.type.name << " must be usable as a table row";
    }
}

TEST(ConfigRecords, RoleTableLoadsFromItsFile) {
    TableDatabase::SetTextSource([](const std::string& path) -> std::optional<std::string> {
        std::ifstream file(std::string(BRICKHOP_FIXTURES_DIR) + "/" + path, std::ios::binary);
        // A file that cannot be opened is reported as nullopt, which keeps it apart from a file
        // that is present but empty.
        if (!file) {
            return std::nullopt;
        }
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    });
    const auto roles = TableDatabase::Load<RoleConfig>("RoleConfig");
    // Stops the test here if the table did not load, since the lines below dereference it.
    ASSERT_TRUE(roles);
    EXPECT_EQ(roles->count(), 3);
    std::vector<std::int32_t> ids;
    // Walks the table in its own order, so the comparison below checks the sequence of the ids as
    // well as their values.
    for (const auto& role : *roles) {
        ids.push_back(role->Id);
    }
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 3}));
    const auto second = roles->GetSection(2);
    ASSERT_TRUE(second);
    // The name contains a line break, so a single cell must be able to carry one without being
    // split into two rows.
    EXPECT_EQ(second->RoleName, "戴帽子的\n小蓝");
    EXPECT_EQ(second->SpriteName, "role_2");
    EXPECT_EQ(second->CurrencyCount, 300);
    // StartId is the last column, so a value shifted by an earlier cell would show here.
    EXPECT_EQ(second->StartId, 8);
    EXPECT_EQ(roles->GetSection(3)->RoleName, "Ad Cat");
    // Table and source are both global: without this cleanup a later test could get the cached
    // table or read through this source.
    TableDatabase::UnLoad("RoleConfig");
    TableDatabase::SetTextSource(nullptr);
}

}  // namespace
