// The shipped tables of roles, gift bags, reward boxes and gate levels: they load, and they
// agree with each other and with the shared content decisions (eight roles, their pictures and
// skins, the start role, sounds that exist).
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "data/table_database.h"
#include "engine/log.h"
#include "game/collection/box_reward_config.h"
#include "game/collection/music_config.h"
#include "game/collection/role_config.h"
#include "game/collection/role_gift_bage_cofig.h"
#include "game/gate_level_config.h"
#include "game/reward_type.h"

namespace {

// Fixture that feeds TableDatabase from the content folder instead of from memory. Each test loads
// tables by name, walks their rows and looks ids up in other tables, and log_ has been capturing
// since before SetUp, so a closing count of zero Error entries covers the loads too. TearDown has
// to undo the source because TableDatabase is static state that outlives the test.
class ContentTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        TableDatabase::UnLoadAll();
        TableDatabase::SetTextSource([](const std::string& path) -> std::optional<std::string> {
            // The path comes in relative, such as "tables/RoleConfig.tab". Binary mode keeps the
            // bytes as they are on every platform, CR LF included.
            std::ifstream file(std::string(BRICKHOP_FIXTURES_DIR) + "/../../content/" + path,
                               std::ios::binary);
            // A file that does not open gives empty text, not nullopt, as the in-memory source of
            // the collection fixture does for a table it lacks.
            if (!file) {
                return std::string();
            }
            std::ostringstream text;
            text << file.rdbuf();
            std::string bytes = text.str();
            // Left in place, the UTF-8 byte order mark would become part of the first header cell,
            // which would then no longer equal "Id". The 0 makes rfind look at the start of the
            // text only.
            if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
                bytes.erase(0, 3);
            }
            return bytes;
        });
    }
    void TearDown() override {
        TableDatabase::SetTextSource(nullptr);
        TableDatabase::UnLoadAll();
    }
    engine::LogCapture log_;
};

TEST_F(ContentTablesTest, EightRolesWithTheirPicturesSkinsPricesAndSounds) {
    const auto roles = TableDatabase::Load<RoleConfig>("RoleConfig");
    const auto sounds = TableDatabase::Load<MusicConfig>("MusicConfig");
    ASSERT_TRUE(roles);
    ASSERT_TRUE(sounds);
    ASSERT_EQ(roles->count(), 8);
    std::set<int> kinds;
    // Counts the rows from 1, so ids must run 1 to 8 without a gap and in file order: the third
    // row needs Id 3, "role03" and prefab 3. The "role0" prefix fits one-digit ids only.
    int id = 0;
    for (const auto& role : *roles) {
        ++id;
        ASSERT_TRUE(role);
        SCOPED_TRACE(role->Id);
        EXPECT_EQ(role->Id, id);
        EXPECT_EQ(role->SpriteName, "role0" + std::to_string(id));
        EXPECT_EQ(role->RolePrefab, id);
        EXPECT_GE(role->RoleName.size(), 3u);
        // The cast matters where char is signed: a lead byte such as 0xE5 would compare as -27 and
        // fail.
        EXPECT_GE(static_cast<unsigned char>(role->RoleName[0]), 0x80);  // a Chinese name
        kinds.insert(role->CurrencyType);
        EXPECT_GE(role->CurrencyCount, 0);
        for (int sound : {role->OneStepSoundId, role->TwoStepSoundId, role->DeadSoundId,
                          role->PickupSoundId, role->StartId}) {
            EXPECT_TRUE(sounds->GetSection(sound)) << "sound " << sound;
        }
    }
    // Set equality works both ways: each of the three kinds prices at least one role, and no
    // fourth kind occurs.
    EXPECT_EQ(kinds,
              (std::set<int>{static_cast<int>(RewardType::coin), static_cast<int>(RewardType::Ad),
                             static_cast<int>(RewardType::gold)}));
    const auto start = roles->GetSection(1);
    EXPECT_EQ(start->CurrencyType, static_cast<int>(RewardType::coin));
    EXPECT_EQ(start->CurrencyCount, 0);
    EXPECT_EQ(start->OneStepSoundId, 1);
    EXPECT_EQ(start->StartId, 5);
    EXPECT_EQ(log_.CountOf(engine::LogLevel::Error), 0u);
}

TEST_F(ContentTablesTest, GiftBagsAndBoxesNameRolesThatExist) {
    const auto roles = TableDatabase::Load<RoleConfig>("RoleConfig");
    const auto bags = TableDatabase::Load<RoleGiftBageCofig>("RoleGiftBagConfig");
    const auto boxes = TableDatabase::Load<BoxRewardConfig>("BoxRewardConfig");
    ASSERT_TRUE(roles && bags && boxes);
    EXPECT_GE(bags->count(), 1);
    for (const auto& bag : *bags) {
        SCOPED_TRACE(bag->Id);
        EXPECT_FALSE(bag->Name.empty());
        EXPECT_FALSE(bag->Description.empty());
        std::istringstream ids(bag->RoleIds);
        std::string part;
        // "2,4" gives the parts "2" and "4". std::stoi throws on a part without a number, such as
        // the empty one in "2,,4", and that fails the test as well.
        while (std::getline(ids, part, ',')) {
            EXPECT_TRUE(roles->GetSection(std::stoi(part))) << part;
        }
    }
    EXPECT_GE(boxes->count(), 1);
    std::set<int> granted;
    for (const auto& box : *boxes) {
        EXPECT_TRUE(roles->GetSection(box->RoleId)) << box->Id;
        // insert reports false in second when the role id is already in the set.
        EXPECT_TRUE(granted.insert(box->RoleId).second) << "two boxes grant role " << box->RoleId;
    }
    const auto levels = TableDatabase::Load<GateLevelConfig>("GateLevelConfig");
    ASSERT_TRUE(levels);
    EXPECT_GE(levels->count(), 1);
    EXPECT_EQ(log_.CountOf(engine::LogLevel::Error), 0u);
}

}  // namespace
