// RoleMgr: the roles' first start, their stored JSON and its round trip, stored copies that
// outlive table changes, values that cannot be read, acquiring roles, and dressing the two
// character nodes with the current role's skin.
#include "game/collection/role_mgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "collection/collection_fixture.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/skeleton.h"
#include "game/collection/box_reward_mgr.h"
#include "pools/pool_mgr.h"
#include "util/stored_json.h"

namespace collection_test {
namespace {

// The exact stored form of the table's role 1 and role 3.
constexpr const char* kRole1Json =
    R"({"Id":1,"RoleName":"\u5C0F\u8DF3","SpriteName":"role01","RolePrefab":1,"CurrencyType":1,)"
    R"("CurrencyCount":0,"OneStepSoundId":1,"TwoStepSoundId":2,"DeadSoundId":3,)"
    R"("PickupSoundId":4,"StartId":5})";
constexpr const char* kRole3Json =
    R"({"Id":3,"RoleName":"\u96EA\u7403","SpriteName":"role03","RolePrefab":3,"CurrencyType":2,)"
    R"("CurrencyCount":3,"OneStepSoundId":2,"TwoStepSoundId":1,"DeadSoundId":3,)"
    R"("PickupSoundId":4,"StartId":5})";

// Takes the keys in the order the container yields them, so a comparison with a list checks the
// order of acquiring as well as membership: adding 3 and then 2 must give 1, 3, 2.
std::vector<int> OwnedIds(const RoleMgr& roles) {
    std::vector<int> ids;
    for (const auto& [id, role] : roles.Roles()) {
        ids.push_back(id);
    }
    return ids;
}

// Each test makes its own managers over the one store the base fixture opens, so calling
// StartRoles again within a test acts as a restart. box_ stays null unless the test calls
// StartBox.
class RoleMgrTest : public CollectionTest {
protected:
    // A role manager as the game makes it, without the scene (no nodes to dress).
    std::unique_ptr<RoleMgr> StartRoles() {
        auto roles = std::make_unique<RoleMgr>();
        RoleMgrScene scene;
        // Reads box_ when called, not when set, so a box manager made or replaced later is the one
        // found, and a test without StartBox hands out null.
        scene.BoxRewardMgr = [this] { return box_.get(); };
        roles->Init(std::move(scene));
        return roles;
    }
    // Init gets no ownership check here, unlike in the fixtures that start roles and box together.
    // With nothing stored the offer is boxes 1 to 4.
    void StartBox() {
        box_ = std::make_unique<BoxRewardMgr>(clock_);
        box_->Init();
    }
    // These are box ids, not role ids. In the default table box 2 grants role 3, so acquiring role
    // 3 leaves 1, 3, 4.
    std::vector<int> OfferedBoxes() const {
        std::vector<int> ids;
        for (const BoxRewardConfig& box : box_->CurRoleBox()) {
            ids.push_back(box.Id);
        }
        return ids;
    }

