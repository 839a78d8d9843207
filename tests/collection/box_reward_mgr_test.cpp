// BoxRewardMgr: the offer from its seeding to the boxes leaving it, the draw, and the 12-hour
// countdown on a clock that setting the device's clock does not move.
#include "game/collection/box_reward_mgr.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "collection/collection_fixture.h"
#include "engine/log.h"
#include "engine/random.h"
#include "game/collection/role_mgr.h"

namespace collection_test {
namespace {

constexpr std::int64_t kDay = 24 * 60 * 60;

class BoxRewardMgrTest : public CollectionTest {
protected:
    // A start of the game: roles, then the box (as the controller makes them).
    void Start() {
        roles_ = std::make_unique<RoleMgr>();
        RoleMgrScene scene;
        scene.BoxRewardMgr = [this] { return box_.get(); };
        roles_->Init(std::move(scene));
        box_ = std::make_unique<BoxRewardMgr>(clock_);
        box_->Init([this](int id) { return roles_->IsOwnRole(id); });
    }
    std::vector<int> Offer() const {
        std::vector<int> ids;
        for (const BoxRewardConfig& box : box_->CurRoleBox()) {
            ids.push_back(box.Id);
        }
        return ids;
    }

    std::unique_ptr<RoleMgr> roles_;
    std::unique_ptr<BoxRewardMgr> box_;
};

TEST_F(BoxRewardMgrTest, AFirstStartOffersEveryBoxForFree) {
    Start();
    EXPECT_EQ(Offer(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(
        Store().GetText("BoxKEY"),
        R"([{"Id":1,"RoleId":2},{"Id":2,"RoleId":3},{"Id":3,"RoleId":4},{"Id":4,"RoleId":5}])");
    EXPECT_FALSE(Store().HasKey("_BoxTime"));
    EXPECT_LT(box_->ResidueTime(), 0);
}

TEST_F(BoxRewardMgrTest, AnOpeningStartsTwelveHoursThatRunDownToFree) {
    Start();
    box_->SaveBoxTime();
    EXPECT_EQ(Store().GetInt("_BoxTime"), static_cast<int>(clock_->wall + 43200));
    EXPECT_EQ(box_->ResidueTime(), 43200);
    clock_->Advance(1);
    EXPECT_EQ(box_->ResidueTime(), 43199);
    clock_->Advance(43199);
    EXPECT_EQ(box_->ResidueTime(), 0);
    clock_->Advance(1);
    EXPECT_EQ(box_->ResidueTime(), -1);
}

TEST_F(BoxRewardMgrTest, SettingTheDeviceClockDoesNotMoveTheCountdown) {
    Start();
    box_->SaveBoxTime();
    clock_->Advance(100);
    clock_->wall += kDay;  // set forward a day
    EXPECT_EQ(box_->ResidueTime(), 43100);
    clock_->wall -= 3 * kDay;  // and back, further than it was
    clock_->boot += 50;
    EXPECT_EQ(box_->ResidueTime(), 43050);

    // A restart within the same boot goes on from the anchored time, whatever the clock says.
    clock_->wall += 10 * kDay;
    clock_->boot += 10;
    Start();
    EXPECT_EQ(box_->ResidueTime(), 43040);

    // A new boot anchors anew on that boot's clock.
    clock_->bootId = "boot-2";
    clock_->boot = 5;
    const std::int64_t boxTime = Store().GetInt("_BoxTime");
    clock_->wall = boxTime - 600;
    Start();
    EXPECT_EQ(box_->ResidueTime(), 600);
    clock_->Advance(600);
    EXPECT_EQ(box_->ResidueTime(), 0);
}

TEST_F(BoxRewardMgrTest, AcquiringARoleTakesItsBoxOffTheOfferAlsoAfterARestart) {
    Start();
    engine::LogCapture log;
    roles_->AddRole(3);
    EXPECT_EQ(Offer(), (std::vector<int>{1, 3, 4}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "有这个"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "宝箱数量3"));
    box_->SaveInfo();

    Start();  // the offer now comes from the store
    EXPECT_EQ(Offer(), (std::vector<int>{1, 3, 4}));
    roles_->AddRole(5);
    EXPECT_EQ(Offer(), (std::vector<int>{1, 3}));
    roles_->AddRole(6);  // no box grants role 6
    EXPECT_EQ(Offer(), (std::vector<int>{1, 3}));
    EXPECT_EQ(box_->BoxCount(), 2);
}

TEST_F(BoxRewardMgrTest, TheDrawIsUniformOverWhatIsLeftOnOffer) {
    Start();
    roles_->AddRole(2);
    EXPECT_EQ(Offer(), (std::vector<int>{2, 3, 4}));
    engine::random::Seed(3);
    std::map<int, int> drawn;
    for (int i = 0; i < 3000; ++i) {
        ++drawn[box_->RandomBoxId()];
    }
    EXPECT_EQ(drawn.size(), 3u);
    for (int id : {2, 3, 4}) {
        EXPECT_GT(drawn[id], 850) << id;
    }

    roles_->AddRole(3);
    roles_->AddRole(4);
    roles_->AddRole(5);
    EXPECT_TRUE(Offer().empty());
    engine::LogCapture log;
    EXPECT_EQ(box_->RandomBoxId(), 0);
    EXPECT_EQ(log.CountOf(engine::LogLevel::Warning), 1u);
}

TEST_F(BoxRewardMgrTest, AFirstStartOffersEveryBoxAndAStoredOfferStandsAsStored) {
    // Role 1 is owned from the start and keeps its box (5) on offer; so does a box whose role
    // is owned in a stored offer (drawing it makes the role current again).
    SetTable("BoxRewardConfig", TableText({"Id\tRoleId", "1\t2", "5\t1", "6\t3"}));
    Start();
    EXPECT_EQ(Offer(), (std::vector<int>{1, 5, 6}));
    EXPECT_EQ(Store().GetText("BoxKEY"),
              R"([{"Id":1,"RoleId":2},{"Id":5,"RoleId":1},{"Id":6,"RoleId":3}])");
    EXPECT_FALSE(box_->GetBoxCofigById(9));
    EXPECT_FALSE(box_->GetBoxCofigByRoleId(9));

    Store().SetText(RoleMgr::_roleKeys, R"([{"Id":1},{"Id":2}])");
    Start();
    EXPECT_EQ(Offer(), (std::vector<int>{1, 5, 6}));
}

}  // namespace
}  // namespace collection_test
