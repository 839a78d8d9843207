// ShopMgr: the role catalogue, advertisement counters from their seeding to the unlock, and
// counters read back from the store.
#include "game/collection/shop_mgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "collection/collection_fixture.h"
#include "engine/log.h"
#include "game/collection/box_reward_mgr.h"
#include "game/collection/role_mgr.h"

namespace collection_test {
namespace {

// Runs the three managers together, so a watched advertisement can be followed from its counter to
// the owned role and the box leaving the offer.
class ShopMgrTest : public CollectionTest {
protected:
    // The managers in the game's start-up order: shop, roles, box.
    void Start() {
        // Calling Start a second time replaces all three managers over the same store, which is
        // how a test restarts the game.
        shop_ = std::make_unique<ShopMgr>();
        // roles_ does not exist yet, or is still the previous manager; the callback reads the
        // member at each call and so finds the one made below.
        shop_->Init([this] { return roles_.get(); });
        roles_ = std::make_unique<RoleMgr>();
        RoleMgrScene scene;
        scene.BoxRewardMgr = [this] { return box_.get(); };
        roles_->Init(std::move(scene));
        box_ = std::make_unique<BoxRewardMgr>(clock_);
        box_->Init([this](int id) { return roles_->IsOwnRole(id); });
    }
    // Probes ids 1 to 6, the whole default role table. A null from GetAdRole means the role has no
    // counter, which is different from a counter at 0.
    std::vector<int> Counters() {
        std::vector<int> ids;
        for (int id = 1; id <= 6; ++id) {
            if (shop_->GetAdRole(id)) {
                ids.push_back(id);
            }
        }
        return ids;
    }

    std::unique_ptr<ShopMgr> shop_;
    std::unique_ptr<RoleMgr> roles_;
    std::unique_ptr<BoxRewardMgr> box_;
};

TEST_F(ShopMgrTest, AFirstStartCountsFromZeroForEveryAdvertisementRole) {
    Start();
    // These are the rows with CurrencyType 2. Role 6 is among them although its CurrencyCount is
    // 0.
    EXPECT_EQ(Counters(), (std::vector<int>{3, 5, 6}));
    EXPECT_EQ(shop_->GetAdRole(3)->AdedNums, 0);
    EXPECT_TRUE(shop_->IsOwnAdRole(5));
    EXPECT_FALSE(shop_->IsOwnAdRole(2));
    // The seeded counters live in memory only, until SaveInfo writes them.
    EXPECT_FALSE(Store().HasKey("AdRoleKey"));
    shop_->SaveInfo();
    EXPECT_EQ(Store().GetText("AdRoleKey"),
              R"([{"Id":3,"AdedNums":0},{"Id":5,"AdedNums":0},{"Id":6,"AdedNums":0}])");
}

TEST_F(ShopMgrTest, TheThirdAdvertisementUnlocksARoleOfThree) {
    Start();
    // Role 3 has CurrencyCount 3: the counter goes from 0 to 1 to 2 with false returned, and the
    // third call unlocks.
    EXPECT_FALSE(shop_->TryBuyAdRole(3));
    EXPECT_FALSE(shop_->TryBuyAdRole(3));
    EXPECT_EQ(shop_->GetAdRole(3)->AdedNums, 2);
    EXPECT_FALSE(roles_->IsOwnRole(3));
    shop_->SaveInfo();
    EXPECT_EQ(Store().GetText("AdRoleKey"),
              R"([{"Id":3,"AdedNums":2},{"Id":5,"AdedNums":0},{"Id":6,"AdedNums":0}])");

    EXPECT_TRUE(shop_->TryBuyAdRole(3));
    EXPECT_TRUE(roles_->IsOwnRole(3));
    EXPECT_EQ(shop_->GetAdRole(3), nullptr);
    // Its box left the offer (box 2 grants role 3).
    for (const BoxRewardConfig& box : box_->CurRoleBox()) {
        EXPECT_NE(box.Id, 2);
    }
    // The counter went with the unlock, so a further watch finds nothing to count and returns
    // false.
    EXPECT_FALSE(shop_->TryBuyAdRole(3));
    shop_->SaveInfo();
    EXPECT_EQ(Store().GetText("AdRoleKey"), R"([{"Id":5,"AdedNums":0},{"Id":6,"AdedNums":0}])");
}

TEST_F(ShopMgrTest, RolesOfOneOrNoAdvertisementUnlockAtTheFirstWatch) {
    Start();
    EXPECT_TRUE(shop_->TryBuyAdRole(5));
    // Role 6 asks for 0 advertisements, and one watch already exceeds that; an equality check made
    // after counting would never unlock it.
    EXPECT_TRUE(shop_->TryBuyAdRole(6));
    EXPECT_TRUE(roles_->IsOwnRole(5));
    EXPECT_TRUE(roles_->IsOwnRole(6));
    shop_->SaveInfo();
    EXPECT_EQ(Store().GetText("AdRoleKey"), R"([{"Id":3,"AdedNums":0}])");
}

TEST_F(ShopMgrTest, WatchingForARoleOfAnotherKindChangesNothing) {
    Start();
    // Role 2 costs coins and 99 is in no table; both are refused without gaining a counter.
    EXPECT_FALSE(shop_->TryBuyAdRole(2));
    EXPECT_FALSE(shop_->TryBuyAdRole(99));
    EXPECT_FALSE(roles_->IsOwnRole(2));
    EXPECT_EQ(Counters(), (std::vector<int>{3, 5, 6}));
}

TEST_F(ShopMgrTest, StoredCountersAreTakenAsTheyAreWithoutTheTable) {
    // Role 6 became an advertisement role after the counters were first stored: no counter.
    Store().SetText("AdRoleKey", R"([{"Id":3,"AdedNums":2},{"Id":5,"AdedNums":0}])");
    Start();
    EXPECT_EQ(Counters(), (std::vector<int>{3, 5}));
    // The stored 2 counts on, so a single watch reaches 3.
    EXPECT_TRUE(shop_->TryBuyAdRole(3));
    EXPECT_FALSE(shop_->TryBuyAdRole(6));

    // A stored empty list is not the same as a missing key: it stands as it is and the counters
    // are not seeded again.
    Store().SetText("AdRoleKey", "[]");
    Start();
    EXPECT_TRUE(Counters().empty());
}

TEST_F(ShopMgrTest, TheCatalogueIsTheRoleTableInOrder) {
    Start();
    std::vector<int> ids;
    for (const auto& role : shop_->GetRoleCogfigs()) {
        ids.push_back(role->Id);
    }
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(shop_->AllRoleCount(), 6);
    // Both purchases end in the role manager reached through the callback, which is why the
    // results are checked on roles_.
    shop_->PurchaseRole(4);
    shop_->PurchaseRoleBage(1);
    EXPECT_TRUE(roles_->IsOwnRole(4));
    EXPECT_TRUE(roles_->RoleBages().Contains(1));
}

}  // namespace
}  // namespace collection_test
