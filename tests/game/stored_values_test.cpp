// The player's stored values at a start of the whole game: a value that cannot be read (or a list
// longer than its table allows) is kept aside under "<key>.unreadable", recovered to what the
// player surely owns, logged once, and survives the next save; out-of-range numbers are clamped.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "engine/store.h"
#include "game/collection/box_reward_mgr.h"
#include "game/collection/role_mgr.h"
#include "game/collection/shop_mgr.h"
#include "game/collection/stored_value.h"
#include "game/game_controller.h"
#include "game/user_mgr.h"
#include "run_fixture.h"

namespace {

using run_testing::RunFixture;
using Stored = std::vector<std::pair<std::string, std::string>>;

// The stored form of the shipped role 2, as a purchase writes it.
constexpr const char* kRole2 =
    R"({"Id":2,"RoleName":"\u80D6\u6A58","SpriteName":"role02","RolePrefab":2,"CurrencyType":1,)"
    R"("CurrencyCount":200,"OneStepSoundId":1,"TwoStepSoundId":2,"DeadSoundId":3,)"
    R"("PickupSoundId":4,"StartId":5})";

std::string Repeat(const std::string& part, int times) {
    std::string text;
    text.reserve(part.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) {
        text += part;
    }
    return text;
}

std::string RoleList(const std::string& record, int times) {
    std::string text = Repeat(record + ",", times);
    text.back() = ']';
    return "[" + text;
}

std::string Line(const std::string& key, const std::string& reason, const std::string& what) {
    return "Stored value of \"" + key + "\" cannot be read (" + reason + "); kept as \"" + key +
           ".unreadable\", recovered: " + what;
}

struct UnreadableCase {
    const char* name;
    Stored stored;                          // what the store holds before the start
    std::vector<int> owned;                 // the roles owned after it, in order
    int current;                            // the role worn
    std::vector<int> offer;                 // the boxes on offer
    Stored lines;                           // key refused -> its one log line
    std::pair<int, int> adCounts = {0, 0};  // advertisements counted for roles 3 and 6
};
void PrintTo(const UnreadableCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string kNested = std::string(200000, '[') + std::string(200000, ']');

// Where no offer is stored, the start seeds it with every box of the table, as a first start
// does (boxes of roles owned before the seeding stay on offer).
std::vector<UnreadableCase> Cases() {
    const std::string kRoles14 = "[{\"Id\":1},{\"Id\":4}]";
    return {
        {"NotJson",
         {{"RoleKeys", R"([{"Id":2,"RoleName":"x"},{"Id":4,"Role)"}},
         {1, 2, 4},
         1,
         {1, 2, 3, 4, 5, 6, 7},
         {{"RoleKeys", Line("RoleKeys", "not JSON", "roles 1, 2, 4")}}},
        // Too long to be parsed at all; a shallower nesting that fits is refused for its depth.
        {"Nested200000Deep",
         {{"RoleKeys", kNested}},
         {1},
         1,
         {1, 2, 3, 4, 5, 6, 7},
         {{"RoleKeys",
           Line("RoleKeys", "400000 bytes, more than the 131072 a list of its table can take",
                "roles 1")}}},
        {"Nested10000Deep",
         {{"RoleKeys", std::string(10000, '[') + std::string(10000, ']')}},
         {1},
         1,
         {1, 2, 3, 4, 5, 6, 7},
         {{"RoleKeys", Line("RoleKeys", "nested 10000 deep", "roles 1")}}},
        {"IdNotANumber",
         {{"RoleKeys", R"([{"Id":"x"}])"}},
         {1},
         1,
         {1, 2, 3, 4, 5, 6, 7},
         {{"RoleKeys", Line("RoleKeys", "not of the stored shape", "roles 1")}}},
        {"BareNumber",
         {{"RoleKeys", "5"}},
         {1},
         1,
         {1, 2, 3, 4, 5, 6, 7},
         {{"RoleKeys", Line("RoleKeys", "not of the stored shape", "roles 1")}}},
        {"InvalidUtf8",
         {{"RoleKeys", "[{\"Id\":1},{\"Id\":7,\"RoleName\":\"\xff\xfe\"}]"}},
         {1, 7},
         1,
         {1, 2, 3, 4, 5, 6, 7},
         {{"RoleKeys", Line("RoleKeys", "invalid UTF-8", "roles 1, 7")}}},
        {"NulInAName",
         {{"RoleKeys", std::string("[{\"Id\":1},{\"Id\":5,\"RoleName\":\"a") + '\0' + "b\"}]"}},
         {1, 5},
         1,
         {1, 2, 3, 4, 5, 6, 7},
         {{"RoleKeys", Line("RoleKeys", "a NUL character", "roles 1, 5")}}},
        // 300,000 records of role 2: refused by its length before it is parsed.
        {"Over300000Records",
         {{"RoleKeys", RoleList(R"({"Id":2})", 300000)}},
         {1, 2},
         1,
         {1, 2, 3, 4, 5, 6, 7},
         {{"RoleKeys",
           Line("RoleKeys", "2700001 bytes, more than the 131072 a list of its table can take",
                "roles 1, 2")}}},
        {"OverTheRecordCap",
         {{"RoleKeys", RoleList(R"({"Id":4})", 65)}},
         {1, 4},
         1,
         {1, 2, 3, 4, 5, 6, 7},
         {{"RoleKeys", Line("RoleKeys", "65 records, more than the 64 a list of its table can take",
                            "roles 1, 4")}}},
        // The current role names an owned role: worn again. (No offer stored yet: every box of
        // the table is offered, as at a first start.)
        {"CurrentRoleOfTheWrongShape",
         {{"RoleKeys", kRoles14}, {"_curRoleKey", R"({"Id":4,"RolePrefab":"four"})"}},
         {1, 4},
         4,
         {1, 2, 3, 4, 5, 6, 7},
         {{"_curRoleKey", Line("_curRoleKey", "not of the stored shape", "role 4")}}},
        {"CurrentRoleNotOwned",
         {{"RoleKeys", kRoles14}, {"_curRoleKey", R"({"Id":7})"}},
         {1, 4},
         1,
         {1, 2, 3, 4, 5, 6, 7},
         {{"_curRoleKey", Line("_curRoleKey", "role 7 is not owned", "role 1")}}},
        // Both lost: the current role's text still says which role was owned and worn.
        {"RolesAndCurrentRoleUnreadable",
         {{"RoleKeys", "garbage"}, {"_curRoleKey", R"({"Id":4,)"}},
         {1, 4},
         4,
         {1, 2, 3, 4, 5, 6, 7},
         {{"RoleKeys", Line("RoleKeys", "not JSON", "roles 1, 4")},
          {"_curRoleKey", Line("_curRoleKey", "not JSON", "role 4")}}},
        // An offer with a number out of range: rebuilt from the table less the owned roles.
        {"BoxIdOutOfRange",
         {{"RoleKeys", "[{\"Id\":1}," + std::string(kRole2) + ",{\"Id\":5}]"},
          {"BoxKEY", R"([{"Id":99999999999,"RoleId":2}])"}},
         {1, 2, 5},
         1,
         {2, 3, 5, 6, 7},
         {{"BoxKEY", Line("BoxKEY", "not of the stored shape",
                          "5 boxes of the table, less those of owned roles")}}},
        {"GiftBagsNotJson",
         {{"ROleGiftsKeys", R"([{"Id":2,"RoleIds":"5,8"},{"Id":3,"Na)"}},
         {1},
         1,
         {1, 2, 3, 4, 5, 6, 7},
         {{"ROleGiftsKeys", Line("ROleGiftsKeys", "not JSON", "gift bags 2, 3")}}},
        {"AdCountersNotJson",
         {{"AdRoleKey", R"([{"Id":3,"AdedNums":2},{"Id":6,"AdedNums":4})"}},
         {1},
         1,
         {1, 2, 3, 4, 5, 6, 7},
         {{"AdRoleKey",
           Line("AdRoleKey", "not JSON", "2 counters of the table's advertisement roles")}},
         {2, 4}},
    };
}

class UnreadableValueTest : public RunFixture,
                            public ::testing::WithParamInterface<UnreadableCase> {
protected:
    std::vector<int> Owned() const {
        std::vector<int> ids;
        for (const auto& [id, role] : controller_->RoleMgr->Roles()) {
            ids.push_back(id);
        }
        return ids;
    }
    std::vector<int> Offer() const {
        std::vector<int> ids;
        for (const BoxRewardConfig& box : controller_->BoxRewardMgr->CurRoleBox()) {
            ids.push_back(box.Id);
        }
        return ids;
    }

    static std::size_t Refusals(const engine::LogCapture& log) {
        std::size_t count = 0;
        for (const engine::LogEntry& entry : log.Entries()) {
            count += entry.message.find("cannot be read") != std::string::npos;
        }
        return count;
    }

    GameController* controller_ = nullptr;
};

TEST_P(UnreadableValueTest, IsKeptAsideRecoveredLoggedOnceAndSurvivesTheNextSave) {
    const UnreadableCase& c = GetParam();
    engine::Store& store = engine::Store::Current();
    for (const auto& [key, text] : c.stored) {
        store.SetText(key, text);
    }
    engine::LogCapture log;
    controller_ = LoadMainScene();
    ASSERT_NE(controller_, nullptr);
    StartUp();
    ASSERT_TRUE(controller_->BInited);

    EXPECT_EQ(Owned(), c.owned);
    ASSERT_TRUE(controller_->RoleMgr->CurRoleConfig());
    EXPECT_EQ(controller_->RoleMgr->CurRoleConfig()->Id, c.current);
    EXPECT_EQ(Offer(), c.offer);
    EXPECT_EQ(controller_->ShopMgr->GetAdRole(3)->AdedNums, c.adCounts.first);
    EXPECT_EQ(controller_->ShopMgr->GetAdRole(6)->AdedNums, c.adCounts.second);
    EXPECT_EQ(Refusals(log), c.lines.size()) << "one line for each value refused";
    for (const auto& [key, line] : c.lines) {
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, line)) << line;
    }

    // A loss of focus saves everything; the kept texts stay as they were.
    engine_.SetFocus(false);
    for (const auto& [key, line] : c.lines) {
        const auto stored = std::find_if(c.stored.begin(), c.stored.end(),
                                         [&](const auto& entry) { return entry.first == key; });
        ASSERT_NE(stored, c.stored.end());
        EXPECT_EQ(store.GetText(key + ".unreadable"), stored->second) << key;
    }

    // The next start reads every key as it was recovered, without a word.
    log.Clear();
    ShopMgr shop;
    shop.Init([] { return nullptr; });
    RoleMgr roles;
    roles.Init({});
    BoxRewardMgr box;
    box.Init([&roles](int id) { return roles.IsOwnRole(id); });
    EXPECT_EQ(Refusals(log), 0u);
    std::vector<int> owned;
    for (const auto& [id, role] : roles.Roles()) {
        owned.push_back(id);
    }
    EXPECT_EQ(owned, c.owned);
    EXPECT_EQ(roles.CurRoleConfig()->Id, c.current);
    EXPECT_EQ(box.CurRoleBox().size(), c.offer.size());
    EXPECT_EQ(shop.GetAdRole(3)->AdedNums, c.adCounts.first);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableValueTest, ::testing::ValuesIn(Cases()),
                         [](const auto& param) { return std::string(param.param.name); });

class StoredNumberTest : public RunFixture {};

TEST_F(StoredNumberTest, OutOfRangeNumbersAreClampedWithAWarningAndStoredClamped) {
    engine::Store& store = engine::Store::Current();
    store.SetInt("CoinKey", -50);
    store.SetText("GoldKey", "12");  // a text where an int belongs: kept aside, its number read
    store.SetInt("GradeHighesKey", -3);
    store.SetInt("GateLevelKey", 0);
    store.SetText("AdRoleKey", R"([{"Id":3,"AdedNums":-4},{"Id":6,"AdedNums":1}])");
    store.SetInt("_BoxTime", INT_MAX);  // no opening sets the countdown beyond 12 hours
    engine::LogCapture log;
    GameController* controller = LoadMainScene();
    ASSERT_NE(controller, nullptr);
    StartUp();
    ASSERT_TRUE(controller->BInited);

    const UserMgr& user = *controller->UserMgr;
    EXPECT_EQ(user.Coin(), 0);
    EXPECT_EQ(user.Gold(), 12);
    EXPECT_EQ(user.HistoryMaxgrade(), 0);
    EXPECT_EQ(user.GateLevel(), 1);
    EXPECT_EQ(controller->ShopMgr->GetAdRole(3)->AdedNums, 0);
    EXPECT_EQ(controller->ShopMgr->GetAdRole(6)->AdedNums, 1);
    const int residue = controller->BoxRewardMgr->ResidueTime();
    EXPECT_LE(residue, BoxRewardMgr::kFreeInterval);
    EXPECT_GT(residue, BoxRewardMgr::kFreeInterval - 60);

    for (
        const char* line : {
            R"(Stored value of "CoinKey" is -50, out of range; clamped to 0)",
            R"(Stored value of "GoldKey" cannot be read (a text, not an int); kept as "GoldKey.unreadable", recovered: 12)",
            R"(Stored value of "GradeHighesKey" is -3, out of range; clamped to 0)",
            R"(Stored value of "GateLevelKey" is 0, out of range; clamped to 1)",
            R"(Stored value of "AdRoleKey": role 3 has -4 advertisements watched; clamped to 0)",
        }) {
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, line)) << line;
    }
    // Stored clamped, so the next start has nothing to say.
    EXPECT_EQ(store.GetInt("CoinKey"), 0);
    EXPECT_EQ(store.GetInt("GoldKey"), 12);
    EXPECT_EQ(store.GetText("GoldKey.unreadable"), "12");
    EXPECT_EQ(store.GetInt("GradeHighesKey"), 0);
    EXPECT_EQ(store.GetInt("GateLevelKey"), 1);
    EXPECT_EQ(store.GetText("AdRoleKey"), R"([{"Id":3,"AdedNums":0},{"Id":6,"AdedNums":1}])");
    EXPECT_LE(store.GetInt("_BoxTime"),
              controller->BoxRewardMgr->CurrentTime() + BoxRewardMgr::kFreeInterval);
    log.Clear();
    UserMgr again;
    again.Init();
    EXPECT_EQ(log.CountOf(engine::LogLevel::Warning), 0u);
}