    std::unique_ptr<BoxRewardMgr> box_;
};

TEST_F(RoleMgrTest, AFirstStartOwnsRoleOneWearsItAndStoresItAsOwnedAndCurrentAtOnce) {
    auto roles = StartRoles();
    EXPECT_EQ(OwnedIds(*roles), std::vector<int>{1});
    ASSERT_TRUE(roles->CurRoleConfig());
    EXPECT_EQ(roles->CurRoleConfig(), roles->GetRole(1));  // the table's own record
    EXPECT_EQ(Store().GetText("_curRoleKey"), kRole1Json);
    // Stored at once, so a first session killed before any save still owns its role.
    EXPECT_EQ(Store().GetText("RoleKeys"), std::string("[") + kRole1Json + "]");
    // Bags have no first-start value to store, so their key appears only with SaveRoleInfo, which
    // then writes an empty list and not nothing.
    EXPECT_FALSE(Store().HasKey("ROleGiftsKeys"));
    // The second manager is a temporary that reads the store while the first is still alive;
    // OwnedIds returns its ids by value, so nothing refers to it afterwards.
    EXPECT_EQ(OwnedIds(*StartRoles()), std::vector<int>{1}) << "a restart without a save";

    roles->SaveRoleInfo();
    EXPECT_EQ(Store().GetText("RoleKeys"), std::string("[") + kRole1Json + "]");
    EXPECT_EQ(Store().GetText("ROleGiftsKeys"), "[]");
    EXPECT_EQ(Store().GetText("_curRoleKey"), kRole1Json);
}

TEST_F(RoleMgrTest, ACurrentRoleStoredWithoutOwnedRolesStillOwnsTheStartRole) {
    // What a first session killed before its first save left behind in earlier builds.
    RoleConfig current;
    // Only the id is set, so this record can be told apart from the table's full role 1.
    current.Id = 1;
    stored_json::Write("_curRoleKey", current);
    auto roles = StartRoles();
    EXPECT_EQ(OwnedIds(*roles), std::vector<int>{1});
    // The full JSON, with name and sounds, shows that the owned role was taken from the table and
    // not copied from the sparse current role stored above.
    EXPECT_EQ(Store().GetText("RoleKeys"), std::string("[") + kRole1Json + "]");
}

TEST_F(RoleMgrTest, StoredRolesWithoutTheStartRoleOwnItFirstAndWearIt) {
    RoleConfig stored;
    stored.Id = 2;
    // No current role is stored alongside, which is why the start role is expected to be worn
    // further down, although role 2 is owned.
    stored_json::Write("RoleKeys", std::vector<RoleConfig>{stored});
    auto roles = StartRoles();
    EXPECT_EQ(OwnedIds(*roles), (std::vector<int>{1, 2}));
    // rfind with position 0 finds a match only at the very start, so 0 means "begins with". The
    // check stops after role 2's id because the rest of that record holds just the defaults of a
    // RoleConfig.
    EXPECT_EQ(Store().GetText("RoleKeys").rfind(std::string("[") + kRole1Json + ",{\"Id\":2,", 0),
              0u)
        << "stored at once";
    ASSERT_TRUE(roles->CurRoleConfig());
    EXPECT_EQ(roles->CurRoleConfig()->Id, 1);
    EXPECT_EQ(Store().GetText("_curRoleKey"), kRole1Json);
}

TEST_F(RoleMgrTest, OwnedRolesBagsAndTheCurrentRoleComeBackInOrderAfterARestart) {
    StartBox();
    auto roles = StartRoles();
    // Roles and bags are both added with the higher id first, so a restart that sorted by id would
    // give 1, 2, 3 and 1, 2 and fail the order checks below.
    roles->AddRole(3);
    roles->AddRole(2);
    roles->AddRoleBage(2);
    roles->AddRoleBage(1);
    roles->SetCurRoleConfig(roles->GetRole(3));
    // Roles acquired are stored at the loss of focus; until then the first start's role only.
    EXPECT_EQ(Store().GetText("RoleKeys"), std::string("[") + kRole1Json + "]");
    roles->SaveRoleInfo();

    EXPECT_EQ(Store().GetText("_curRoleKey"), kRole3Json);
    // After saving, the current role is a fresh copy of what was written.
    EXPECT_NE(roles->CurRoleConfig(), roles->GetRole(3));
    EXPECT_EQ(roles->CurRoleConfig()->RoleName, "雪球");

    // Everything checked from here on has passed through the stored text; the new manager shares
    // no record with the old one.
    auto restarted = StartRoles();
    EXPECT_EQ(OwnedIds(*restarted), (std::vector<int>{1, 3, 2}));
    std::vector<int> bags;
    for (const auto& [id, bag] : restarted->RoleBages()) {
        bags.push_back(id);
        EXPECT_EQ(bag->Id, id);
    }
    EXPECT_EQ(bags, (std::vector<int>{2, 1}));
    // Find returns a pointer to the stored smart pointer, hence the get() before the record is
    // reached.
    EXPECT_EQ(restarted->RoleBages().Find(1)->get()->Name, "新手礼包");
    ASSERT_TRUE(restarted->CurRoleConfig());
    EXPECT_EQ(restarted->CurRoleConfig()->Id, 3);
    EXPECT_EQ(restarted->CurRoleConfig()->RoleName, "雪球");
    // The current role was read from the store while GetRole returns the table's record, so the
    // match cannot rest on both being the same object.
    EXPECT_TRUE(restarted->IsCurRoleCongfig(*restarted->GetRole(3)));
    EXPECT_FALSE(restarted->IsCurRoleCongfig(*restarted->GetRole(2)));
}

TEST_F(RoleMgrTest, StoredCopiesKeepTheirValuesWhenTheTableChanges) {
    {
        // The inner scope ends this manager before the table is replaced, so only the store
        // carries role 2 over to the next one.
        auto roles = StartRoles();
        roles->AddRole(2);
        roles->SetCurRoleConfig(roles->GetRole(2));
        roles->SaveRoleInfo();
    }
    // The next release gives role 2 another name, skin and start sound.
    SetTable("RoleConfig",
             TableText({"Id\tsz_RoleName\tsz_SpriteName\tRolePrefab\tCurrencyType\tCurrencyCount\t"
                        "OneStepSoundId\tTwoStepSoundId\tDeadSoundId\tPickupSoundId\tStartId",
                        "1\t小跳\trole01\t1\t1\t0\t1\t2\t3\t4\t5",
                        "2\t大橘\trole02\t7\t1\t200\t1\t2\t3\t4\t6"}));
    auto roles = StartRoles();
    // The stored copy still has skin number 2 and start sound 5, where the new table says 7 and 6.
    EXPECT_EQ(roles->CurRoleConfig()->RolePrefab, 2);
    EXPECT_EQ(roles->CurRoleConfig()->StartId, 5);
    EXPECT_EQ(roles->Roles().Find(2)->get()->RoleName, "胖橘");
    // Roles() holds the stored copies and GetRole looks in the table, so the same id gives the old
    // name from one and the new name from the other.
    EXPECT_EQ(roles->GetRole(2)->RoleName, "大橘");
    // Until another role is made current.
    roles->SetCurRoleConfig(roles->GetRole(2));
    EXPECT_EQ(roles->CurRoleConfig()->RolePrefab, 7);
}

TEST_F(RoleMgrTest, AcquiringARoleTakesItsBoxOffTheOfferOnlyOnce) {
    StartBox();
    auto roles = StartRoles();
    roles->AddRole(3);
    EXPECT_TRUE(roles->IsOwnRole(3));
    EXPECT_EQ(OfferedBoxes(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(roles->CurRoleConfig()->Id, 1);  // acquiring does not wear

    // Opened after the first AddRole, whose own message about three remaining boxes would
    // otherwise be captured and make the next check fail.
    engine::LogCapture log;
    roles->AddRole(3);  // owned already: the box manager is not told
    EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "宝箱数量3"));
    roles->AddRole(6);  // a role without a box
    EXPECT_EQ(OfferedBoxes(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(OwnedIds(*roles), (std::vector<int>{1, 3, 6}));
}

TEST_F(RoleMgrTest, IdsTheTablesLackAddNothing) {
    StartBox();
    auto roles = StartRoles();
    engine::LogCapture log;
    roles->AddRole(99);
    roles->AddRoleBage(99);
    EXPECT_EQ(OwnedIds(*roles), std::vector<int>{1});
    EXPECT_TRUE(roles->RoleBages().empty());
    // One warning for the unknown role and one for the unknown bag; neither call leaves an empty
    // entry behind.
    EXPECT_EQ(log.CountOf(engine::LogLevel::Warning), 2u);
    EXPECT_FALSE(roles->GetRole(99));
    EXPECT_FALSE(roles->GetBageCofig(99));
    roles->SaveRoleInfo();
    EXPECT_EQ(Store().GetText("ROleGiftsKeys"), "[]");
}

// SkinName is static and works on the number alone, so this test needs neither the engine nor the
// tables.
TEST(RoleSkins, SkinNamesHaveAtLeastTwoDigits) {
    struct Case {
        int number;
        const char* name;
    };
    // 9 and 10 sit on either side of the padding limit, and 123 shows that longer numbers are not
    // cut to two digits.
    const Case cases[] = {{1, "s01"}, {7, "s07"}, {9, "s09"}, {10, "s10"}, {123, "s123"}};
    for (const Case& c : cases) {
        EXPECT_EQ(RoleMgr::SkinName(c.number), c.name);
    }
}

// The character model: one shared body and one skin per role (s01 … s03).
constexpr const char* kModel = R"({
  "name": "role", "atlas": {"width": 64, "height": 64},
  "bones": [{"name": "root"}],
  "slots": [{"name": "body", "bone": "root", "attachment": "body"}],
  "skins": {
    "default": {},
    "s01": {"body": {"body": {"region": [0, 0, 16, 16], "width": 1, "height": 1}}},
    "s02": {"body": {"body": {"region": [16, 0, 16, 16], "width": 1, "height": 1}}},
    "s03": {"body": {"body": {"region": [32, 0, 16, 16], "width": 1, "height": 1}}}
  }
})";

// Adds the scene parts the plain role tests go without: a model to copy and two characters, both
// bare until a test has them dressed.
class RoleDressingTest : public RoleMgrTest {
protected:
    void SetUp() override {
        // Must come first: the base set-up starts the engine in which the nodes below are made.
        RoleMgrTest::SetUp();
        template_ = engine::Node::CreateDetached("RoleModel");
        auto* skeleton = template_->AddComponent<engine::SkeletonAnimation>();
        // The template starts in s02, which is not the start role's skin, so a model found in s01
        // was dressed by the role manager and did not just keep the template's skin.
        skeleton->SetInitialSkin("s02");
        skeleton->SetData(engine::LoadSkeletonData(kModel, "role.json"));
        player_ = engine::Node::Create("Player");
        playerShow_ = engine::Node::Create("PlayerShow");
    }
    // No box callback is set, so tests built on this should not acquire roles that would have to
    // reach the box manager.
    std::unique_ptr<RoleMgr> DressedRoles() {
        auto roles = std::make_unique<RoleMgr>();
        RoleMgrScene scene;
        scene.RolePreFab = template_.get();
        scene.Player = player_;
        scene.PlayerShow = playerShow_;
        roles->Init(std::move(scene));
        return roles;
    }
    // Expects the model as the first child and dereferences it unchecked, so call it only for a
    // character that has been dressed.
    static engine::SkeletonAnimation& Model(engine::Node& character) {
        return *character.GetChild(0)->GetComponent<engine::SkeletonAnimation>();
    }

