// UserMgr: coins, gold and the best score under their store keys, payments that must not go
// through, and the gate level kept for completeness.
#include "game/user_mgr.h"

#include <gtest/gtest.h>

#include "collection/collection_fixture.h"
#include "engine/log.h"
#include "resources/resources_database.h"

namespace collection_test {
namespace {

using UserMgrTest = CollectionTest;

// Runs UserMgr against the fixture's store and compares the values it holds with those stored.
// Init reads the store, so tests that need a starting balance write it first, and a second UserMgr
// on the same store stands for a restart. Changes are expected in the store right after the call,
// with no separate save step. Refusals show in the return value, in the error log or in a newly
// queued load of the tip template.
TEST_F(UserMgrTest, AFirstStartHasNothingAndStoresNothing) {
    UserMgr user;
    user.Init();
    EXPECT_EQ(user.Coin(), 0);
    EXPECT_EQ(user.Gold(), 0);
    EXPECT_EQ(user.Grade(), 0);
    EXPECT_EQ(user.HistoryMaxgrade(), 0);
    EXPECT_EQ(user.GateLevel(), 1);
    // HasKey is asked because a stored 0 and an absent key could look alike through GetInt. It
    // also shows that the starting gate level 1 is a default and is not written back.
    for (const char* key : {"CoinKey", "GoldKey", "GradeHighesKey", "GateLevelKey"}) {
        EXPECT_FALSE(Store().HasKey(key)) << key;
    }
}

TEST_F(UserMgrTest, CurrenciesAndBestScoreAreStoredAtOnceUnderTheirKeys) {
    UserMgr user;
    user.Init();
    user.OnAddCurrency(1, RewardType::coin);
    user.OnAddCurrency(41, RewardType::coin);
    user.OnAddCurrency(7, RewardType::gold);
    user.OnAddCurrency(5, RewardType::Ad);  // not a currency: nothing
    EXPECT_EQ(Store().GetInt("CoinKey"), 42);
    EXPECT_EQ(Store().GetInt("GoldKey"), 7);
    // Points add up, 1 + 2 = 3, and touch the stored best only when TryUpdateHistoryGrade finds 3
    // greater than the previous 0.
    user.Addgrade(1);
    user.Addgrade(2);
    EXPECT_TRUE(user.TryUpdateHistoryGrade());
    EXPECT_EQ(Store().GetInt("GradeHighesKey"), 3);

    UserMgr restarted;
    restarted.Init();
    EXPECT_EQ(restarted.Coin(), 42);
    EXPECT_EQ(restarted.Gold(), 7);
    EXPECT_EQ(restarted.HistoryMaxgrade(), 3);
    EXPECT_EQ(restarted.Grade(), 0);  // the run's score is never stored
}

TEST_F(UserMgrTest, APaymentGoesThroughOnlyWhenTheBalanceCoversIt) {
    struct Case {
        const char* name;
        RewardType kind;
        int balance;
        int price;
        bool paid;
        int balanceAfter;
        // Whether a tip is requested. It is the opposite of paid except for advertisements, which
        // are refused silently.
        bool tip;
    };
    // The rows sit on the boundary: a price equal to the balance is paid and leaves 0, one unit
    // less is refused and leaves the balance alone. A price of 0 is paid even from an empty
    // balance.
    const Case cases[] = {
        {"coins exactly", RewardType::coin, 30, 30, true, 0, false},
        {"coins short by one", RewardType::coin, 29, 30, false, 29, true},
        {"gold exactly", RewardType::gold, 10, 10, true, 0, false},
        {"gold short", RewardType::gold, 9, 10, false, 9, true},
        {"free", RewardType::coin, 0, 0, true, 0, false},
        {"advertisements", RewardType::Ad, 100, 1, false, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The other currency is set to 0, so a payment checked against the wrong balance would
        // give a different result. The advertisement row puts its 100 into coins, to show that
        // none are taken.
        Store().SetInt("CoinKey", c.kind == RewardType::gold ? 0 : c.balance);
        Store().SetInt("GoldKey", c.kind == RewardType::gold ? c.balance : 0);
        UserMgr user;
        user.Init();
        // The queue is measured just before the payment, because an earlier row may have left a
        // request in it. Only the growth belongs to this row.
        const std::size_t queuedBefore = ResourcesDatabase::ToLoadCount();
        EXPECT_EQ(user.OnTryCostCurrency(c.price, c.kind), c.paid);
        const char* key = c.kind == RewardType::gold ? "GoldKey" : "CoinKey";
        const int balance = c.kind == RewardType::gold ? user.Gold() : user.Coin();
        EXPECT_EQ(balance, c.balanceAfter);
        EXPECT_EQ(Store().GetInt(key), c.balanceAfter);
        // A refused payment asks the tips for a message (the first one loads the tip template).
        EXPECT_EQ(ResourcesDatabase::ToLoadCount() - queuedBefore, c.tip ? 1u : 0u);
    }
}

TEST_F(UserMgrTest, NegativeAmountsAreRefusedWithTheirMessages) {
    Store().SetInt("CoinKey", 50);
    UserMgr user;
    user.Init();
    // Capturing starts after Init, so the log holds what the two refused calls write.
    engine::LogCapture log;
    user.OnAddCurrency(-5, RewardType::coin);
    EXPECT_FALSE(user.OnTryCostCurrency(-5, RewardType::coin));
    // Each message points to the opposite operation: a negative addition names OnCostCurrency, a
    // negative cost names OnAddCurrency.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cant count < 0, use OnCostCurrency"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cant count < 0, use OnAddCurrency"));
    EXPECT_EQ(user.Coin(), 50);
    EXPECT_EQ(Store().GetInt("CoinKey"), 50);
}

TEST_F(UserMgrTest, OnlyAStrictlyGreaterScoreIsANewBest) {
    Store().SetInt("GradeHighesKey", 12);
    UserMgr user;
    user.Init();
    // A score of 12 against a best of 12 changes nothing; the one further point below makes it 13
    // and a new best.
    user.Addgrade(12);
    EXPECT_FALSE(user.TryUpdateHistoryGrade());
    EXPECT_EQ(Store().GetInt("GradeHighesKey"), 12);
    user.Addgrade(1);
    EXPECT_TRUE(user.TryUpdateHistoryGrade());
    EXPECT_EQ(user.HistoryMaxgrade(), 13);
    EXPECT_EQ(Store().GetInt("GradeHighesKey"), 13);
    user.ReshGrade();
    EXPECT_EQ(user.Grade(), 0);
    // After the reset the score is 0, which does not beat 13, so starting a new run cannot lower
    // the best.
    EXPECT_FALSE(user.TryUpdateHistoryGrade());
}

TEST_F(UserMgrTest, BalancesStopAtTheLargestIntInsteadOfWrapping) {
    Store().SetInt("CoinKey", 2147483000);
    UserMgr user;
    user.Init();
    // 2147483000 + 1000 would be 2147484000, which is 353 above the largest 32-bit int, so the
    // balance is held at 2147483647.
    user.OnAddCurrency(1000, RewardType::coin);
    EXPECT_EQ(user.Coin(), 2147483647);
    EXPECT_EQ(Store().GetInt("CoinKey"), 2147483647);
}

TEST_F(UserMgrTest, GateLevelIsStoredAndSelectsTheLastMatchingRecord) {
    UserMgr user;
    user.Init();
    // The level starts at the default 1 and becomes 2. The record is chosen in a separate step,
    // InitGatelevleConfig, which has to follow the change.
    user.AddGateLevel();
    EXPECT_EQ(Store().GetInt("GateLevelKey"), 2);
    user.InitGatelevleConfig();
    ASSERT_TRUE(user.CurGateLevelConfig());
    // The record is found by its gate level and not by its Id: level 2 selects the record with Id
    // 3.
    EXPECT_EQ(user.CurGateLevelConfig()->Id, 3);
    user.ReshGateLevel();
    EXPECT_EQ(Store().GetInt("GateLevelKey"), 1);

    // The level is changed in the store behind the first manager, so a second one is needed to
    // read it. No record has level 9, which leaves the config empty and logs an error.
    Store().SetInt("GateLevelKey", 9);
    UserMgr far;
    far.Init();
    engine::LogCapture log;
    far.InitGatelevleConfig();
    EXPECT_FALSE(far.CurGateLevelConfig());
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "Dont found GateLevel: 9 in GateLevelConfig.tab"));
}

}  // namespace
}  // namespace collection_test