// Another program holds the store's write lock: the text cannot be kept aside, so it stays under
// its key, and saves leave that key alone until the copy can be made.
TEST_F(StoredNumberTest, ATextThatCannotBeKeptAsideIsNotOverwrittenBySaves) {
    engine::Store& store = engine::Store::Current();
    const std::string damaged = R"([{"Id":1},{"Id":4},{"Id":)";
    store.SetText("RoleKeys", damaged);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store.FilePath().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    RoleMgr roles;
    {
        engine::LogCapture log;
        roles.Init({});
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                                 "Stored value of \"RoleKeys\" cannot be read (not JSON); it "
                                 "cannot be kept aside now and stays under its key; in memory: "
                                 "roles 1, 4"));
    }
    EXPECT_TRUE(roles.IsOwnRole(4));
    roles.SaveRoleInfo();
    EXPECT_EQ(store.GetText("RoleKeys"), damaged);
    EXPECT_FALSE(store.HasKey("RoleKeys.unreadable"));

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    roles.SaveRoleInfo();
    EXPECT_EQ(store.GetText("RoleKeys.unreadable"), damaged);
    EXPECT_EQ(store.GetText("RoleKeys").find(R"([{"Id":1,)"), 0u);
    EXPECT_NE(store.GetText("RoleKeys").find(R"({"Id":4,)"), std::string::npos);
}

}  // namespace