    std::unique_ptr<engine::Node> template_;
    engine::Node* player_ = nullptr;
    engine::Node* playerShow_ = nullptr;
};

TEST_F(RoleDressingTest, EachCharacterGetsAModelFromThePoolWearingTheCurrentSkin) {
    auto roles = DressedRoles();
    // Init alone fills the pool with four models. Dressing the two characters takes one each,
    // which leaves the two counted at the end.
    EXPECT_EQ(PoolMgr::Instance()->QueuedCount(PoolType::Player_1), 4);
    roles->InitRoleSprite();
    for (engine::Node* character : {player_, playerShow_}) {
        engine::Node* model = character->GetChild(0);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->Name(), "RoleModel");
        EXPECT_TRUE(model->ActiveSelf());
        EXPECT_EQ(model->LocalScale(), (engine::Vec3{0.5f, 0.5f, 0.5f}));
        EXPECT_EQ(model->LocalPosition(), (engine::Vec3{0, 0, 0}));
        // The component's initial skin and the live skeleton's skin are separate values, and
        // dressing has to set both.
        EXPECT_EQ(Model(*character).InitialSkin(), "s01");
        EXPECT_EQ(Model(*character).Skeleton().SkinName(), "s01");
        EXPECT_EQ(RoleMgr::GetRolePrefab(*model), 1);
    }
    EXPECT_EQ(player_->ChildCount(), 1);
    EXPECT_EQ(PoolMgr::Instance()->QueuedCount(PoolType::Player_1), 2);
}

TEST_F(RoleDressingTest, ANewCurrentRoleChangesTheSkinOfTheSameModel) {
    auto roles = DressedRoles();
    roles->InitRoleSprite();
    engine::Node* model = player_->GetChild(0);
    // Wearing the right skin already: ReplaceRole leaves the model alone (the skeleton's skin,
    // set by hand here, is not dressed again).
    Model(*player_).Skeleton().SetSkin("s02");
    // Role 1 calls for s01 while the live skeleton now shows s02. A decision based on the live
    // skin would dress it again, so s02 surviving shows that ReplaceRole goes by what the
    // component itself records.
    roles->ReplaceRole(*player_);
    EXPECT_EQ(Model(*player_).Skeleton().SkinName(), "s02");

    roles->SetCurRoleConfig(roles->GetRole(3));
    roles->InitRoleSprite();
    // The same node is still there with no second child: a change of role re-dresses the model in
    // place and takes no further one from the pool.
    EXPECT_EQ(player_->GetChild(0), model);
    EXPECT_EQ(player_->ChildCount(), 1);
    EXPECT_EQ(Model(*player_).InitialSkin(), "s03");
    EXPECT_EQ(Model(*player_).Skeleton().SkinName(), "s03");
    EXPECT_EQ(Model(*playerShow_).Skeleton().SkinName(), "s03");
}

TEST_F(RoleDressingTest, WithoutACurrentRoleOnlyABareCharacterIsDressed) {
    auto roles = DressedRoles();
    // Null is accepted and clears the role that Init had made current.
    roles->SetCurRoleConfig(nullptr);
    engine::Node* dressed = engine::Node::Create("Dressed");
    // A plain node without a skeleton, so having any child is enough for the character to count as
    // dressed and be left alone.
    engine::Node* own = engine::Node::Create("OwnModel", dressed);
    roles->ReplaceRole(*dressed);
    EXPECT_EQ(dressed->ChildCount(), 1);
    EXPECT_EQ(dressed->GetChild(0), own);
    // Nothing has dressed player_ in this test, so it is still bare. It gets a model in s01, not
    // in the template's s02, even with no current role.
    roles->ReplaceRole(*player_);
    ASSERT_EQ(player_->ChildCount(), 1);
    EXPECT_EQ(Model(*player_).InitialSkin(), "s01");
}

}  // namespace
}  // namespace collection_test
